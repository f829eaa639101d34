#pragma once

#include "support/BlockRunner.h"
#include "support/ReferenceSequencer.h"

#include <map>
#include <vector>

// A host for one processor of either variant, driving it block by block and
// keeping the MIDI it sends with each event's sample in the whole run: the
// MIDI plug-in's output buffer, or what the instrument collects for
// quillmere-cli render --midi-out.
struct MidiHost
{
    using Variant = QuillmereAudioProcessor::Variant;

    QuillmereAudioProcessor processor;
    TestPlayHead playHead;
    juce::int64 samplesRun = 0;
    std::vector<reference::SentEvent> sent;

    explicit MidiHost (Variant variant = Variant::midiOutput) : processor (variant)
    {
        playHead.bpm = 120.0;
        processor.setPlayHead (&playHead);
    }

    ~MidiHost() { processor.setPlayHead (nullptr); }

    MidiHost (const MidiHost&) = delete;
    MidiHost& operator= (const MidiHost&) = delete;

    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = processor.getValueTreeState().getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // In the parameter's own units (a choice's index), as a host sets it.
    void set (const char* id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    void prepare (int blockSize = 512) { processor.prepareToPlay (48000.0, blockSize); }

    // One block with the input placed at offsets within it, the way a host
    // hands it over: the MIDI plug-in's buffer has the room JUCE's VST3
    // wrapper reserves.
    void run (int length, const juce::MidiBuffer& input = {}, bool bypassed = false)
    {
        juce::AudioBuffer<float> audio (processor.getTotalNumOutputChannels(), length);
        juce::MidiBuffer midi;
        midi.ensureSize (2048);
        midi.addEvents (input, 0, -1, 0);

        if (bypassed)
            processor.processBlockBypassed (audio, midi);
        else
            processor.processBlock (audio, midi);

        if (processor.isMidiEffect())
        {
            for (const auto event : midi)
                record (event.samplePosition, event.data, event.numBytes);
        }
        else
        {
            for (const auto& event : processor.getEngine().noteOutput())
                record (event.samplePosition, event.bytes.data(), event.size);
        }

        samplesRun += length;
    }

    // Blocks of `blockSize` until `until` (an absolute sample), with each
    // message of `input` (absolute sample, message) in its block.
    void runUntil (juce::int64 until, int blockSize, const std::vector<std::pair<juce::int64, juce::MidiMessage>>& input = {})
    {
        while (samplesRun < until)
        {
            const int length = static_cast<int> (std::min<juce::int64> (blockSize, until - samplesRun));
            juce::MidiBuffer midi;
            for (const auto& [sample, message] : input)
                if (sample >= samplesRun && sample < samplesRun + length)
                    midi.addEvent (message, static_cast<int> (sample - samplesRun));
            run (length, midi);
        }
    }

    // Note-ons minus note-offs sent, per channel and key; only unbalanced ones.
    std::map<std::pair<int, int>, int> soundingNotes() const
    {
        return reference::unbalancedNotes (sent);
    }

    int count (bool (reference::SentEvent::*predicate)() const) const
    {
        return static_cast<int> (std::count_if (sent.begin(), sent.end(), [predicate] (const auto& e) { return (e.*predicate)(); }));
    }

private:
    void record (int offset, const juce::uint8* data, int size)
    {
        reference::SentEvent event { samplesRun + offset, {} };
        for (int i = 0; i < std::min (size, 3); ++i)
            event.bytes[static_cast<size_t> (i)] = data[i];
        sent.push_back (event);
    }
};
