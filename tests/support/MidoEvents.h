#pragma once

#include <juce_core/juce_core.h>
#include <gtest/gtest.h>

// A standard MIDI file as Debian's python3-mido reads it, independently of
// the writer under test: a "file TYPE PPQ TRACKS" line, then every message of
// the first track as "TICK kind values", in file order.
inline juce::StringArray readMidoEvents (const juce::String& path)
{
    static const char* const script = R"(
import sys, mido
m = mido.MidiFile(sys.argv[1])
print("file", m.type, m.ticks_per_beat, len(m.tracks))
t = 0
for msg in m.tracks[0]:
    t += msg.time
    if msg.type == "set_tempo":
        print(t, "tempo", msg.tempo)
    elif msg.type == "end_of_track":
        print(t, "end")
    elif msg.is_meta:
        print(t, "meta", msg.type)
    else:
        print(t, "midi", " ".join(str(b) for b in msg.bytes()))
)";

    juce::ChildProcess process;
    if (! process.start (juce::StringArray { "/usr/bin/python3", "-c", script, path },
                         juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        ADD_FAILURE() << "python3 did not start";
        return {};
    }

    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    EXPECT_EQ (process.getExitCode(), 0u) << output;
    return juce::StringArray::fromLines (output.trimEnd());
}
