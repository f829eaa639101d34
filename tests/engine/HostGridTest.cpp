#include "support/EngineRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

// The step clock on the host's grid, and swing. The host here is a script:
// each block gets the song position at its first sample, the tempo and the
// transport state, as a play head would report them. Where a step must
// start is worked out from the rule a user is told: line n of the grid lies
// at n steps from the song's start (the second of each pair later by swing
// times half a step), and its step starts on the first sample at or after
// the line, counting the position on from the block's first sample at the
// block's tempo. The scripted host adds up its position block by block, as
// some hosts do, so that its rounding reaches the engine.

namespace
{
constexpr double rate = 48000.0;
constexpr int sixteenth = 4;              // "1/16"
constexpr int eighthTriplet = 10;         // "1/8 T"
constexpr double sixteenthSamples = 6000; // at 120 bpm

struct HostGrid : ::testing::Test, EngineRunner
{
    HostGrid() : EngineRunner (Output::midi) {}

    double songPosition = 0.0;  // quarter notes at the next block's first sample
    double bpm = 120.0;
    bool playing = true;

    // The step start expected for each block (absolute samples), per the rule above.
    std::vector<juce::int64> expectedStarts;

    void SetUp() override
    {
        parameters().hostGrid = true;
        parameters().rate = sixteenth;
        prepare (rate, 8192);
    }

    // One block as the host plays it; the position moves on at the block's tempo.
    void hostBlock (int length, const TimedMessages& input = {})
    {
        transport.bpm = bpm;
        transport.playing = playing;
        transport.quarterNotes = songPosition;
        runUntil (samplesRendered + length, length, input);
        if (playing)
            songPosition += length / rate * bpm / 60.0;
    }

    void hostFor (juce::int64 samples, int blockSize, const TimedMessages& input = {})
    {
        const auto end = samplesRendered + samples;
        while (samplesRendered < end)
            hostBlock (static_cast<int> (std::min<juce::int64> (blockSize, end - samplesRendered)), input);
    }

    std::vector<juce::int64> noteOnSamples() const
    {
        std::vector<juce::int64> starts;
        for (const auto& event : sent)
            if (event.isNoteOn())
                starts.push_back (event.sample);
        return starts;
    }

    std::vector<int> noteOnKeys() const
    {
        std::vector<int> keys;
        for (const auto& event : sent)
            if (event.isNoteOn())
                keys.push_back (event.bytes[1]);
        return keys;
    }
};

// The first sample at or after `quarterNotes` of a song at a steady tempo
// that is at `startQuarterNotes` at sample 0; a thousandth of a sample of
// rounding counts as on the sample.
juce::int64 sampleAt (double quarterNotes, double startQuarterNotes, double bpm)
{
    const double exact = (quarterNotes - startQuarterNotes) * rate * 60.0 / bpm;
    const double nearest = std::round (exact);
    return static_cast<juce::int64> (std::abs (exact - nearest) < 1.0e-3 ? nearest : std::ceil (exact));
}
} // namespace

TEST_F (HostGrid, AKeyPressedBetweenLinesStartsOnTheNextLineAtEveryBlockSize)
{
    // The key goes down 0.3 of a step after line 5 (at 120 bpm a 1/16 step is
    // 6000 samples); the pattern waits for line 6 and stays on the grid.
    const juce::int64 press = 5 * 6000 + 1800;

    struct Case
    {
        bool resetOnNote;
        int firstStep;  // the step of the cycle the first line plays
    };

    for (const auto [resetOnNote, firstStep] : { Case { true, 0 }, Case { false, 6 } })
    {
        for (const int blockSize : { 1, 7, 64, 500, 512, 4096, 8192 })
        {
            SCOPED_TRACE ("reset on note " + std::to_string (resetOnNote) + ", blocks of " + std::to_string (blockSize));
            sent.clear();
            songPosition = 0.0;
            parameters().resetOnNote = resetOnNote;
            prepare (rate, 8192);

            hostFor (6000 * 40, blockSize, { { press, on (60) } });

            const auto starts = noteOnSamples();
            const auto keys = noteOnKeys();
            ASSERT_EQ (starts.size(), 34u);  // lines 6 ... 39, every default step has its gate open

            for (size_t i = 0; i < starts.size(); ++i)
            {
                const int line = 6 + static_cast<int> (i);
                ASSERT_EQ (starts[i], line * 6000) << "line " << line;
                // Without reset on note the step follows the song: the same bar, the same steps.
                const int step = (firstStep + static_cast<int> (i)) % 16;
                ASSERT_EQ (keys[i], patternStep (step, 60).note) << "line " << line;
            }
        }
    }
}

TEST_F (HostGrid, AKeyOnALineStartsAtOnceAndAReleaseBeforeTheLinePlaysNothing)
{
    hostFor (6000 * 3, 512, { { 6000 * 2, on (60) }, { 6000 * 2 + 500, off (60) } });
    EXPECT_EQ (noteOnSamples(), (std::vector<juce::int64> { 12000 }));

    sent.clear();
    hostFor (6000 * 3, 512, { { 18000 + 100, on (62) }, { 18000 + 3000, off (62) } });
    EXPECT_TRUE (noteOnSamples().empty()) << "a key let go before the next line starts nothing";
}

