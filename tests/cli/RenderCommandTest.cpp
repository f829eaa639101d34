/*
 * Runs the tool's render command in a scratch folder and checks what it leaves there. It reads the
 * WAV back through JUCE's WAV reader, and the --midi-out file through mido, comparing that file
 * event by event with what the MIDI plug-in's processor sends under MidiHost for the same input.
 * Each test builds an argument list and starts the tool in one of three ways: through runCli,
 * whose result carries one output text; through runCliApart, which keeps stdout, stderr, exit code
 * and peak memory apart; or as a CliProcess it can signal. Files are reached through path() and
 * folder. Every refusal must name its cause and leave no output file.
 */
#include "CliProcess.h"

#include "support/CliRunner.h"
#include "support/MidiHost.h"
#include "support/MidoEvents.h"

#include "../../tools/cli/RenderInput.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <csignal>

// `quillmere-cli render`: the instrument played offline through its real
// block loop, judged by the WAV file it writes.
namespace
{
// Holds a decoded WAV and the format facts the tests check. When readWav cannot open the file,
// sampleRate stays 0 and audio has no channels, so peakBetween then returns 0.
struct Wav
{
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
    bool floatingPoint = false;
    juce::AudioBuffer<float> audio;

    // Loudest sample of both channels between two times in seconds.
    float peakBetween (double from, double to) const
    {
        // Times become sample indices by truncation: at 48 kHz, 5.0 s to 6.0 s is samples 240000
        // up to 288000. The end is capped at the buffer's length, and a window that ends before it
        // starts measures zero samples.
        const auto start = static_cast<int> (from * sampleRate);
        const auto end = std::min (audio.getNumSamples(), static_cast<int> (to * sampleRate));
        float peak = 0.0f;
        // The peak is taken over every channel, so sound in either one counts.
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            peak = std::max (peak, audio.getMagnitude (channel, start, std::max (0, end - start)));
        return peak;
    }
};

Wav readWav (const juce::String& path)
{
    Wav wav;
    juce::WavAudioFormat format;
    // The released stream passes to the reader, which owns it once opening succeeds; true lets the
    // format delete it if opening fails.
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (juce::File (path).createInputStream().release(), true));
    if (reader == nullptr)
    {
        // A non-fatal failure lets the test go on with the empty Wav, so its later checks fail
        // instead of crashing.
        ADD_FAILURE() << "cannot read " << path;
        return wav;
    }

    wav.sampleRate = reader->sampleRate;
    wav.bitsPerSample = reader->bitsPerSample;
    wav.floatingPoint = reader->usesFloatingPointData;
    wav.audio.setSize (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    reader->read (&wav.audio, 0, static_cast<int> (reader->lengthInSamples), 0, true, true);
    return wav;
}

// A format 0 MIDI file written byte by byte: 480 ticks per quarter note, a
// tempo of 60 bpm (1 000 000 microseconds per quarter), note 64 from tick 480
// to tick 960, then the tempo doubles and note 67 plays from tick 1440 to
// 1680: by the tempo map that is 1 s to 2 s, then 2.5 s to 2.75 s.
juce::MemoryBlock tempoMapMidiFile()
{
    const juce::uint8 bytes[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0,
        'M', 'T', 'r', 'k', 0, 0, 0, 38,
        0x00, 0xff, 0x51, 0x03, 0x0f, 0x42, 0x40,        // tempo 1 000 000 us
        0x83, 0x60, 0x90, 64, 100,                       // +480: note on 64
        0x83, 0x60, 0x80, 64, 0,                         // +480: note off 64
        0x00, 0xff, 0x51, 0x03, 0x07, 0xa1, 0x20,        // tempo 500 000 us
        0x83, 0x60, 0x90, 67, 100,                       // +480: note on 67
        0x81, 0x70, 0x80, 67, 0,                         // +240: note off 67
        0x00, 0xff, 0x2f, 0x00,                          // end of track
    };
    // The MemoryBlock copies the bytes, so the local array may go out of scope.
    return { bytes, sizeof (bytes) };
}
} // namespace

using RenderCommand = CliFolderTest;

