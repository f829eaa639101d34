/*
 * Tests the export of a computed pattern to a one-track standard MIDI file. The helpers in the
 * anonymous namespace build snapshots either by hand or through the engine's pattern publisher,
 * and they serialise each one with MidiExport. The tests then check the result in one of two ways:
 * against hand-assembled chunks, or by reading it back with a small parser that follows the file
 * layout. Further tests cover the naming, folder creation and clean-up of files on disk, read one
 * file back with Python's mido in a child process, and check that the command-line tool writes the
 * same bytes as the in-process export.
 */
#include "support/CliRunner.h"
#include "support/InChildProcess.h"
#include "support/SmallFileSystem.h"
#include "support/ProcessorFixture.h"

#include "core/RuntimeParameterReader.h"
#include "engine/PatternPublisher.h"
#include "export/MidiExport.h"
#include "math/StepMappingModes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// The pattern as a standard MIDI file: the bytes for hand-worked patterns, the
// ticks of the rates, velocities, refusals, the file names and their safety,
// the clean-up of old files, a read-back by an independent parser (Python's
// mido), and the command-line tool writing the same bytes as the drag.

namespace
{
using Snapshot = PatternSnapshot;
using Bytes = std::vector<int>;

// Builds a complete snapshot whose step count is the number of notes, with -1 standing for a rest.
// An empty velocity list gives every step 1.0; a non-empty one is indexed per note, so it must be
// at least as long as the notes. Steps past the notes keep the snapshot's defaults, and the
// defaults here are sixteenth steps (0.25 quarter note) at gate 0.72.
Snapshot makeSnapshot (const std::vector<int>& notes, const std::vector<float>& velocities = {}, double stepLength = 0.25,
                       float gate = 0.72f)
{
    Snapshot s;
    s.complete = true;
    s.stepCount = static_cast<int> (notes.size());
    for (size_t i = 0; i < notes.size(); ++i)
    {
        s.stepNotes[i] = notes[i];
        s.stepVelocities[i] = velocities.empty() ? 1.0f : velocities[i];
    }
    s.stepLengthQuarterNotes = stepLength;
    s.gateLength = gate;
    return s;
}

// Casts each byte through uint8 so that bytes above 127 compare as 128 to 255 rather than as
// negative chars.
Bytes bytesOf (const juce::MemoryBlock& block)
{
    Bytes bytes;
    for (size_t i = 0; i < block.getSize(); ++i)
        bytes.push_back (static_cast<juce::uint8> (block[i]));
    return bytes;
}

// Takes the first vector by value, so the caller's copy is left unchanged, and returns the two
// joined.
Bytes append (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// Gives the character codes up to the terminating NUL, which is how the parser compares chunk
// tags.
Bytes ascii (const char* text)
{
    Bytes bytes;
    for (; *text != 0; ++text)
        bytes.push_back (static_cast<unsigned char> (*text));
    return bytes;
}

// "MThd", length 6, format 0, one track, 960 = 0x03C0 ticks per quarter note.
const Bytes header { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x03, 0xC0 };

// Prefixes the tag and the event bytes' length as four big-endian bytes; the 39 event bytes of the
// first test give 0, 0, 0, 0x27.
Bytes trackChunk (const Bytes& events)
{
    const auto n = static_cast<int> (events.size());
    return append ({ 'M', 'T', 'r', 'k', (n >> 24) & 0xff, (n >> 16) & 0xff, (n >> 8) & 0xff, n & 0xff }, events);
}

// A reader written from the Standard MIDI File layout, independent of the
// framework's writer: absolute ticks, resolved running status, and whether
// each status byte was actually written.
struct Event
{
    // Absolute tick, the running sum of every delta read so far.
    int tick = 0;
    Bytes message;  // status byte first
    // False when the parser took the status from running status because the byte at the status
    // position was data.
    bool statusWritten = true;
};

struct ParsedFile
{
    // Set only once every byte of the single track has parsed; any early return leaves it false.
    bool valid = false;
    // Stay -1 until the header has been read.
    int format = -1, tracks = -1, division = -1;
    std::vector<Event> events;

    // Drops every event whose status has a high nibble of 0xF (here the meta events), which leaves
    // the note-ons and note-offs in file order.
    std::vector<Event> channelEvents() const
    {
        std::vector<Event> result;
        for (const auto& e : events)
            if ((e.message[0] & 0xf0) != 0xf0)
                result.push_back (e);
        return result;
    }
};

// Reads in a single pass with one cursor and returns at the first mismatch. Only one header and
// exactly one track chunk are accepted, and that chunk must end at the last byte.
ParsedFile parseMidi (const Bytes& b)
{
    ParsedFile file;
    size_t p = 0;
    // Bounds check made before each read, so a truncated file returns invalid instead of reading
    // past the end.
    const auto need = [&] (size_t n) { return p + n <= b.size(); };
    const auto readBig = [&] (int n)
    {
        int v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | b[p++];
        return v;
    };
    // Seven bits per byte, with the high bit meaning another byte follows. A fifth byte or the end
    // of the data gives -1. For example, 0x81 0x2D gives 1 * 128 + 45 = 173.
    const auto readVlq = [&]
    {
        int v = 0;
        for (int i = 0; i < 4 && need (1); ++i)
        {
            const int c = b[p++];
            v = (v << 7) | (c & 0x7f);
            if ((c & 0x80) == 0)
                return v;
        }
        return -1;
    };

    // The header takes 14 bytes: the tag, a four-byte length, then format, track count and
    // division, two bytes each.
    if (! need (14) || Bytes (b.begin(), b.begin() + 4) != ascii ("MThd"))
        return file;
    p = 4;
    // The header length must be exactly 6.
    if (readBig (4) != 6)
        return file;
    file.format = readBig (2);
    file.tracks = readBig (2);
    file.division = readBig (2);

    // The track chunk must start right after the header at offset 14, and its tag and length need
    // 8 more bytes.
    if (! need (8) || Bytes (b.begin() + 14, b.begin() + 18) != ascii ("MTrk"))
        return file;
    p += 4;
    const auto length = static_cast<size_t> (readBig (4));
    // A length that stops short of the data's end, or runs past it, makes the file invalid.
    if (p + length != b.size())
        return file;

    int tick = 0;
    int runningStatus = -1;
    while (p < b.size())
    {
        const int delta = readVlq();
        if (delta < 0 || ! need (1))
            return file;
        tick += delta;

        Event e;
        e.tick = tick;
        // A byte below 0x80 here is data, so the previous channel status is reused and the cursor
        // does not move past it.
        int status = b[p];
        if (status < 0x80)
        {
            // Running status with no earlier channel message is refused.
            if (runningStatus < 0)
                return file;
            status = runningStatus;
            e.statusWritten = false;
        }
        else
        {
            ++p;
        }

        e.message.push_back (status);
        // Meta events are stored as 0xFF, type, size, then data, so an end of track reads {0xFF,
        // 0x2F, 0}. They leave the running status unchanged.
        if (status == 0xff)
        {
            if (! need (1))
                return file;
            e.message.push_back (b[p++]);
            const int size = readVlq();
            if (size < 0 || ! need (static_cast<size_t> (size)))
                return file;
            e.message.push_back (size);
            for (int i = 0; i < size; ++i)
                e.message.push_back (b[p++]);
        }
        else
        {
            // Program change (0xC_) and channel pressure (0xD_) carry one data byte; the other
            // channel messages carry two.
            const int dataBytes = (status & 0xf0) == 0xc0 || (status & 0xf0) == 0xd0 ? 1 : 2;
            if (! need (static_cast<size_t> (dataBytes)))
                return file;
            for (int i = 0; i < dataBytes; ++i)
                e.message.push_back (b[p++]);
            // Only channel messages set the running status for the bytes that follow.
            runningStatus = status;
        }
        file.events.push_back (e);
    }

    file.valid = true;
    return file;
}


// A folder under the system temporary directory, with a UUID in its name so that each instance is
// new. It is created on construction and deleted with all its contents on destruction.
struct TemporaryFolder
{
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("quillmere-export-test-" + juce::Uuid().toString());
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }
};

// Direct children only, folders included and hidden entries skipped. The names are sorted
// case-sensitively, so a listing can be compared as a whole.
juce::StringArray fileNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

// Lets the engine's publisher compute the pattern for `root` from the
// processor's parameters, block by block as the audio thread does.
Snapshot computePattern (QuillmereAudioProcessor& processor, int root)
{
    // The parameters are read once here, so changes made to the processor after this call do not
    // reach the publisher.
    RuntimeParameters parameters;
    RuntimeParameterReader (processor.getValueTreeState()).read (parameters);
    PatternPublisher publisher (parameters);
    publisher.prepare (root, 512);

    // Gives up after 1000 updates. Only a complete snapshot for this same root counts; otherwise
    // the test fails and gets a default snapshot.
    for (int block = 0; block < 1000; ++block)
    {
        const auto snapshot = publisher.snapshot();
        if (snapshot.complete && snapshot.rootNote == root)
            return snapshot;
        publisher.update (root, 512);
    }

    ADD_FAILURE() << "the pattern was never completed";
    return {};
}

// Reads a MIDI file with Debian's python3-mido and lists what it found.
const char* const midoScript = R"(
import sys, mido
m = mido.MidiFile(sys.argv[1])
print("file", m.type, m.ticks_per_beat, len(m.tracks))
t = 0
for msg in m.tracks[0]:
    t += msg.time
    if msg.type == "track_name":
        print("name", t, msg.name)
    elif msg.type in ("note_on", "note_off"):
        print(msg.type, t, msg.channel, msg.note, msg.velocity)
    elif msg.type == "end_of_track":
        print("end", t)
    else:
        print("other", t, msg.type)
)";

