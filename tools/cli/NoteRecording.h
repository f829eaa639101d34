#pragma once

#include "sound/NoteOutput.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// What the sequencer sent during a render (render --midi-out): each block's
// MIDI output, placed at its sample in the whole render, and written as the
// standard MIDI file a host would record from the "Quillmere MIDI" plug-in.
class NoteRecording
{
public:
    static constexpr int ticksPerQuarterNote = 960;

    struct Event
    {
        juce::int64 sample = 0;
        juce::MidiMessage message;
    };

    // The events of the block that began at `blockStart`.
    void addBlock (const NoteOutput&, juce::int64 blockStart);

    const std::vector<Event>& getEvents() const noexcept { return events; }

    // The sample as a tick at a constant tempo, rounded to the nearest tick
    // (halves away from zero).
    static juce::int64 sampleToTick (juce::int64 sample, double sampleRate, double bpm) noexcept;

    // Format 0, 960 ticks per quarter note: the tempo at tick 0, the events in
    // the order they were sent, and the end of the track at `endSample` (or at
    // the last event, if that is later).
    juce::MemoryBlock createMidiFileData (double sampleRate, double bpm, juce::int64 endSample) const;

private:
    std::vector<Event> events;
};