// With no --notes, --midi or --seconds the tool plays its own input. The midi-out test below takes
// that input to be key 60 from 0 s to 6 s at velocity 100, in an 8 s file; that length matches the
// 8 × 48000 samples checked here.
TEST_F (RenderCommand, WritesFloatStereoWavWithSoundWhileKeysAreHeld)
{
    const auto run = runCli ({ "render", "-o", path ("default.wav") });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("48 notes played, 48 steps played")) << run.output;  // 6 s of "1/16" at 120 bpm

    const auto wav = readWav (path ("default.wav"));
    EXPECT_EQ (wav.sampleRate, 48000.0);
    EXPECT_EQ (wav.audio.getNumChannels(), 2);
    EXPECT_EQ (wav.bitsPerSample, 32u);
    EXPECT_TRUE (wav.floatingPoint);
    EXPECT_EQ (wav.audio.getNumSamples(), 8 * 48000);

    // The pattern must sound in the first and last second of the held key. The last second of the
    // file must be exactly 0, which leaves no room for any residual sample.
    EXPECT_GT (wav.peakBetween (0.0, 1.0), 0.01f) << "the pattern plays";
    EXPECT_GT (wav.peakBetween (5.0, 6.0), 0.01f);
    EXPECT_EQ (wav.peakBetween (7.0, 8.0), 0.0f) << "silent once the last note's release has ended";

    // Identical both channels without reverb, and a plain mono mix.
    for (int i = 0; i < wav.audio.getNumSamples(); i += 97)
        ASSERT_EQ (wav.audio.getSample (0, i), wav.audio.getSample (1, i));
}

// Two runs with identical arguments must give identical files, header and audio alike, even with
// the chaotic math family, delay, reverb and a 64-sample block. Any state that differs from one
// run to the next would show as differing bytes. The note list mixes an entry with a velocity and
// one without.
TEST_F (RenderCommand, TheSameInputGivesTheSameBytes)
{
    for (const auto* name : { "a.wav", "b.wav" })
        ASSERT_EQ (runCli ({ "render", "-o", path (name), "--block", "64", "--set", "mathFamily=Chaos",
                             "--set", "delayEnabled=on", "--set", "reverbEnabled=on",
                             "--notes", "48:0:1.5:90,55:0.7:2", "--seconds", "3" }).exitCode, 0);

    juce::MemoryBlock a, b;
    ASSERT_TRUE (juce::File (path ("a.wav")).loadFileAsData (a));
    ASSERT_TRUE (juce::File (path ("b.wav")).loadFileAsData (b));
    EXPECT_EQ (a, b);
}

// Checks that the file's own tempo change moves the second note. Each sounding window keeps 10 ms
// clear of the note edges, and the short release lets the gaps after each note-off fall silent
// before the next window opens.
TEST_F (RenderCommand, PlaysAMidiFileByItsOwnTempoMap)
{
    const auto midi = tempoMapMidiFile();
    ASSERT_TRUE (juce::File (path ("take.mid")).replaceWithData (midi.getData(), midi.getSize()));

    // Keys play directly without the math engine, so each note's span is audible.
    const auto run = runCli ({ "render", "-o", path ("take.wav"), "--midi", path ("take.mid"), "--seconds", "4",
                               "--set", "mathEnabled=off", "--set", "release=0.02" });
    ASSERT_EQ (run.exitCode, 0) << run.output;
    EXPECT_TRUE (run.output.contains ("2 notes played")) << run.output;

    const auto wav = readWav (path ("take.wav"));
    // At the tool's 120 bpm default, tick 480 would fall at 0.5 s, inside this window, so silence
    // here shows the file's 60 bpm tempo is used.
    EXPECT_EQ (wav.peakBetween (0.0, 0.99), 0.0f);
    EXPECT_GT (wav.peakBetween (1.01, 1.9), 0.01f);
    EXPECT_EQ (wav.peakBetween (2.1, 2.49), 0.0f);
    // Were the first tempo kept throughout, tick 1440 would fall at 3 s. Sound from 2.51 s shows
    // the change to the faster tempo took effect.
    EXPECT_GT (wav.peakBetween (2.51, 2.7), 0.01f);
    EXPECT_EQ (wav.peakBetween (2.85, 4.0), 0.0f);
}

// A note-off with no matching note-on, arriving while the pedal holds, must neither start a note
// nor leave one ringing when the pedal lifts. This is checked with the math engine on and off,
// each pass overwriting stray.wav.
TEST_F (RenderCommand, ANoteOffForAKeyNeverPressedUnderThePedalPlaysNothing)
{
    // What a host sends when playback starts in the middle of a held note:
    // the pedal goes down, the note's note-off arrives, the pedal comes up
    // 1.5 s later (at the default 120 bpm, 480 ticks per quarter note).
    const juce::uint8 bytes[] = {
        'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xe0,
        'M', 'T', 'r', 'k', 0, 0, 0, 17,
        0x00, 0xb0, 64, 127,          // pedal down
        0x00, 0x80, 60, 0,            // note-off 60, never pressed
        0x8b, 0x20, 0xb0, 64, 0,      // +1440 ticks: pedal up
        0x00, 0xff, 0x2f, 0x00,
    };
    ASSERT_TRUE (juce::File (path ("stray.mid")).replaceWithData (bytes, sizeof (bytes)));

    for (const auto* math : { "on", "off" })
    {
        const auto run = runCli ({ "render", "-o", path ("stray.wav"), "--midi", path ("stray.mid"), "--tail", "2",
                                   "--set", juce::String ("mathEnabled=") + math });
        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains ("0 notes played, 0 steps played")) << math << ": " << run.output;
        // The last event at 1.5 s plus the 2 s tail gives 3.5 s, the same sum the midi-out test
        // uses for a render's length, so this window covers the whole file.
        EXPECT_EQ (readWav (path ("stray.wav")).peakBetween (0.0, 3.5), 0.0f) << math;
    }
}