// The exit code stays -1 when the process never started.
struct ProcessResult
{
    bool started = false;
    int exitCode = -1;
    juce::String output;
};

// Runs the script inline through -c, with the file path as its first argument. Standard error goes
// into the same output, so a Python failure shows up in the assertion message.
ProcessResult runMido (const juce::File& file)
{
    juce::ChildProcess process;
    ProcessResult result;
    result.started = process.start (juce::StringArray { "/usr/bin/python3", "-c", midoScript, file.getFullPathName() },
                                    juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);
    if (result.started)
    {
        // Reads the output to its end, then waits up to 30 seconds before taking the exit code.
        result.output = process.readAllProcessOutput();
        process.waitForProcessToFinish (30000);
        result.exitCode = static_cast<int> (process.getExitCode());
    }
    return result;
}
} // namespace

//==============================================================================
TEST (MidiExport, WritesAHandAssembledFileForAShortPattern)
{
    // Steps: C3 at full velocity, a rest, E3 at factor 0.08. Sixteenths at gate
    // 0.72: 240 ticks per step, notes round(172.8) = 173 ticks long.
    const auto snapshot = makeSnapshot ({ 60, -1, 64 }, { 1.0f, 0.5f, 0.08f });

    // Only the delta times in front of each event hold ticks. The rest on step 1 writes nothing,
    // so its velocity of 0.5 never appears. The full velocity of 1.0 becomes 127, and the gap from
    // 173 to 480 is a single two-byte delta.
    const Bytes events = {
        0x00, 0xFF, 0x03, 12, 'W', 'a', 'v', 'e', 's', ' ', '-', ' ', 'S', 'i', 'n', 'e',  // tick 0, "Waves - Sine"
        0x00, 0x90, 60, 127,           // tick 0, note-on C3
        0x81, 0x2D, 0x80, 60, 0,       // +173 = 1 * 128 + 45
        0x82, 0x33, 0x90, 64, 10,      // tick 480 (+307 = 2 * 128 + 51), velocity round(10.16)
        0x81, 0x2D, 0x80, 64, 0,       // tick 653
        0x43, 0xFF, 0x2F, 0x00,        // tick 720 (+67): end of track after three steps
    };

    // The whole file must match: the header with a division of 960, then the track chunk with its
    // length prefix.
    EXPECT_EQ (bytesOf (MidiExport::createMidiFileData (snapshot)), append (header, trackChunk (events)));
}

