/*
 * Turns the two sources of render notes into time-stamped MIDI messages: the --notes list, checked
 * field by field, and a standard MIDI file read with juce::MidiFile and its ticks converted to
 * seconds by its own tempo map. The list's events come back in entry order, a note-on then a
 * note-off per entry; the file's come back sorted by time. Bad input is thrown, UsageError for the
 * list and CliError for the file.
 */
#include "RenderInput.h"

#include "CliError.h"

#include <algorithm>
#include <cmath>

namespace
{
// Accepts only digits with at most one dot, so negative times, signs and exponents are refused.
std::optional<double> parseSeconds (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.") || trimmed.indexOfChar ('.') != trimmed.lastIndexOfChar ('.'))
        return std::nullopt;
    return trimmed.getDoubleValue();
}

std::optional<int> parseInteger (const juce::String& text, int minimum, int maximum)
{
    const auto trimmed = text.trim();
    // At most three digits, so getIntValue cannot overflow before the range check.
    if (trimmed.isEmpty() || trimmed.length() > 3 || ! trimmed.containsOnly ("0123456789"))
        return std::nullopt;
    const int value = trimmed.getIntValue();
    if (value < minimum || value > maximum)
        return std::nullopt;
    return value;
}
} // namespace

// Each entry gives two events on MIDI channel 1. Example: "60:0:6" gives a note-on for 60 at
// velocity 100 at 0 s and a note-off at 6 s. An END equal to START is allowed.
std::vector<TimedMidiEvent> parseNoteList (const juce::String& list)
{
    std::vector<TimedMidiEvent> events;

    for (const auto& entry : juce::StringArray::fromTokens (list, ",", ""))
    {
        const auto fields = juce::StringArray::fromTokens (entry, ":", "");
        const auto note = fields.size() >= 3 ? parseInteger (fields[0], 0, 127) : std::nullopt;
        const auto start = fields.size() >= 3 ? parseSeconds (fields[1]) : std::nullopt;
        const auto end = fields.size() >= 3 ? parseSeconds (fields[2]) : std::nullopt;
        // Five or more fields also fall to the default here, but the count check below refuses
        // them.
        const auto velocity = fields.size() == 4 ? parseInteger (fields[3], 1, 127) : std::optional<int> (100);

        if (fields.size() < 3 || fields.size() > 4 || ! note || ! start || ! end || ! velocity || *end < *start)
            throw UsageError (("invalid note '" + entry + "' in --notes: expected NOTE:START:END[:VELOCITY] with "
                               "NOTE 0 to 127, times in seconds (END not before START) and VELOCITY 1 to 127").toStdString());

        events.push_back ({ *start, juce::MidiMessage::noteOn (1, *note, static_cast<juce::uint8> (*velocity)) });
        events.push_back ({ *end, juce::MidiMessage::noteOff (1, *note) });
    }

    return events;
}

std::vector<TimedMidiEvent> readMidiFileEvents (const void* data, size_t size)
{
    // The stream reads the caller's memory without copying it, so data must stay valid until the
    // file is read.
    juce::MemoryInputStream stream (data, size, false);
    juce::MidiFile file;

    // The true argument asks JUCE to add matching note-offs for note-ons that lack them.
    if (! file.readFrom (stream, true) || file.getNumTracks() == 0)
        throw CliError ("not a readable standard MIDI file");

    // A file in SMPTE time has a negative division and no tempo map to honour.
    if (file.getTimeFormat() <= 0)
        throw CliError ("MIDI files in SMPTE time are not supported");

    file.convertTimestampTicksToSeconds();

    std::vector<TimedMidiEvent> events;

    for (int track = 0; track < file.getNumTracks(); ++track)
    {
        for (const auto* holder : *file.getTrack (track))
        {
            const auto& message = holder->message;
            // Tempo, meta, sysex, program change and aftertouch events are dropped; the tempo map
            // has already been applied to the timestamps.
            const bool wanted = message.isNoteOnOrOff() || message.isController() || message.isPitchWheel();
            const double seconds = message.getTimeStamp();

            // Events with a negative or non-finite time are skipped rather than refused.
            if (wanted && std::isfinite (seconds) && seconds >= 0.0)
                events.push_back ({ seconds, message });
        }
    }

    // Merged tracks in time order; at the same time, earlier tracks first.
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.seconds < b.seconds; });
    return events;
}