// Each case pairs arguments with text the tool's output must contain. text.mid is plain text, so
// the MIDI reader rather than the file lookup must refuse it.
TEST_F (RenderCommand, MistakesAreNamedAndLeaveNoFile)
{
    juce::File (path ("text.mid")).replaceWithText ("not a MIDI file");

    // The first case gives no output path. The last names a folder that does not exist, while the
    // check for out.wav below looks only in the test folder.
    const std::pair<juce::StringArray, const char*> mistakes[] = {
        { { "render" }, "-o" },
        { { "render", "-o", path ("out.wav"), "--notes", "60:2:1" }, "60:2:1" },
        { { "render", "-o", path ("out.wav"), "--notes", "128:0:1" }, "128:0:1" },
        { { "render", "-o", path ("out.wav"), "--notes", "60:0:1:0" }, "60:0:1:0" },
        { { "render", "-o", path ("out.wav"), "--seconds", "-1" }, "--seconds" },
        { { "render", "-o", path ("out.wav"), "--sample-rate", "8000" }, "--sample-rate" },
        { { "render", "-o", path ("out.wav"), "--block", "9000" }, "--block" },
        { { "render", "-o", path ("out.wav"), "--bpm", "fast" }, "--bpm" },
        { { "render", "-o", path ("out.wav"), "--playing", "maybe" }, "--playing" },
        { { "render", "-o", path ("out.wav"), "--midi", path ("missing.mid") }, "missing.mid" },
        { { "render", "-o", path ("out.wav"), "--midi", path ("text.mid") }, "not a readable standard MIDI file" },
        { { "render", "-o", path ("out.wav"), "--set", "steps=0" }, "steps" },
        { { "render", "-o", path ("nowhere/out.wav") }, "does not exist" },
    };

    for (const auto& [arguments, named] : mistakes)
    {
        const auto run = runCli (arguments);
        EXPECT_NE (run.exitCode, 0) << arguments.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (named)) << arguments.joinIntoString (" ") << "\n" << run.output;
        // Checked after every case: a file left by one case would also fail every case after it.
        EXPECT_FALSE (juce::File (path ("out.wav")).exists()) << arguments.joinIntoString (" ");
    }
}

//==============================================================================
// render --midi-out: the notes the sequencer played, as the MIDI plug-in sends
// them for the same input, read back by Debian's python3-mido.
namespace
{
// Converts a sample position to ticks at the 960 per quarter note the --midi-out file declares, as
// seconds × bpm / 60 quarters × 960. At 48 kHz and 120 bpm, sample 48000 is 1 s, 2 quarters, tick
// 1920; llround rounds halves away from zero.
juce::int64 toTick (juce::int64 sample, double sampleRate, double bpm)
{
    return std::llround (static_cast<double> (sample) / sampleRate * bpm / 60.0 * 960.0);
}

// One scenario for the comparison test. It holds the CLI options, the same parameters again as
// id/value pairs for MidiHost, and the tempo and block size that both sides use.
struct MidiOutCase
{
    const char* name;
    juce::StringArray options;                       // besides -o and --midi-out
    std::vector<std::pair<const char*, float>> settings;  // the same as the options' --set
    double bpm;
    int blockSize;
    bool withMidiFile;                               // plays midiOutInput.mid as well
};

// Two channels, the pedal and the pitch wheel, at 100 bpm (600 000 us a quarter).
juce::MemoryBlock midiOutInputFile()
{
    // Times are ticks at the 480 per quarter set below, so at 600 000 µs a quarter a tick lasts
    // 1.25 ms. The note-on at 96 falls at 0.12 s, and the last event, the wheel back to its 8192
    // centre at 3100, falls at 3.875 s. Controller 64, the sustain pedal, is down from tick 800 to
    // tick 3000.
    juce::MidiMessageSequence track;
    track.addEvent (juce::MidiMessage::tempoMetaEvent (600000), 0.0);
    track.addEvent (juce::MidiMessage::noteOn (2, 50, static_cast<juce::uint8> (70)), 96.0);
    track.addEvent (juce::MidiMessage::pitchWheel (2, 10000), 500.0);
    track.addEvent (juce::MidiMessage::controllerEvent (2, 64, 127), 800.0);
    track.addEvent (juce::MidiMessage::noteOff (2, 50), 1000.0);
    track.addEvent (juce::MidiMessage::noteOn (5, 57, static_cast<juce::uint8> (110)), 1500.0);
    track.addEvent (juce::MidiMessage::noteOff (5, 57), 2500.0);
    track.addEvent (juce::MidiMessage::controllerEvent (2, 64, 0), 3000.0);
    track.addEvent (juce::MidiMessage::pitchWheel (2, 8192), 3100.0);
    juce::MidiFile file;
    file.setTicksPerQuarterNote (480);
    file.addTrack (track);
    juce::MemoryOutputStream out;
    // The 0 asks for a type 0 file with its single track.
    file.writeTo (out, 0);
    return out.getMemoryBlock();
}

// The last case holds key 60 to 5 s in a 2.01 s render, so its note-off can only be among what the
// plug-in sends after the end. The third case plays the file alone, and its length is its last
// event plus the 1 s tail.
const MidiOutCase midiOutCases[] = {
    { "defaults", {}, {}, 120.0, 512, false },
    { "ping-pong with rests in odd blocks at 96 bpm",
      { "--bpm", "96", "--block", "61", "--notes", "48:0.25:3.5:64,55:1.3:2.9:120", "--seconds", "4",
        "--set", "traversal=2", "--set", "steps=7", "--set", "gateMode=1" },
      { { "traversal", 2.0f }, { "steps", 7.0f }, { "gateMode", 1.0f } }, 96.0, 61, false },
    { "a MIDI file with pedal and wheel, no reset on note",
      { "--bpm", "140", "--block", "1024", "--tail", "1", "--set", "resetOnNote=0" },
      { { "resetOnNote", 0.0f } }, 140.0, 1024, true },
    { "keys passed through without the math engine",
      { "--notes", "60:0.1:0.5:90,64:0.2:0.9:33", "--seconds", "1.5", "--set", "mathEnabled=0" },
      { { "mathEnabled", 0.0f } }, 120.0, 512, false },
    { "a key still held when the render ends",
      { "--notes", "60:0:5", "--seconds", "2.01" }, {}, 120.0, 512, false },
};
} // namespace