TEST (MidiExport, AtGateOneEachNoteEndsBeforeTheNextStartsAtTheSameTick)
{
    // At gate 1.0 a note lasts the full 240-tick step, so its end and the next note's start share
    // a tick.
    const auto snapshot = makeSnapshot ({ 62, 62 }, { 1.0f, 1.0f }, 0.25, 1.0f);

    // Because the note-off is listed before the next note-on, a repeated pitch is closed before it
    // is struck again, and the end of track lands on the last note-off's tick.
    const Bytes events = {
        0x00, 0xFF, 0x03, 12, 'W', 'a', 'v', 'e', 's', ' ', '-', ' ', 'S', 'i', 'n', 'e',
        0x00, 0x90, 62, 127,
        0x81, 0x70, 0x80, 62, 0,  // tick 240 = 1 * 128 + 112
        0x00, 0x90, 62, 127,      // the second note at the same tick, after the note-off
        0x81, 0x70, 0x80, 62, 0,  // tick 480
        0x00, 0xFF, 0x2F, 0x00,   // end of track at 480 too
    };

    EXPECT_EQ (bytesOf (MidiExport::createMidiFileData (snapshot)), append (header, trackChunk (events)));
}

TEST (MidiExport, SixteenStepsOfSixteenthsSpanSixteenQuarterTicks)
{
    std::vector<int> notes;
    for (int i = 0; i < 16; ++i)
        notes.push_back (48 + i);

    // Sixteen notes, 48 to 63, all at velocity 1.0, in sixteenth steps.
    const auto parsed = parseMidi (bytesOf (MidiExport::createMidiFileData (makeSnapshot (notes))));
    ASSERT_TRUE (parsed.valid);
    EXPECT_EQ (parsed.format, 0);
    EXPECT_EQ (parsed.tracks, 1);
    EXPECT_EQ (parsed.division, 960);

    const auto channel = parsed.channelEvents();
    // One note-on and one note-off per step, and no other channel events.
    ASSERT_EQ (channel.size(), 32u);
    for (int i = 0; i < 16; ++i)
    {
        const auto& on = channel[static_cast<size_t> (2 * i)];
        const auto& off = channel[static_cast<size_t> (2 * i + 1)];
        EXPECT_EQ (on.tick, 240 * i);
        EXPECT_EQ (on.message, (Bytes { 0x90, 48 + i, 127 }));
        // Each note lasts round(0.72 * 240) = round(172.8) = 173 ticks.
        EXPECT_EQ (off.tick, 240 * i + 173);
        EXPECT_EQ (off.message, (Bytes { 0x80, 48 + i, 0 }));
        // Note-ons and note-offs alternate, so every status byte is written.
        EXPECT_TRUE (on.statusWritten && off.statusWritten);
    }

    // The track ends at 16 * 240 = 3840, a full cycle after the first step.
    EXPECT_EQ (parsed.events.back().tick, 3840);
    EXPECT_EQ (parsed.events.back().message, (Bytes { 0xFF, 0x2F, 0 }));
}

TEST (MidiExport, SwingMovesEverySecondStepAndKeepsItsLengthUpToTheNextStep)
{
    // 1/16 steps of 240 ticks, gate 0.72 (173 ticks). Half-step shifts: 0.5
    // moves a second step by 60 ticks; 1.0 by 120, where the 173-tick note
    // is cut at the next step's start, as it is when played.
    struct Case
    {
        float swing;
        int late;
        int secondNoteTicks;
    };

    // At swing 0.001 the shift is 0.001 * 120 = 0.12 ticks, which rounds to 0 and leaves the
    // timing straight.
    for (const auto [swing, late, secondNoteTicks] : { Case { 0.5f, 60, 173 }, Case { 1.0f, 120, 120 }, Case { 0.001f, 0, 173 } })
    {
        SCOPED_TRACE (swing);
        auto snapshot = makeSnapshot ({ 48, 50, 52, 53, 55 });
        snapshot.swing = swing;
        // The helper gives swing times half a step, so 0.5 of 120 is 60.
        EXPECT_EQ (MidiExport::getSwingTicks (swing, 240), late);

        const auto parsed = parseMidi (bytesOf (MidiExport::createMidiFileData (snapshot)));
        ASSERT_TRUE (parsed.valid);
        const auto channel = parsed.channelEvents();
        // Five notes give ten channel events.
        ASSERT_EQ (channel.size(), 10u);

        for (int i = 0; i < 5; ++i)
        {
            // Steps 1 and 3 are the late ones.
            const bool second = (i & 1) != 0;
            const auto& on = channel[static_cast<size_t> (2 * i)];
            const auto& off = channel[static_cast<size_t> (2 * i + 1)];
            EXPECT_EQ (on.tick, 240 * i + (second ? late : 0)) << "step " << i;
            // At swing 1.0 the second note starts at 240 + 120 = 360 and the next step at 480, so
            // only 120 of its 173 ticks remain.
            EXPECT_EQ (off.tick - on.tick, second ? secondNoteTicks : 173) << "step " << i;
        }

        // 5 * 240 = 1200, whatever the swing.
        EXPECT_EQ (parsed.events.back().tick, 1200) << "the cycle keeps its length";
    }
}

