#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// What a render plays: MIDI messages at times in seconds.
struct TimedMidiEvent
{
    double seconds = 0.0;
    juce::MidiMessage message;
};

// Parses --notes: comma-separated NOTE:START:END[:VELOCITY], times in seconds,
// velocity 1 ... 127 (default 100). Throws UsageError naming the bad entry.
std::vector<TimedMidiEvent> parseNoteList (const juce::String& list);

// The note, sustain-pedal, pitch-wheel and controller events of a standard MIDI
// file, all tracks merged and placed by the file's own tempo map. Throws
// CliError when the data is not a readable MIDI file.
std::vector<TimedMidiEvent> readMidiFileEvents (const void* data, size_t size);