// For each case the CLI renders with --midi-out. The same events then go through MidiHost at the
// same sample positions and block size. The file mido reads back must list exactly the header, the
// tempo, each sent message at its tick, and the end. input.mid is written once, before the loop,
// and only the file case uses it.
TEST_F (RenderCommand, MidiOutHoldsWhatTheMidiPluginSendsForTheSameInput)
{
    constexpr double sampleRate = 48000.0;
    juce::File (path ("input.mid")).replaceWithData (midiOutInputFile().getData(), midiOutInputFile().getSize());

    for (const auto& scenario : midiOutCases)
    {
        SCOPED_TRACE (scenario.name);
        auto arguments = juce::StringArray { "render", "-o", path ("out.wav"), "--midi-out", path ("out.mid") };
        arguments.addArray (scenario.options);
        if (scenario.withMidiFile)
            arguments.addArray ({ "--midi", path ("input.mid") });

        const auto run = runCli (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        // The same input, through the MIDI plug-in's processor, at the same
        // samples: the tool's own readers place it.
        std::vector<TimedMidiEvent> input;
        const auto notesAt = scenario.options.indexOf ("--notes");
        // With neither --notes nor a file, the render's default input is taken to be key 60 from 0
        // s to 6 s at velocity 100.
        if (notesAt >= 0 || ! scenario.withMidiFile)
            input = parseNoteList (notesAt >= 0 ? scenario.options[notesAt + 1] : "60:0:6:100");
        if (scenario.withMidiFile)
        {
            const auto data = midiOutInputFile();
            const auto fromFile = readMidiFileEvents (data.getData(), data.getSize());
            input.insert (input.end(), fromFile.begin(), fromFile.end());
        }
        // The sort is stable, so note-list and file events at the same instant keep their order
        // once merged.
        std::stable_sort (input.begin(), input.end(), [] (const auto& a, const auto& b) { return a.seconds < b.seconds; });

        const auto secondsAt = scenario.options.indexOf ("--seconds");
        const auto tailAt = scenario.options.indexOf ("--tail");
        // The length comes from --seconds, else from the last event plus --tail, else the default
        // 8 s. The file case gives 3.875 s plus 1 s.
        const double seconds = secondsAt >= 0 ? scenario.options[secondsAt + 1].getDoubleValue()
                             : tailAt >= 0 ? input.back().seconds + scenario.options[tailAt + 1].getDoubleValue() : 8.0;
        const auto totalSamples = static_cast<juce::int64> (std::ceil (seconds * sampleRate));

        MidiHost plugin;
        plugin.playHead.bpm = scenario.bpm;
        plugin.playHead.playing = true;
        // The parameters must equal the --set options, or the plug-in would step differently from
        // the render.
        for (const auto& [id, value] : scenario.settings)
            plugin.set (id, value);
        plugin.prepare (scenario.blockSize);

        std::vector<std::pair<juce::int64, juce::MidiMessage>> timed;
        for (const auto& event : input)
            timed.emplace_back (std::llround (event.seconds * sampleRate), event.message);
        plugin.runUntil (totalSamples, scenario.blockSize, timed);
        plugin.processor.releaseResources();
        plugin.prepare (scenario.blockSize);
        plugin.run (1);  // what the plug-in still had to send goes out here, after the render's end

        // The tempo line holds microseconds per quarter, rounded: 120 bpm gives 500000, 96 bpm
        // gives 625000, and 140 bpm gives 428571.
        juce::StringArray expected { "file 0 960 1", "0 tempo " + juce::String (juce::roundToInt (60.0e6 / scenario.bpm)) };
        juce::int64 lastTick = 0;
        for (const auto& event : plugin.sent)
        {
            const auto tick = toTick (event.sample, sampleRate, scenario.bpm);
            lastTick = std::max (lastTick, tick);
            juce::String line;
            // Each event becomes mido's line for it: the tick, the status byte, then two data
            // bytes.
            line << tick << " midi " << event.bytes[0] << " " << event.bytes[1] << " " << event.bytes[2];
            expected.add (line);
        }
        // The end sits at the later of the last event and the render's length in ticks, so an
        // event sent after the end, such as the last case's note-off, moves it. Eight seconds at
        // 120 bpm is 15360 ticks.
        expected.add (juce::String (std::max (lastTick, toTick (totalSamples, sampleRate, scenario.bpm))) + " end");

        EXPECT_EQ (readMidoEvents (path ("out.mid")).joinIntoString ("\n"), expected.joinIntoString ("\n"));
        // Requiring at least two note-ons keeps the comparison from passing on two files that hold
        // no notes.
        EXPECT_GE (plugin.count (&reference::SentEvent::isNoteOn), 2);
        EXPECT_TRUE (run.output.contains ("wrote " + path ("out.mid"))) << run.output;
    }
}

TEST_F (RenderCommand, MidiOutShowsTheSongsGridAndSwing)
{
    // 1/16 steps are 240 ticks. The render's play head is at --song-start
    // quarter notes at the first sample, so a grid line lies where the tick
    // plus the start in ticks is a multiple of 240.
    struct Case
    {
        const char* name;
        juce::StringArray options;
        int startTicks;          // --song-start in ticks
        int firstNoteTick;
        int secondOfPairLate;    // ticks; -1 where the free clock counts from the key
    };

    // A key at 0.33 s at 120 bpm is 0.66 quarters, tick 633.6, so the next grid line is tick 720.
    // With the song 1056 ticks in, the key sits at song tick 1689.6; the next line is 1920, and
    // 1920 − 1056 = 864. Under the pre-roll, the first note, 1920, sits where tick plus start is
    // 0. Swing moves 720, an odd line (720 / 240 = 3), 60 ticks later to 780.
    const Case cases[] = {
        { "a key 0.66 quarter notes in", { "--notes", "60:0.33:3", "--set", "hostGrid=on" }, 0, 720, 0 },
        { "a song that starts 1.1 quarter notes in", { "--notes", "60:0.33:3", "--set", "hostGrid=on", "--song-start", "1.1" },
          1056, 864, 0 },
        { "a pre-roll of two quarter notes", { "--notes", "60:0:3", "--set", "hostGrid=on", "--song-start", "-2" }, -1920, 1920, 0 },
        { "swing on the grid", { "--notes", "60:0.33:3", "--set", "hostGrid=on", "--set", "swing=0.5" }, 0, 780, 60 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto arguments = juce::StringArray { "render", "-o", path ("grid.wav"), "--midi-out", path ("grid.mid"), "--seconds", "3.5" };
        arguments.addArray (c.options);
        const auto run = runCli (arguments);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        std::vector<int> noteOns;
        for (const auto& line : readMidoEvents (path ("grid.mid")))
            if (const auto fields = juce::StringArray::fromTokens (line, " ", ""); fields[1] == "midi" && fields[2].getIntValue() == 0x90)
                noteOns.push_back (fields[0].getIntValue());

        // Eight note-ons at least, so the check spans several swing pairs.
        ASSERT_GE (noteOns.size(), 8u);
        EXPECT_EQ (noteOns.front(), c.firstNoteTick);
        for (const int tick : noteOns)
        {
            // Integer / and % truncate toward zero. Here they give grid positions because every
            // tick plus start is at least 0, the first expected note already sitting at song tick
            // 0 or later.
            const int line = (tick + c.startTicks) / 240;
            const int late = (line & 1) != 0 ? c.secondOfPairLate : 0;
            EXPECT_EQ ((tick + c.startTicks) % 240, late) << "note-on at tick " << tick;
        }
    }

    // Off the grid, swing counts pairs from the key: 300 and 180 ticks by turns.
    const auto free = runCli ({ "render", "-o", path ("free.wav"), "--midi-out", path ("free.mid"), "--seconds", "2",
                                "--notes", "60:0.1:3", "--set", "swing=0.5" });
    ASSERT_EQ (free.exitCode, 0) << free.output;
    std::vector<int> noteOns;
    for (const auto& line : readMidoEvents (path ("free.mid")))
        if (const auto fields = juce::StringArray::fromTokens (line, " ", ""); fields[1] == "midi" && fields[2].getIntValue() == 0x90)
            noteOns.push_back (fields[0].getIntValue());
    ASSERT_GE (noteOns.size(), 6u);
    // The key at 0.1 s is 0.2 quarters, tick 192, and the first step plays on the key itself. Each
    // pair of steps then sums to 480 ticks, two 1/16 steps.
    EXPECT_EQ (noteOns.front(), 192);
    for (size_t i = 1; i < noteOns.size(); ++i)
        EXPECT_EQ (noteOns[i] - noteOns[i - 1], (i & 1) != 0 ? 300 : 180) << "step " << i;
}

// Without hostGrid=on, moving the song start to 7.3 quarters must change neither the WAV bytes nor
// the MIDI events. A start of −20000 quarters is refused by name.
TEST_F (RenderCommand, TheSongPositionChangesNothingWithTheGridOff)
{
    const auto plain = runCli ({ "render", "-o", path ("plain.wav"), "--midi-out", path ("plain.mid"), "--seconds", "2",
                                 "--notes", "60:0.33:1.5" });
    const auto placed = runCli ({ "render", "-o", path ("placed.wav"), "--midi-out", path ("placed.mid"), "--seconds", "2",
                                  "--notes", "60:0.33:1.5", "--song-start", "7.3" });
    ASSERT_EQ (plain.exitCode, 0) << plain.output;
    ASSERT_EQ (placed.exitCode, 0) << placed.output;

    juce::MemoryBlock a, b;
    ASSERT_TRUE (juce::File (path ("plain.wav")).loadFileAsData (a));
    ASSERT_TRUE (juce::File (path ("placed.wav")).loadFileAsData (b));
    EXPECT_TRUE (a == b);
    EXPECT_EQ (readMidoEvents (path ("plain.mid")), readMidoEvents (path ("placed.mid")));

    const auto refused = runCli ({ "render", "-o", path ("x.wav"), "--song-start", "-20000" });
    EXPECT_NE (refused.exitCode, 0);
    EXPECT_TRUE (refused.output.contains ("--song-start")) << refused.output;
}

// The only key starts at 5 s, after the 1 s render ends. The file holds just the header, the tempo
// (60 000 000 / 90 = 666 666.7, rounded to 666667) and the end at 1 s, which is 1.5 quarters or
// 1440 ticks.
TEST_F (RenderCommand, MidiOutWithoutNotesHoldsTheTempoAndTheEnd)
{
    const auto run = runCli ({ "render", "-o", path ("quiet.wav"), "--midi-out", path ("quiet.mid"),
                               "--notes", "60:5:6", "--seconds", "1", "--bpm", "90" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const juce::StringArray expected { "file 0 960 1", "0 tempo 666667", "1440 end" };
    EXPECT_EQ (readMidoEvents (path ("quiet.mid")), expected);
}

// Whether the WAV or the MIDI file is the one that cannot be written, each failure must exit
// nonzero, name its cause and leave neither file. A --midi-out equal to -o is refused by the
// option's name.
TEST_F (RenderCommand, MidiOutIsWrittenWholeOrNotAtAll)
{
    const std::pair<juce::StringArray, const char*> failures[] = {
        { { "render", "-o", path ("out.wav"), "--midi-out", path ("nowhere/out.mid") }, "does not exist" },
        { { "render", "-o", path ("out.wav"), "--midi-out", path ("out.wav") }, "--midi-out" },
        { { "render", "-o", path ("out.wav"), "--midi-out", path ("out.mid"), "--bpm", "fast" }, "--bpm" },
        { { "render", "-o", path ("nowhere/out.wav"), "--midi-out", path ("out.mid") }, "does not exist" },
    };

    for (const auto& [arguments, named] : failures)
    {
        const auto run = runCli (arguments);
        EXPECT_NE (run.exitCode, 0) << arguments.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (named)) << run.output;
        EXPECT_FALSE (juce::File (path ("out.wav")).exists()) << arguments.joinIntoString (" ");
        EXPECT_FALSE (juce::File (path ("out.mid")).exists()) << arguments.joinIntoString (" ");
    }

    // A MIDI file that cannot be written (a folder that is not empty in its
    // place) takes the WAV with it.
    ASSERT_TRUE (juce::File (path ("taken.mid")).getChildFile ("keep").create());
    const auto run = runCli ({ "render", "-o", path ("out.wav"), "--midi-out", path ("taken.mid"), "--seconds", "0.5" });
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("taken.mid")) << run.output;
    EXPECT_FALSE (juce::File (path ("out.wav")).exists());

    const auto help = runCli ({ "render", "--help" });
    EXPECT_TRUE (help.output.contains ("--midi-out FILE.mid")) << help.output;
}

//==============================================================================
// Long renders: the file is written while the render runs.
namespace
{
// The lines of stderr other than the progress, which rewrites its own line
// with "\r".
juce::StringArray linesBesidesProgress (const juce::String& err)
{
    // trimEnd drops the final newline, so no empty last line is kept. A line that begins with a
    // carriage return is progress and is left out.
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (err.trimEnd()))
        if (! line.startsWith ("\r"))
            lines.add (line);
    return lines;
}

juce::StringArray filesIn (const juce::File& folder)
{
    // Lists the names directly inside the folder, files and subfolders alike but not their
    // contents. The list is sorted case-sensitively, so lists compare in a fixed order.
    juce::StringArray names;
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (file.getFileName());
    names.sort (false);
    return names;
}
} // namespace

// 150 s at 192 kHz would hold 230 MB in memory (twice that while a writer
// interleaves it), and 100 times its sample count passes 2^31 from 112 s on,
// so the last quarter of its progress is counted past 32 bits.
TEST_F (RenderCommand, ALongRenderAtTheHighestRateKeepsItsMemoryAndItsProgressInBounds)
{
    // The brief 0.1 s render at the same rate and block size gives the tool's own baseline memory.
    constexpr double seconds = 150.0;
    constexpr double sampleRate = 192000.0;

    const auto brief = runCliApart ({ "render", "-o", path ("brief.wav"), "--sample-rate", "192000", "--block", "8192", "--seconds", "0.1" });
    ASSERT_EQ (brief.exitCode, 0) << brief.err;

    const auto run = runCliApart ({ "render", "-o", path ("long.wav"), "--sample-rate", "192000", "--block", "8192", "--seconds", "150" });
    ASSERT_EQ (run.exitCode, 0) << run.err;
    EXPECT_TRUE (run.out.contains ("150.000 s, 192000 Hz")) << run.out;

    // Audio of 150 s at 192 kHz in two float channels is 150 × 192000 × 2 × 4 / 1024 = 225 000 kB.
    // The long render may exceed the brief one's peak by less than an eighth of that, 28 125 kB,
    // so it cannot hold the whole take at once.
    const auto audioKilobytes = static_cast<long> (seconds * sampleRate * 2 * sizeof (float) / 1024);
    EXPECT_LT (run.peakResidentKilobytes, brief.peakResidentKilobytes + audioKilobytes / 8)
        << "a 0.1 s render peaked at " << brief.peakResidentKilobytes << " kB, the audio of this one is " << audioKilobytes << " kB";

    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (juce::File (path ("long.wav")).createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, sampleRate);
    EXPECT_EQ (reader->numChannels, 2u);
    // 150 s at 192 kHz is 28 800 000 frames.
    EXPECT_EQ (reader->lengthInSamples, static_cast<juce::int64> (seconds * sampleRate));

    // The pattern plays in the first seconds and has died away at the end.
    juce::AudioBuffer<float> start (2, static_cast<int> (sampleRate)), end (2, static_cast<int> (sampleRate));
    reader->read (&start, 0, start.getNumSamples(), 0, true, true);
    // Reads the final 192 000 frames, from frame 28 608 000.
    reader->read (&end, 0, end.getNumSamples(), reader->lengthInSamples - end.getNumSamples(), true, true);
    EXPECT_GT (start.getMagnitude (0, start.getNumSamples()), 0.01f);
    // Channel 0 is enough, since without reverb both channels carry the same samples, as the first
    // test checks.
    EXPECT_EQ (end.getMagnitude (0, end.getNumSamples()), 0.0f);

    // Whatever of the progress was shown counts up from 0 to 100.
    int previous = 0;
    // Split at both \r and \n, stderr must hold nothing but "rendering N%" pieces. Their whole
    // numbers never fall and stay at most 100; no piece at all also passes.
    for (const auto& piece : juce::StringArray::fromTokens (run.err, "\r\n", ""))
    {
        if (piece.isEmpty())
            continue;

        const auto percent = piece.fromFirstOccurrenceOf ("rendering ", false, false).upToLastOccurrenceOf ("%", false, false);
        ASSERT_TRUE (piece.startsWith ("rendering ") && piece.endsWith ("%")) << piece;
        ASSERT_TRUE (percent.isNotEmpty() && percent.containsOnly ("0123456789")) << piece;
        EXPECT_GE (percent.getIntValue(), previous) << piece;
        EXPECT_LE (percent.getIntValue(), 100) << piece;
        previous = percent.getIntValue();
    }
}

// A limit on the size of the files the tool may write (ulimit -f) stops each
// render a megabyte in, as a full disk would; the last of them is 50 000 s,
// more samples than 32 bits count.
TEST_F (RenderCommand, ARenderThatCannotBeWrittenSaysSoInOneLineAndLeavesTheFolderAsItWas)
{
    // At 48 kHz, 60 s of stereo float is about 23 MB, far past the 1 MiB limit, so each render is
    // stopped mid-write.
    const juce::StringArray renders[] = {
        { "render", "-o", path ("take.wav"), "--seconds", "60" },
        { "render", "-o", path ("take.wav"), "--midi-out", path ("take.mid"), "--seconds", "60" },
        { "render", "-o", path ("take.wav"), "--notes", "60:0:50000", "--tail", "0" },
    };

    const juce::String earlierTake ("an earlier take");
    // A take.wav with known text must survive every failed render unchanged.
    ASSERT_TRUE (juce::File (path ("take.wav")).replaceWithText (earlierTake));

    for (const auto& arguments : renders)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        // The second argument caps the size of any file the process writes at 1 << 20 bytes.
        const auto run = runCliApart (arguments, 1 << 20);

        // Exit code 1 means the tool ended itself; if a signal killed it instead, the message
        // names the signal.
        EXPECT_EQ (run.exitCode, 1) << "ended by signal " << run.endedBySignal;
        EXPECT_TRUE (run.out.isEmpty()) << run.out;

        const auto lines = linesBesidesProgress (run.err);
        ASSERT_EQ (lines.size(), 1) << run.err;
        EXPECT_TRUE (lines[0].startsWith ("quillmere-cli: ")) << lines[0];
        EXPECT_TRUE (lines[0].contains (path ("take.wav"))) << lines[0];

        // The folder must hold take.wav alone: no partial output and, for the second render, no
        // take.mid.
        EXPECT_EQ (filesIn (folder), juce::StringArray { "take.wav" });
        EXPECT_EQ (juce::File (path ("take.wav")).loadFileAsString(), earlierTake);
    }
}