TEST (MidiExport, TripletAndThirtySecondStepsHaveExactTicks)
{
    // The processor publishes the step length as a float.
    const double triplet = static_cast<float> (1.0 / 6.0);
    // The float of 1/6 is not exactly 1/6, yet 960 times it must still come out at 160 ticks.
    EXPECT_EQ (MidiExport::getStepTicks (triplet), 160);
    EXPECT_EQ (MidiExport::getStepTicks (0.125), 120);
    EXPECT_EQ (MidiExport::getStepTicks (0.25), 240);
    // A zero step length still gives one tick, so no step has zero length.
    EXPECT_EQ (MidiExport::getStepTicks (0.0), 1);  // at least one tick
    EXPECT_EQ (MidiExport::getNoteTicks (0.72f, 160), 115);   // 115.2
    EXPECT_EQ (MidiExport::getNoteTicks (0.72f, 120), 86);    // 86.4
    EXPECT_EQ (MidiExport::getNoteTicks (0.01f, 120), 1);     // 1.2
    EXPECT_EQ (MidiExport::getNoteTicks (1.0f, 120), 120);
    EXPECT_EQ (MidiExport::getNoteTicks (0.5f, 1), 1);        // never shorter than a tick

    // Whole patterns: each note-on on its step, its note-off a gate later, the
    // end of the track after the last step.
    struct Pattern
    {
        const char* what;
        std::vector<int> notes;
        double stepLength;
        std::vector<int> channelTicks;
        int endTick;
    };
    // Triplets: three steps of 160 ticks with notes of 115, ending at 480. Thirty-seconds: four
    // steps of 120 ticks with rests on steps 1 and 3, notes of 86, ending at 4 * 120 = 480.
    const Pattern patterns[] = {
        { "triplets", { 60, 61, 62 }, triplet, { 0, 115, 160, 275, 320, 435 }, 480 },
        { "thirty-seconds with rests", { 60, -1, 62, -1 }, 0.125, { 0, 86, 240, 326 }, 480 },
    };

    for (const auto& pattern : patterns)
    {
        SCOPED_TRACE (pattern.what);
        // The velocities are left empty, so every step plays at full velocity.
        const auto parsed = parseMidi (bytesOf (MidiExport::createMidiFileData (makeSnapshot (pattern.notes, {}, pattern.stepLength))));
        ASSERT_TRUE (parsed.valid);

        std::vector<int> ticks;
        for (const auto& e : parsed.channelEvents())
            ticks.push_back (e.tick);
        EXPECT_EQ (ticks, pattern.channelTicks);
        EXPECT_EQ (parsed.events.back().tick, pattern.endTick);
    }
}

TEST (MidiExport, VelocityFactorsMapOntoOneTo127)
{
    // The factor is scaled by 127, rounded, and clamped into 1 to 127.
    EXPECT_EQ (MidiExport::getMidiVelocity (1.0f), 127);
    EXPECT_EQ (MidiExport::getMidiVelocity (0.08f), 10);    // 10.16
    EXPECT_EQ (MidiExport::getMidiVelocity (0.3f), 38);     // 38.1
    EXPECT_EQ (MidiExport::getMidiVelocity (0.5f), 64);     // 63.5, ties to even
    EXPECT_EQ (MidiExport::getMidiVelocity (0.75f), 95);    // 95.25
    EXPECT_EQ (MidiExport::getMidiVelocity (0.009f), 1);    // below 0.01 counts as 1.27
    EXPECT_EQ (MidiExport::getMidiVelocity (0.0f), 1);
    EXPECT_EQ (MidiExport::getMidiVelocity (-2.0f), 1);
    EXPECT_EQ (MidiExport::getMidiVelocity (3.0f), 127);

    // A factor of 0 still writes velocity 1, because a note-on with velocity 0 is read as a
    // note-off by MIDI readers.
    const auto parsed = parseMidi (bytesOf (MidiExport::createMidiFileData (makeSnapshot ({ 60, 60, 60 }, { 0.08f, 0.3f, 0.0f }))));
    ASSERT_TRUE (parsed.valid);
    const auto channel = parsed.channelEvents();
    ASSERT_EQ (channel.size(), 6u);
    // The note-ons sit at the even indices, and byte 2 is the velocity.
    EXPECT_EQ (channel[0].message[2], 10);
    EXPECT_EQ (channel[2].message[2], 38);
    EXPECT_EQ (channel[4].message[2], 1);
}

TEST (MidiExport, RefusesPatternsWithoutNotesOrNotYetComputed)
{
    TemporaryFolder temporary;
    const auto target = temporary.folder.getChildFile ("exports");

    // A pattern of rests only is refused all three ways: it cannot be exported, produces no bytes,
    // and writes no file, which shows as a default File.
    const auto rests = makeSnapshot ({ -1, -1, -1, -1 });
    EXPECT_FALSE (MidiExport::canExport (rests));
    EXPECT_EQ (MidiExport::createMidiFileData (rests).getSize(), 0u);
    EXPECT_EQ (MidiExport::writeExportFile (rests, target), juce::File());

    // Notes do not help a snapshot that is not yet complete.
    auto computing = makeSnapshot ({ 60, 62 });
    computing.complete = false;
    EXPECT_EQ (MidiExport::createMidiFileData (computing).getSize(), 0u);
    EXPECT_EQ (MidiExport::writeExportFile (computing, target), juce::File());

    // Only the cycle's steps count: a note beyond the step count is not part of it.
    auto beyond = makeSnapshot ({ -1, -1 });
    // Step 5 lies beyond a step count of 2, so it is ignored and the pattern still counts as all
    // rests.
    beyond.stepNotes[5] = 60;
    EXPECT_EQ (MidiExport::createMidiFileData (beyond).getSize(), 0u);

    // A step count of 0 is refused even with a note stored at step 0.
    auto empty = makeSnapshot ({});
    empty.stepNotes[0] = 60;
    EXPECT_EQ (MidiExport::createMidiFileData (empty).getSize(), 0u);

    // A refused export creates nothing, not even the folder.
    EXPECT_FALSE (target.exists());
}

TEST (MidiExport, ASingleNoteStillSpansTheWholeCycle)
{
    // Sixteen steps with a single note, on step 5.
    std::vector<int> notes (16, -1);
    notes[5] = 67;

    const auto parsed = parseMidi (bytesOf (MidiExport::createMidiFileData (makeSnapshot (notes))));
    ASSERT_TRUE (parsed.valid);
    // Four events: the track name, the note-on, the note-off and the end of track.
    ASSERT_EQ (parsed.events.size(), 4u);
    // 0x03 is the track-name meta type.
    EXPECT_EQ (parsed.events[0].message[1], 0x03);
    // Step 5 starts at 5 * 240 = 1200, and its note-off comes 173 ticks later at 1373.
    EXPECT_EQ (parsed.events[1].tick, 1200);
    EXPECT_EQ (parsed.events[1].message, (Bytes { 0x90, 67, 127 }));
    EXPECT_EQ (parsed.events[2].tick, 1373);
    EXPECT_EQ (parsed.events[2].message, (Bytes { 0x80, 67, 0 }));
    // The track runs to the end of the cycle at 3840, not just to the last note-off.
    EXPECT_EQ (parsed.events[3].tick, 3840);
}