TEST_F (HostGrid, ARestartWithResetOnNoteLetsTheSoundingStepFinishItsGate)
{
    parameters().resetOnNote = true;
    hostFor (6000 * 2, 512, { { 0, on (60) }, { 6000 + 600, on (64) } });

    // Line 1's note (key 60's step 1) still sounds after the second key; it
    // ends with its gate, and line 2 plays step 0 from the new root.
    ASSERT_EQ (noteOnSamples(), (std::vector<juce::int64> { 0, 6000 }));
    const auto gateEnd = 6000 + static_cast<juce::int64> (std::max (1.0, static_cast<double> (parameters().gate) * 6000.0));
    juce::int64 firstOff = -1;
    for (const auto& event : sent)
        if (event.isNoteOff() && event.sample > 6000)
        {
            firstOff = event.sample;
            break;
        }
    EXPECT_GE (firstOff, gateEnd - 1);

    hostFor (6000, 512);
    ASSERT_EQ (noteOnSamples().size(), 3u);
    EXPECT_EQ (noteOnSamples()[2], 12000);
    EXPECT_EQ (noteOnKeys()[2], patternStep (0, 64).note);
}

TEST_F (HostGrid, TempoRampsAreFollowedLineByLine)
{
    // 90 to 150 bpm over eight seconds, the host reporting the exact position
    // of the ramp at each block; within a block the position moves on at the
    // block's tempo. Every line is played once, on the sample that rule gives.
    const double startBpm = 90.0, endBpm = 150.0, rampSeconds = 8.0;
    const auto tempoAt = [&] (double seconds) { return startBpm + (endBpm - startBpm) * std::min (seconds, rampSeconds) / rampSeconds; };
    const auto positionAt = [&] (double seconds)
    {
        const double ramp = std::min (seconds, rampSeconds);
        return (startBpm * ramp + 0.5 * (endBpm - startBpm) * ramp * ramp / rampSeconds) / 60.0
               + std::max (0.0, seconds - rampSeconds) * endBpm / 60.0;
    };

    for (const int blockSize : { 64, 512, 8192 })
    {
        SCOPED_TRACE ("blocks of " + std::to_string (blockSize));
        sent.clear();
        prepare (rate, 8192);

        std::vector<juce::int64> expected;
        std::int64_t nextLine = 0;
        const juce::int64 total = static_cast<juce::int64> (9.0 * rate);

        while (samplesRendered < total)
        {
            const auto start = samplesRendered;
            const int length = static_cast<int> (std::min<juce::int64> (blockSize, total - start));
            songPosition = positionAt (static_cast<double> (start) / rate);
            bpm = tempoAt (static_cast<double> (start) / rate);

            for (;; ++nextLine)
            {
                const auto offset = sampleAt (static_cast<double> (nextLine) * 0.25, songPosition, bpm);
                if (offset >= length)
                    break;
                expected.push_back (start + std::max<juce::int64> (0, offset));
            }

            hostBlock (length, start == 0 ? TimedMessages { { 0, on (60) } } : TimedMessages {});
        }

        EXPECT_EQ (noteOnSamples(), expected);
        EXPECT_GT (expected.size(), 60u);
    }
}

TEST_F (HostGrid, ALoopBackRealignsWithoutADoubleStep)
{
    // Two bars, then the host loops back to the second bar's start, then to
    // a position between lines. Blocks of 500 samples; the loop points fall
    // on block boundaries, as hosts split their blocks there.
    hostFor (static_cast<juce::int64> (8 * 24000), 500, { { 0, on (60) } });   // 0 ... 8 quarter notes
    const auto firstPass = noteOnSamples();
    ASSERT_EQ (firstPass.size(), 32u);

    sent.clear();
    const auto loopStart = samplesRendered;
    songPosition = 4.0;
    hostFor (4 * 24000, 500);
    const auto secondPass = noteOnSamples();
    ASSERT_EQ (secondPass.size(), 16u) << "lines 16 ... 31 once each";
    for (size_t i = 0; i < secondPass.size(); ++i)
        EXPECT_EQ (secondPass[i], loopStart + static_cast<juce::int64> (i) * 6000);

    sent.clear();
    const auto jumpStart = samplesRendered;
    songPosition = 4.1;   // 0.1 quarter notes past line 16: line 17 is next
    hostFor (24000, 500);
    const auto afterJump = noteOnSamples();
    ASSERT_FALSE (afterJump.empty());
    EXPECT_EQ (afterJump.front(), jumpStart + sampleAt (4.25, 4.1, 120.0));
    for (size_t i = 1; i < afterJump.size(); ++i)
        EXPECT_EQ (afterJump[i] - afterJump[i - 1], 6000);
}