TEST_F (RenderCommand, AnInterruptedRenderLeavesNoFile)
{
    CliProcess render ({ "render", "-o", path ("hour.wav"), "--seconds", "3600" });

    // The render is under way once its file is begun.
    bool begun = false;
    // Polls every 10 ms, up to 3000 times; any name appearing in the empty folder shows the render
    // has begun writing.
    for (int attempt = 0; attempt < 3000 && ! begun; ++attempt)
    {
        begun = ! filesIn (folder).isEmpty();
        if (! begun)
            juce::Thread::sleep (10);
    }
    ASSERT_TRUE (begun) << "no file was begun within 30 s";

    // The process must die of SIGINT itself rather than exit, and the partial file must be gone
    // afterwards.
    render.sendSignal (SIGINT);
    const auto outcome = render.finish();

    EXPECT_EQ (outcome.endedBySignal, SIGINT) << "exit code " << outcome.exitCode << "\n" << outcome.err;
    EXPECT_TRUE (filesIn (folder).isEmpty()) << filesIn (folder).joinIntoString (", ");
}

// Checks the summary's singular and plural forms. Each expected text is anchored by what comes
// before it and by the newline after it, so the whole count phrase must match.
TEST_F (RenderCommand, CountsAgreeWithTheirNouns)
{
    struct Case
    {
        juce::StringArray options;
        const char* played;
        const char* sent;
    };

    const Case cases[] = {
        // A key shorter than one step (a 1/16 lasts 0.125 s at 120 bpm).
        { { "--notes", "60:0:0.1", "--seconds", "0.5" }, "1 note played, 1 step played", "1 note sent, 2 MIDI events" },
        // Two keys played directly, with no sequencer.
        { { "--notes", "60:0:0.1,64:0.2:0.3", "--seconds", "0.5", "--set", "mathEnabled=off" },
          "2 notes played, 0 steps played", "2 notes sent, 4 MIDI events" },
    };

    for (const auto& c : cases)
    {
        auto arguments = juce::StringArray { "render", "-o", path ("count.wav"), "--midi-out", path ("count.mid") };
        arguments.addArray (c.options);
        const auto run = runCli (arguments);

        ASSERT_EQ (run.exitCode, 0) << run.output;
        EXPECT_TRUE (run.output.contains (juce::String ("dBFS, ") + c.played + "\n")) << run.output;
        EXPECT_TRUE (run.output.contains (juce::String ("count.mid: ") + c.sent + "\n")) << run.output;
    }
}