TEST (MidiExport, TrackAndFileNamesUseTheChoiceTexts)
{
    Snapshot s = makeSnapshot ({ 60 });
    EXPECT_EQ (MidiExport::getTrackName (s), "Waves - Sine");

    // Family and formula are indices into the lists of choice texts.
    s.family = 3;
    s.formula = 19;
    EXPECT_EQ (MidiExport::getTrackName (s), "Chaos - Sine Map");

    // Indices outside a list are clamped into it.
    s.family = 9;
    s.formula = 99;
    EXPECT_EQ (MidiExport::getTrackName (s), "Bitwise - Dragon Turn");
    s.family = -1;
    s.formula = -4;
    EXPECT_EQ (MidiExport::getTrackName (s), "Waves - Sine");

    // Octaves are numbered so that note 60 is C3, which makes note 0 C-2.
    EXPECT_EQ (MidiExport::getNoteName (60), "C3");
    EXPECT_EQ (MidiExport::getNoteName (61), "C#3");
    EXPECT_EQ (MidiExport::getNoteName (69), "A3");
    EXPECT_EQ (MidiExport::getNoteName (0), "C-2");

    s = makeSnapshot (std::vector<int> (16, 60));
    s.family = 0;
    s.formula = 3;
    s.rootNote = 61;
    // The spaces in the texts become underscores, and the step count ends the name. A root of 61
    // names C3 just as 60 does, and 66 names F3, so the name does not spell out the root number
    // itself.
    EXPECT_EQ (MidiExport::createBaseName (s), "Quillmere_Waves_Damped_Sine_C3_16steps");
    s.rootNote = 60;
    EXPECT_EQ (MidiExport::createBaseName (s), "Quillmere_Waves_Damped_Sine_C3_16steps");
    s.family = 2;
    s.formula = 5;
    s.rootNote = 66;
    EXPECT_EQ (MidiExport::createBaseName (s), "Quillmere_Sequences_Thue-Morse_F3_16steps");
}

TEST (MidiExport, RepeatedExportsOfOnePatternGetNumberedNames)
{
    TemporaryFolder temporary;
    auto s = makeSnapshot (std::vector<int> (16, 64));
    s.formula = 3;
    s.rootNote = 61;

    // The same snapshot is written three times into one folder.
    const auto first = MidiExport::writeExportFile (s, temporary.folder);
    const auto second = MidiExport::writeExportFile (s, temporary.folder);
    const auto third = MidiExport::writeExportFile (s, temporary.folder);

    // The first export takes the bare name; repeats append 2, then 3, with no separator.
    EXPECT_EQ (first.getFileName(), "Quillmere_Waves_Damped_Sine_C3_16steps.mid");
    EXPECT_EQ (second.getFileName(), "Quillmere_Waves_Damped_Sine_C3_16steps2.mid");
    EXPECT_EQ (third.getFileName(), "Quillmere_Waves_Damped_Sine_C3_16steps3.mid");

    juce::MemoryBlock written;
    ASSERT_TRUE (second.loadFileAsData (written));
    // A numbered file holds the same bytes as the in-memory data.
    EXPECT_EQ (written, MidiExport::createMidiFileData (s));

    // A base ending in a digit gets an underscore before the number, one
    // ending in a closing bracket gets its numbers in brackets.
    const auto folder = temporary.folder;
    ASSERT_TRUE (folder.getChildFile ("Take7.mid").create().wasOk());
    // Since the base already ends in a digit, the count is set off by an underscore so the two
    // numbers do not run together.
    EXPECT_EQ (MidiExport::findFreeExportFile (folder, "Take7").getFileName(), "Take7_2.mid");
    ASSERT_TRUE (folder.getChildFile ("Take7_2.mid").create().wasOk());
    EXPECT_EQ (MidiExport::findFreeExportFile (folder, "Take7").getFileName(), "Take7_3.mid");

    ASSERT_TRUE (folder.getChildFile ("Mix(live).mid").create().wasOk());
    EXPECT_EQ (MidiExport::findFreeExportFile (folder, "Mix(live)").getFileName(), "Mix(live)(2).mid");

    // A folder of that name takes the name as well.
    ASSERT_TRUE (folder.getChildFile ("Taken.mid").createDirectory().wasOk());
    EXPECT_EQ (MidiExport::findFreeExportFile (folder, "Taken").getFileName(), "Taken2.mid");
    EXPECT_EQ (MidiExport::findFreeExportFile (folder, "Fresh").getFileName(), "Fresh.mid");
}

TEST (MidiExport, NamesCannotLeaveTheExportFolder)
{
    TemporaryFolder temporary;
    const auto folder = temporary.folder.getChildFile ("inner");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // The framework cuts a string at a NUL, so nothing after it can reach the name.
    const juce::String withNul (std::string ("Waves\0/../../escaped", 20));
    EXPECT_EQ (withNul, "Waves");

    // Each row gives family text, formula text and note text.
    const std::vector<std::array<juce::String, 3>> hostile {
        { "../..", "../../etc/passwd", "C3" },
        { "..", "..", ".." },
        { "~", "/tmp/x", "\\..\\..\\y" },
        { withNul, "a\nb\tc\x01" "d", "C#3" },
        { "\"#@,;:<>*^|?", "a:b*c?", "d<e>f" },
    };

    for (const auto& names : hostile)
    {
        // The four-argument overload takes the texts directly instead of a snapshot.
        const auto base = MidiExport::createBaseName (names[0], names[1], names[2], 16);
        SCOPED_TRACE (base);
        // None of the path separators, quoting characters, wildcards or control characters may
        // survive.
        EXPECT_FALSE (base.containsAnyOf ("/\\\"#@,;:<>*^|?\n\t\x01"));
        EXPECT_TRUE (base.startsWith ("Quillmere_"));

        // The result must be a direct child of the folder, and it must be possible to create it
        // there.
        const auto file = MidiExport::findFreeExportFile (folder, base);
        EXPECT_EQ (file.getParentDirectory(), folder);
        ASSERT_TRUE (file.create().wasOk());
        EXPECT_TRUE (folder.getChildFile (file.getFileName()).existsAsFile());
    }

    // Slashes and colons are removed, not replaced, and '#' is dropped from the note, so C#3
    // becomes C3.
    EXPECT_EQ (MidiExport::createBaseName ("a/../b", "x:y", "C#3", 16), "Quillmere_a..b_xy_C3_16steps");

    // Handed a raw name that does name another place, the search refuses it.
    EXPECT_EQ (MidiExport::findFreeExportFile (folder, "../escape"), juce::File());
    EXPECT_EQ (MidiExport::findFreeExportFile (folder, "/tmp/escape"), juce::File());
    EXPECT_EQ (MidiExport::findFreeExportFile (folder, "~/escape"), juce::File());

    // Nothing appeared beside the folder.
    EXPECT_EQ (fileNamesIn (temporary.folder), juce::StringArray { "inner" });
}

