#include "support/CliRunner.h"

#include <juce_audio_formats/juce_audio_formats.h>

// `quillmere-cli render`: the instrument played offline through its real
// block loop, judged by the WAV file it writes.
namespace
{
struct Wav
{
    double sampleRate = 0.0;
    unsigned int bitsPerSample = 0;
    bool floatingPoint = false;
    juce::AudioBuffer<float> audio;

    // Loudest sample of both channels between two times in seconds.
    float peakBetween (double from, double to) const
    {
        const auto start = static_cast<int> (from * sampleRate);
        const auto end = std::min (audio.getNumSamples(), static_cast<int> (to * sampleRate));
        float peak = 0.0f;
        for (int channel = 0; channel < audio.getNumChannels(); ++channel)
            peak = std::max (peak, audio.getMagnitude (channel, start, std::max (0, end - start)));
        return peak;
    }
};

Wav readWav (const juce::String& path)
{
    Wav wav;
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (juce::File (path).createInputStream().release(), true));
    if (reader == nullptr)
    {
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
    return { bytes, sizeof (bytes) };
}
} // namespace

using RenderCommand = CliFolderTest;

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

    EXPECT_GT (wav.peakBetween (0.0, 1.0), 0.01f) << "the pattern plays";
    EXPECT_GT (wav.peakBetween (5.0, 6.0), 0.01f);
    EXPECT_EQ (wav.peakBetween (7.0, 8.0), 0.0f) << "silent once the last note's release has ended";

    // Identical both channels without reverb, and a plain mono mix.
    for (int i = 0; i < wav.audio.getNumSamples(); i += 97)
        ASSERT_EQ (wav.audio.getSample (0, i), wav.audio.getSample (1, i));
}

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
    EXPECT_EQ (wav.peakBetween (0.0, 0.99), 0.0f);
    EXPECT_GT (wav.peakBetween (1.01, 1.9), 0.01f);
    EXPECT_EQ (wav.peakBetween (2.1, 2.49), 0.0f);
    EXPECT_GT (wav.peakBetween (2.51, 2.7), 0.01f);
    EXPECT_EQ (wav.peakBetween (2.85, 4.0), 0.0f);
}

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
        EXPECT_EQ (readWav (path ("stray.wav")).peakBetween (0.0, 3.5), 0.0f) << math;
    }
}

TEST_F (RenderCommand, MistakesAreNamedAndLeaveNoFile)
{
    juce::File (path ("text.mid")).replaceWithText ("not a MIDI file");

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
        EXPECT_FALSE (juce::File (path ("out.wav")).exists()) << arguments.joinIntoString (" ");
    }
}
