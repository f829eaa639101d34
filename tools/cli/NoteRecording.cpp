/*
 * Gathers the note events of each rendered block with absolute sample positions, then converts
 * them into a single-track MIDI file whose first event is a tempo change at tick 0.
 */
#include "NoteRecording.h"

#include <algorithm>
#include <cmath>

void NoteRecording::addBlock (const NoteOutput& output, juce::int64 blockStart)
{
    for (const auto& event : output)
        events.push_back ({ blockStart + event.samplePosition, event.toMessage() });
}

juce::int64 NoteRecording::sampleToTick (juce::int64 sample, double sampleRate, double bpm) noexcept
{
    // For example, 48000 samples at 48 kHz and 120 bpm give 1 s · 2 = 2 quarter notes, which are
    // then scaled to ticks and rounded to the nearest one.
    const double quarterNotes = static_cast<double> (sample) / sampleRate * bpm / 60.0;
    return static_cast<juce::int64> (std::llround (quarterNotes * ticksPerQuarterNote));
}

juce::MemoryBlock NoteRecording::createMidiFileData (double sampleRate, double bpm, juce::int64 endSample) const
{
    // addEvent puts an event after those already at its tick, so events that
    // round to one tick keep the order in which they were sent.
    juce::MidiMessageSequence track;
    // 60e6 / bpm is the length of a quarter note in microseconds; for example, 120 bpm gives
    // 500000.
    track.addEvent (juce::MidiMessage::tempoMetaEvent (juce::roundToInt (60.0e6 / bpm)), 0.0);

    juce::int64 lastTick = 0;
    for (const auto& event : events)
    {
        const auto tick = sampleToTick (event.sample, sampleRate, bpm);
        lastTick = std::max (lastTick, tick);
        track.addEvent (juce::MidiMessage (event.message, static_cast<double> (tick)));
    }

    // The track ends at endSample or at the last event, whichever comes later, so the file is
    // never shorter than its notes.
    const auto endTick = std::max (lastTick, sampleToTick (endSample, sampleRate, bpm));
    track.addEvent (juce::MidiMessage::endOfTrack(), static_cast<double> (endTick));

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (track);

    juce::MemoryOutputStream out;
    // A failed write gives an empty block rather than a partial file.
    if (! file.writeTo (out, 0))
        return {};

    return out.getMemoryBlock();
}