TEST (MidiExport, LongBasesAreCutTo128CharactersBeforeSpacesBecomeUnderscores)
{
    // Forty repeats of a six-character text give 240 characters, far past the limit.
    const auto base = MidiExport::createBaseName (juce::String::repeatedString ("ab cd ", 40), "F", "C3", 16);
    // The cut comes before the spaces are replaced, so the formula, note and step parts fall off
    // entirely and 118 characters of the text remain after the 10-character prefix.
    EXPECT_EQ (base.length(), 128);
    // "Quillmere_" then 118 characters of the repeated text.
    EXPECT_EQ (base, ("Quillmere_" + juce::String::repeatedString ("ab cd ", 40)).substring (0, 128).replace (" ", "_"));
    EXPECT_FALSE (base.containsChar (' '));
}

TEST (MidiExport, TheFirstExportCreatesTheFoldersBeneathTheTemporaryFolder)
{
    // The temporary folder comes from TMPDIR, which is set in a child process
    // alone: other tests of this program read the real one.
    TemporaryFolder temporary;
    // Two nested folders are expected beneath the temporary folder, and neither exists beforehand.
    const auto expected = temporary.folder.getChildFile ("Morvane Audio").getChildFile ("Quillmere MIDI");

    // The lambda runs in a child process and returns strings. finished and problem report how the
    // child ended.
    const auto child = runInChildProcess ([&temporary]
    {
        // Setting the variable in the child leaves this process's environment unchanged.
        setenv ("TMPDIR", temporary.folder.getFullPathName().toRawUTF8(), 1);
        const auto folder = MidiExport::getExportDirectory();
        // Checked before writing, to prove that the write itself creates the folders.
        const bool existedBefore = folder.exists();
        const auto file = MidiExport::writeExportFile (makeSnapshot ({ 60, -1 }), MidiExport::getExportDirectory());
        return juce::StringArray { folder.getFullPathName(), existedBefore ? "existed" : "absent", file.getFullPathName() };
    });
    ASSERT_TRUE (child.finished) << child.problem;
    ASSERT_EQ (child.answers.size(), 3);

    EXPECT_EQ (juce::File (child.answers[0]), expected);
    EXPECT_EQ (child.answers[1], "absent");
    const juce::File file (child.answers[2]);
    EXPECT_TRUE (expected.isDirectory());
    EXPECT_EQ (file.getParentDirectory(), expected);
    // Default family and formula, note C3, and two steps for the note and the rest.
    EXPECT_EQ (file.getFileName(), "Quillmere_Waves_Sine_C3_2steps.mid");
    EXPECT_TRUE (file.existsAsFile());
}

TEST (MidiExport, AFolderThatCannotBeCreatedLeavesNothingBehind)
{
    TemporaryFolder temporary;
    // A regular file where the export folder should be.
    const auto blocked = temporary.folder.getChildFile ("Quillmere MIDI");
    // A regular file occupies the path where the export folder would be created.
    ASSERT_TRUE (blocked.replaceWithText ("not a folder"));

    // Writing into the file, or into a folder beneath it, must fail in both cases and return an
    // empty File.
    EXPECT_EQ (MidiExport::writeExportFile (makeSnapshot ({ 60 }), blocked), juce::File());
    EXPECT_EQ (MidiExport::writeExportFile (makeSnapshot ({ 60 }), blocked.getChildFile ("deeper")), juce::File());
    // The file is neither replaced nor joined by anything else, and its content is unchanged.
    EXPECT_EQ (fileNamesIn (temporary.folder), juce::StringArray { "Quillmere MIDI" });
    EXPECT_EQ (blocked.loadFileAsString(), "not a folder");
}

TEST (MidiExport, AFullOrReadOnlyDiskLeavesNoPartialFile)
{
    // One pass with a full disk and one with a read-only disk.
    for (const auto kind : { SmallFileSystem::Kind::full, SmallFileSystem::Kind::readOnly })
    {
        // Straight into the disk's root, and into a folder still to be made there.
        const auto disk = SmallFileSystem::run (kind, [] (const juce::File& folder)
        {
            // The first write goes into the disk's root; the second needs a folder that must first
            // be created there.
            return juce::StringArray {
                MidiExport::writeExportFile (makeSnapshot ({ 60, 62, -1, 64 }), folder).getFullPathName(),
                MidiExport::writeExportFile (makeSnapshot ({ 60 }), folder.getChildFile ("Quillmere MIDI")).getFullPathName(),
            };
        });
        ASSERT_TRUE (disk.problem.isEmpty()) << disk.problem;
        // The remaining pass is skipped too, since both kinds need the same mount right.
        if (! disk.mounted)
            GTEST_SKIP() << "mounting a small tmpfs needs root with the right to mount";

        ASSERT_EQ (disk.answers.size(), 2);
        // A failed write must not hand back the path it attempted.
        EXPECT_EQ (juce::File (disk.answers[0]), juce::File()) << "no file is claimed to be written";
        EXPECT_EQ (juce::File (disk.answers[1]), juce::File());
        // A non-empty list names whatever files the disk was left holding.
        EXPECT_TRUE (disk.writtenFiles.isEmpty()) << disk.writtenFiles.joinIntoString (", ");
    }
}

