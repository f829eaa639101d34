#pragma once

#include "support/ProcessorFixture.h"

#include <optional>

// A host's transport for tests: a tempo (or none) and the play state.
class TestPlayHead final : public juce::AudioPlayHead
{
public:
    std::optional<double> bpm;
    bool playing = false;
    mutable bool denormalsWereDisabled = false;  // as seen from inside processBlock

    juce::Optional<PositionInfo> getPosition() const override
    {
        denormalsWereDisabled = juce::FloatVectorOperations::areDenormalsDisabled();
        PositionInfo info;
        if (bpm)
            info.setBpm (*bpm);
        info.setIsPlaying (playing);
        return info;
    }
};

// Runs the processor block by block with MIDI placed at sample positions, the
// way a host does, and keeps the rendered audio.
struct BlockRunner : ProcessorFixture
{
    double rate = 48000.0;
    juce::AudioBuffer<float> lastBlock;
    juce::int64 samplesRendered = 0;

    void prepare (double sampleRate = 48000.0, int blockSize = 512)
    {
        rate = sampleRate;
        processor.prepareToPlay (sampleRate, blockSize);
        samplesRendered = 0;
    }

    // Processes `numSamples` samples with the given events (sample offset, message).
    void run (int numSamples, std::initializer_list<std::pair<int, juce::MidiMessage>> events = {})
    {
        process (numSamples, events, false);
    }

    // The same as a host's bypassed block (processBlockBypassed).
    void runBypassed (int numSamples, std::initializer_list<std::pair<int, juce::MidiMessage>> events = {})
    {
        process (numSamples, events, true);
    }

    void process (int numSamples, std::initializer_list<std::pair<int, juce::MidiMessage>> events, bool bypassed)
    {
        juce::MidiBuffer midi;
        for (const auto& [offset, message] : events)
            midi.addEvent (message, offset);

        lastBlock.setSize (2, numSamples, false, false, true);
        if (bypassed)
            processor.processBlockBypassed (lastBlock, midi);
        else
            processor.processBlock (lastBlock, midi);
        samplesRendered += numSamples;
    }

    // Processes in blocks of at most `blockSize` until `numSamples` have passed.
    void runFor (int numSamples, int blockSize = 512)
    {
        while (numSamples > 0)
        {
            const int length = std::min (numSamples, blockSize);
            run (length);
            numSamples -= length;
        }
    }

    static juce::MidiMessage on (int note, int velocity = 100) { return juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (velocity)); }
    static juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }
    static juce::MidiMessage pedal (bool down) { return juce::MidiMessage::controllerEvent (1, 64, down ? 127 : 0); }

    int activeVoices() const
    {
        return processor.getEngine().voices().countSounding();
    }

    const Voice* sequencerVoice() const
    {
        const auto& engine = processor.getEngine();
        const int index = engine.getStepVoice();
        return index >= 0 && index < VoiceBank::size ? &engine.voices().voice (index) : nullptr;
    }
};