TEST_F (HostGrid, TransportStartAndStopHandOverBetweenGridAndFreeClock)
{
    // Stopped: the free clock from the key's own sample.
    playing = false;
    songPosition = 2.37;
    hostFor (20000, 512, { { 1000, on (60) } });
    EXPECT_EQ (noteOnSamples(), (std::vector<juce::int64> { 1000, 7000, 13000, 19000 }));

    // The host starts at 3.1 quarter notes: the pattern restarts at the next line (3.25).
    sent.clear();
    playing = true;
    songPosition = 3.1;
    const auto startedAt = samplesRendered;
    hostFor (24000, 512);
    auto starts = noteOnSamples();
    ASSERT_FALSE (starts.empty());
    EXPECT_EQ (starts.front(), startedAt + sampleAt (3.25, 3.1, 120.0));
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_EQ (starts[i] - starts[i - 1], 6000);

    // Stopped again: the steps go on at the same spacing from the last line.
    const auto lastOnGrid = starts.back();
    sent.clear();
    playing = false;
    hostFor (24000, 512);
    starts = noteOnSamples();
    ASSERT_FALSE (starts.empty());
    EXPECT_EQ (starts.front(), lastOnGrid + 6000);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_EQ (starts[i] - starts[i - 1], 6000);
}

TEST_F (HostGrid, APreRollWaitsForTheSongsStart)
{
    songPosition = -1.3;
    hostFor (3 * 24000, 512, { { 0, on (60) } });
    const auto starts = noteOnSamples();
    ASSERT_FALSE (starts.empty());
    EXPECT_EQ (starts.front(), sampleAt (0.0, -1.3, 120.0)) << "nothing before the song's start";
    EXPECT_EQ (noteOnKeys().front(), patternStep (0, 60).note);
}

TEST_F (HostGrid, SwingDelaysEverySecondStepOnBothClocks)
{
    struct Case
    {
        const char* name;
        int rateIndex;
        double stepSamples;
        bool grid;
        juce::int64 press;
    };

    // On the grid the pairs count from the song's start: a press before an
    // odd line makes the first step a late one. On the free clock they count
    // from the pattern's start.
    const Case cases[] = {
        { "1/16 on the grid", sixteenth, 6000.0, true, 6000 * 3 - 10 },
        { "1/8T on the grid", eighthTriplet, 8000.0, true, 8000 * 3 - 10 },
        { "1/16 free", sixteenth, 6000.0, false, 1234 },
        { "1/8T free", eighthTriplet, 8000.0, false, 1234 },
    };

    for (const double swing : { 0.5, 1.0 })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (c.name) + ", swing " + std::to_string (swing));
            sent.clear();
            songPosition = 0.0;
            parameters().rate = c.rateIndex;
            parameters().swing = static_cast<float> (swing);
            parameters().hostGrid = c.grid;
            prepare (rate, 8192);

            hostFor (static_cast<juce::int64> (c.stepSamples * 20), 512, { { c.press, on (60) } });
            const auto starts = noteOnSamples();
            ASSERT_GE (starts.size(), 16u);

            const double late = swing * c.stepSamples * 0.5;
            const juce::int64 firstLine = c.grid ? 3 : 0;
            const double origin = c.grid ? 0.0 : static_cast<double> (c.press);

            for (size_t i = 0; i < starts.size(); ++i)
            {
                const auto line = firstLine + static_cast<juce::int64> (i);
                const double exact = origin + static_cast<double> (line) * c.stepSamples + ((line & 1) != 0 ? late : 0.0);
                // The free clock counts whole samples from fractional lengths.
                EXPECT_NEAR (static_cast<double> (starts[i]), std::ceil (exact - 1.0e-6), c.grid ? 0.0 : 1.0) << "step " << i;
            }

            // Every step keeps its gate length, cut only by the next step.
            for (const auto& event : sent)
                if (event.isNoteOff())
                    for (size_t i = 0; i + 1 < starts.size(); ++i)
                        if (event.sample > starts[i] && event.sample <= starts[i + 1])
                        {
                            const double gate = std::max (1.0, static_cast<double> (parameters().gate) * c.stepSamples);
                            EXPECT_NEAR (static_cast<double> (event.sample - starts[i]), std::min (gate, static_cast<double> (starts[i + 1] - starts[i])), 1.0);
                        }
        }
    }
}

TEST_F (HostGrid, OffOrWithoutAPlayingPositionTheClockIsTodays)
{
    // The same keys with the grid off, with no position, and with the
    // transport stopped must send the same MIDI as the plain free clock.
    const TimedMessages keys { { 777, on (60) }, { 30000, on (64) }, { 50000, off (64) }, { 90001, off (60) } };

    const auto play = [&] (bool grid, std::optional<double> position, bool isPlaying)
    {
        sent.clear();
        parameters().hostGrid = grid;
        prepare (rate, 8192);
        transport.bpm = 133.0;
        transport.playing = isPlaying;
        transport.quarterNotes = position;
        runUntil (120000, 512, keys);
        return sent;
    };

    const auto today = play (false, std::nullopt, true);
    ASSERT_FALSE (today.empty());
    EXPECT_EQ (play (false, 1.3, true), today) << "grid off, a position reported";
    EXPECT_EQ (play (true, std::nullopt, true), today) << "grid on, no position";
    EXPECT_EQ (play (true, 1.3, false), play (false, 1.3, false)) << "grid on, transport stopped";
}