TEST (MidiExport, RemovesOnlyMidiFilesOlderThanADay)
{
    TemporaryFolder temporary;
    const auto folder = temporary.folder;
    // Whole seconds, so that file systems storing seconds keep the times exact.
    const auto now = juce::Time::currentTimeMillis() / 1000 * 1000;
    const juce::int64 hour = 3600 * 1000;

    const auto make = [&folder] (const char* name, juce::int64 time)
    {
        const auto f = folder.getChildFile (name);
        EXPECT_TRUE (f.replaceWithText ("x"));
        EXPECT_TRUE (f.setLastModificationTime (juce::Time (time)));
        return f;
    };

    // Only files more than 24 hours old are removed: 25 hours and 24 hours plus one second go,
    // while 23 hours and exactly 24 hours stay.
    const auto old = make ("old.mid", now - 25 * hour);
    const auto recent = make ("recent.mid", now - 23 * hour);
    const auto exactlyADay = make ("day.mid", now - 24 * hour);
    const auto aSecondOver = make ("over.mid", now - 24 * hour - 1000);
    // Hidden files are removed as well.
    const auto hidden = make (".hidden.mid", now - 48 * hour);
    // The framework cannot set a time of 0 itself (an unreadable time reads as
    // 0); a second after it stands in.
    const auto epoch = make ("epoch.mid", 1000);
    // Only the .mid extension counts; .txt and .midi files stay however old they are.
    const auto text = make ("notes.txt", now - 48 * hour);
    const auto other = make ("old.midi", now - 48 * hour);
    // A folder named like a MIDI file, and everything inside it, is left alone because only the
    // folder's direct files are checked.
    const auto sub = folder.getChildFile ("sub.mid");
    ASSERT_TRUE (sub.createDirectory().wasOk());
    ASSERT_TRUE (sub.getChildFile ("inside.mid").replaceWithText ("x"));
    ASSERT_TRUE (sub.getChildFile ("inside.mid").setLastModificationTime (juce::Time (now - 48 * hour)));
    ASSERT_TRUE (sub.setLastModificationTime (juce::Time (now - 48 * hour)));

    // Four files go: old, over, hidden and epoch.
    EXPECT_EQ (MidiExport::removeStaleExports (folder, now), 4);

    EXPECT_FALSE (old.exists());
    EXPECT_FALSE (aSecondOver.exists());
    EXPECT_FALSE (hidden.exists());
    EXPECT_FALSE (epoch.exists());
    EXPECT_TRUE (recent.existsAsFile());
    EXPECT_TRUE (exactlyADay.existsAsFile());
    EXPECT_TRUE (text.existsAsFile());
    EXPECT_TRUE (other.existsAsFile());
    EXPECT_TRUE (sub.getChildFile ("inside.mid").existsAsFile());
    EXPECT_TRUE (folder.isDirectory());

    // A missing folder is left missing.
    EXPECT_EQ (MidiExport::removeStaleExports (folder.getChildFile ("missing"), now), 0);
    EXPECT_FALSE (folder.getChildFile ("missing").exists());
}

TEST (MidiExport, AnIndependentReaderSeesTheSameNotesAndTimes)
{
    // Fails rather than skips, so a machine without the reader does not pass unnoticed.
    if (! juce::File ("/usr/bin/python3").existsAsFile())
        GTEST_FAIL() << "needs /usr/bin/python3 with python3-mido";

    TemporaryFolder temporary;
    // Six triplet steps at gate 0.5, with rests on steps 1 and 4.
    auto s = makeSnapshot ({ 60, -1, 67, 72, -1, 55 }, { 1.0f, 1.0f, 0.08f, 0.5f, 1.0f, 0.3f }, static_cast<float> (1.0 / 6.0), 0.5f);
    s.family = 4;
    s.formula = 9;
    s.rootNote = 62;

    const auto file = MidiExport::writeExportFile (s, temporary.folder);
    ASSERT_TRUE (file.existsAsFile());
    // Family 4 and formula 9 give the texts; root 62 is named D3.
    EXPECT_EQ (file.getFileName(), "Quillmere_Bitwise_Sierpinski_D3_6steps.mid");

    const auto run = runMido (file);
    ASSERT_TRUE (run.started);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // Triplet sixteenths: 160 ticks per step, notes 80 ticks long.
    const juce::StringArray expected {
        "file 0 960 1",
        "name 0 Bitwise - Sierpinski",
        "note_on 0 0 60 127",
        "note_off 80 0 60 0",
        "note_on 320 0 67 10",
        "note_off 400 0 67 0",
        "note_on 480 0 72 64",
        "note_off 560 0 72 0",
        "note_on 800 0 55 38",
        "note_off 880 0 55 0",
        "end 960",
    };
    EXPECT_EQ (juce::StringArray::fromLines (run.output.trim()), expected) << run.output;
}

TEST (MidiExport, APingPongPatternOfSixteenStepsExportsThirty)
{
    QuillmereAudioProcessor processor;
    // Parameters are set through the host-facing normalised values, just as a host would set them.
    auto& steps = *processor.getValueTreeState().getParameter ("steps");
    auto& traversal = *processor.getValueTreeState().getParameter ("traversal");
    steps.setValueNotifyingHost (steps.convertTo0to1 (16.0f));
    traversal.setValueNotifyingHost (traversal.convertTo0to1 (static_cast<float> (choiceIndex (Traversal::pingPong))));

    const auto snapshot = computePattern (processor, 60);
    // The snapshot holds 30 steps, and that count carries into both the file name and the track
    // length.
    ASSERT_EQ (snapshot.stepCount, 30);

    if (! MidiExport::canExport (snapshot))
        GTEST_FAIL() << "the default pattern should have notes";

    EXPECT_TRUE (MidiExport::createBaseName (snapshot).endsWith ("_30steps"));

    const auto parsed = parseMidi (bytesOf (MidiExport::createMidiFileData (snapshot)));
    ASSERT_TRUE (parsed.valid);
    // 30 * stepTicks.
    EXPECT_EQ (parsed.events.back().tick, 30 * MidiExport::getStepTicks (snapshot.stepLengthQuarterNotes));

    // Every note the table holds is in the file, in step order.
    std::vector<std::pair<int, int>> expectedOns, actualOns;
    const int stepTicks = MidiExport::getStepTicks (snapshot.stepLengthQuarterNotes);
    // Expected note-ons come from the table's non-negative notes, each at its step index times
    // stepTicks.
    for (int i = 0; i < 30; ++i)
        if (snapshot.stepNotes[static_cast<size_t> (i)] >= 0)
            expectedOns.emplace_back (i * stepTicks, snapshot.stepNotes[static_cast<size_t> (i)]);
    // Only note-ons (0x90) are compared; note lengths are covered by other tests.
    for (const auto& e : parsed.channelEvents())
        if (e.message[0] == 0x90)
            actualOns.emplace_back (e.tick, e.message[1]);
    EXPECT_EQ (actualOns, expectedOns);

    TemporaryFolder temporary;
    // The step count in the name is 30, not the 16 that was set.
    EXPECT_EQ (MidiExport::writeExportFile (snapshot, temporary.folder).getFileName(), "Quillmere_Waves_Sine_C3_30steps.mid");
}

