#pragma once

#include "engine/SynthEngine.h"
#include "pattern/MathEngine.h"
#include "support/ReferenceSequencer.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

// Runs an engine block by block the way the processor hands blocks on: MIDI
// placed at sample positions, a transport, and whatever the test wrote into
// the parameter record, which the engine reads live. Keeps the last block's
// audio and every MIDI event the engine sent, with its sample in the whole
// run: the MIDI plug-in's output buffer, or what the instrument collects for
// quillmere-cli render --midi-out.
struct EngineRunner
{
    using Output = SynthEngine::Output;
    using TimedMessages = std::vector<std::pair<juce::int64, juce::MidiMessage>>;

    const Output output;
    SynthEngine engine;
    Transport transport;  // no tempo (the engine's 120 bpm) and stopped, as without a play head
    double rate = 48000.0;
    juce::AudioBuffer<float> lastBlock;
    juce::int64 samplesRendered = 0;
    std::vector<reference::SentEvent> sent;

    explicit EngineRunner (Output outputToMake = Output::sound) : output (outputToMake), engine (outputToMake) {}

    EngineRunner (const EngineRunner&) = delete;
    EngineRunner& operator= (const EngineRunner&) = delete;

    RuntimeParameters& parameters() noexcept { return engine.parameters(); }

    // A step of the pattern as the engine's parameters make it.
    PatternStep patternStep (int counter, int root) const { return MathEngine (engine.parameters()).evaluatePatternStep (counter, root); }

    void prepare (double sampleRate = 48000.0, int blockSize = 512)
    {
        rate = sampleRate;
        engine.prepare (sampleRate, blockSize);
        samplesRendered = 0;
    }

    // One block of `numSamples` with the given events (sample offset, message).
    void run (int numSamples, std::initializer_list<std::pair<int, juce::MidiMessage>> events)
    {
        juce::MidiBuffer midi;
        for (const auto& [offset, message] : events)
            midi.addEvent (message, offset);

        run (numSamples, midi);
    }

    // One block with the input as the host placed it, positions before or
    // beyond the block included. The buffer has the room JUCE's VST3 wrapper
    // reserves for the MIDI plug-in's output.
    void run (int numSamples, const juce::MidiBuffer& input = {})
    {
        juce::MidiBuffer midi (input);
        midi.ensureSize (2048);

        lastBlock.setSize (output == Output::midi ? 0 : 2, numSamples, false, false, true);
        engine.process (lastBlock, midi, transport);

        if (output == Output::midi)
        {
            for (const auto event : midi)
                record (event.samplePosition, event.data, event.numBytes);
        }
        else
        {
            for (const auto& event : engine.noteOutput())
                record (event.samplePosition, event.bytes.data(), event.size);
        }

        samplesRendered += numSamples;
    }

    // Blocks of at most `blockSize` until `numSamples` have passed.
    void runFor (int numSamples, int blockSize = 512)
    {
        while (numSamples > 0)
        {
            const int length = std::min (numSamples, blockSize);
            run (length);
            numSamples -= length;
        }
    }

    // Blocks of `blockSize` until `until` (an absolute sample), with each
    // message of `input` (absolute sample, message) in its block.
    void runUntil (juce::int64 until, int blockSize, const TimedMessages& input = {})
    {
        while (samplesRendered < until)
        {
            const int length = static_cast<int> (std::min<juce::int64> (blockSize, until - samplesRendered));
            juce::MidiBuffer midi;
            for (const auto& [sample, message] : input)
                if (sample >= samplesRendered && sample < samplesRendered + length)
                    midi.addEvent (message, static_cast<int> (sample - samplesRendered));
            run (length, midi);
        }
    }

    // Note-ons minus note-offs sent, per channel and key; only unbalanced ones.
    std::map<std::pair<int, int>, int> soundingNotes() const { return reference::unbalancedNotes (sent); }

    int count (bool (reference::SentEvent::*predicate)() const) const
    {
        return static_cast<int> (std::count_if (sent.begin(), sent.end(), [predicate] (const auto& e) { return (e.*predicate)(); }));
    }

    static juce::MidiMessage on (int note, int velocity = 100) { return juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (velocity)); }
    static juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }
    static juce::MidiMessage pedal (bool down) { return juce::MidiMessage::controllerEvent (1, 64, down ? 127 : 0); }

    int activeVoices() const { return engine.voices().countSounding(); }

    // The voices that sound, released or not, in the bank's order.
    std::vector<const Voice*> soundingVoices() const
    {
        std::vector<const Voice*> sounding;
        for (int i = 0; i < VoiceBank::size; ++i)
            if (const auto& voice = engine.voices().voice (i); voice.active)
                sounding.push_back (&voice);
        return sounding;
    }

    const Voice* sequencerVoice() const
    {
        const int index = engine.getStepVoice();
        return index >= 0 && index < VoiceBank::size ? &engine.voices().voice (index) : nullptr;
    }

private:
    void record (int offset, const juce::uint8* data, int size)
    {
        reference::SentEvent event { samplesRendered + offset, {} };
        for (int i = 0; i < std::min (size, 3); ++i)
            event.bytes[static_cast<size_t> (i)] = data[i];
        sent.push_back (event);
    }
};