//==============================================================================
using MidiExportCommand = CliFolderTest;

TEST_F (MidiExportCommand, WritesTheBytesTheDragWrites)
{
    const auto file = path ("pattern.mid");
    // The tool gets the same parameters and root as the processor set up below, and writes to a
    // file inside the fixture's folder.
    const auto run = runCli ({ "export-midi", "--set", "steps=12", "--set", "gate=0.98", "--set", "rate=1/16 T",
                               "--root", "64", "-o", file });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    QuillmereAudioProcessor processor;
    auto& steps = *processor.getValueTreeState().getParameter ("steps");
    auto& gate = *processor.getValueTreeState().getParameter ("gate");
    auto& rate = *processor.getValueTreeState().getParameter ("rate");
    steps.setValueNotifyingHost (steps.convertTo0to1 (12.0f));
    gate.setValueNotifyingHost (gate.convertTo0to1 (0.98f));
    // The rate is chosen by its index in the choice list.
    rate.setValueNotifyingHost (rate.convertTo0to1 (11.0f));  // "1/16 T"
    const auto snapshot = computePattern (processor, 64);
    ASSERT_TRUE (MidiExport::canExport (snapshot));

    juce::MemoryBlock written;
    ASSERT_TRUE (juce::File (file).loadFileAsData (written));
    // The tool's bytes must equal those exported in-process from the same parameters.
    EXPECT_EQ (bytesOf (written), bytesOf (MidiExport::createMidiFileData (snapshot)));

    const auto parsed = parseMidi (bytesOf (written));
    ASSERT_TRUE (parsed.valid);
    // Triplet sixteenths of 160 ticks, notes round(0.98 * 160) = 157 long.
    EXPECT_EQ (parsed.events.back().tick, 12 * 160);
    const auto channel = parsed.channelEvents();
    ASSERT_GE (channel.size(), 2u);
    // The first note-on and note-off are one note apart: round(0.98 * 160) = round(156.8) = 157
    // ticks.
    EXPECT_EQ (channel[1].tick - channel[0].tick, 157);
}

TEST_F (MidiExportCommand, AFullOrReadOnlyDiskFailsWithAMessageAndLeavesNothing)
{
    for (const auto kind : { SmallFileSystem::Kind::full, SmallFileSystem::Kind::readOnly })
    {
        const auto disk = SmallFileSystem::run (kind, [] (const juce::File& mountPoint)
        {
            // The tool runs with the mounted disk as its output target; its exit code and output
            // are handed back as text.
            const auto run = runCli ({ "export-midi", "-o", mountPoint.getChildFile ("pattern.mid").getFullPathName() });
            return juce::StringArray { juce::String (run.exitCode), run.output };
        });
        ASSERT_TRUE (disk.problem.isEmpty()) << disk.problem;
        if (! disk.mounted)
            GTEST_SKIP() << "mounting a small tmpfs needs root with the right to mount";

        ASSERT_EQ (disk.answers.size(), 2);
        // Any non-zero exit counts, together with the message below.
        EXPECT_NE (disk.answers[0].getIntValue(), 0);
        // The message must say the file could not be written.
        EXPECT_TRUE (disk.answers[1].contains ("cannot write file")) << disk.answers[1];
        EXPECT_TRUE (disk.writtenFiles.isEmpty()) << disk.writtenFiles.joinIntoString (", ");
    }
}

TEST_F (MidiExportCommand, WithoutAnOutputWritesIntoTheExportFolderAndPrintsThePath)
{
    TemporaryFolder temporary;
    const auto exportFolder = temporary.folder.getChildFile ("Morvane Audio").getChildFile ("Quillmere MIDI");
    // Only the tool's environment gets the temporary directory, so the real export folder is never
    // touched.
    const juce::StringArray environment { "TMPDIR=" + temporary.folder.getFullPathName() };

    // Two identical runs with no output path.
    const auto first = runCli ({ "export-midi", "--root", "61", "--set", "waveFormula=Damped Sine" }, environment);
    ASSERT_EQ (first.exitCode, 0) << first.output;
    const auto second = runCli ({ "export-midi", "--root", "61", "--set", "waveFormula=Damped Sine" }, environment);
    ASSERT_EQ (second.exitCode, 0) << second.output;

    const auto firstFile = exportFolder.getChildFile ("Quillmere_Waves_Damped_Sine_C3_16steps.mid");
    const auto secondFile = exportFolder.getChildFile ("Quillmere_Waves_Damped_Sine_C3_16steps2.mid");
    // Each run prints the path it wrote, and the second path is numbered.
    EXPECT_EQ (first.output.trim(), firstFile.getFullPathName());
    EXPECT_EQ (second.output.trim(), secondFile.getFullPathName());

    juce::MemoryBlock a, b;
    ASSERT_TRUE (firstFile.loadFileAsData (a));
    ASSERT_TRUE (secondFile.loadFileAsData (b));
    // Identical settings give identical bytes.
    EXPECT_EQ (a, b);
}

TEST_F (MidiExportCommand, RejectsABadRoot)
{
    // 128 lies outside the MIDI note range 0 to 127.
    const auto run = runCli ({ "export-midi", "--root", "128", "-o", path ("x.mid") });
    // Exit code 2, a message naming the option, and no file written.
    EXPECT_EQ (run.exitCode, 2);
    EXPECT_TRUE (run.output.contains ("--root")) << run.output;
    EXPECT_FALSE (juce::File (path ("x.mid")).exists());
}
