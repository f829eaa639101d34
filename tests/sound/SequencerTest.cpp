/*
 * Tests the step sequencer inside the engine by sending MIDI at chosen sample offsets through
 * EngineRunner's run and runFor, then reading the published pattern snapshot, the sequencer's
 * counters and the voice records. Each test starts from SetUp's 48 kHz preparation. Tests that
 * loop over cases call prepare at the top of each pass, so one pass leaves no keys or voices to
 * the next. The timing figures assume 120 bpm with no host tempo and a "1/16" rate, which gives
 * 6000 samples a step.
 */
#include "support/EngineRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>

// The step clock and the note events, driven block by block with MIDI at
// sample positions, as the host drives the engine.
struct Sequencer : ::testing::Test, EngineRunner
{
    // 48 kHz is the rate behind every sample count below, for example 6000 samples for a "1/16"
    // step at 120 bpm.
    void SetUp() override { prepare (48000.0, 512); }

    // Reads -1 while the pattern is stopped, as the release test shows.
    int liveStep() const { return engine.patternSnapshot().liveStep; }

    // The step playing is `step` of the pattern keyed to `root`: its note is
    // the one published and the one the sequencer's voice sounds, and under
    // the other key it would be another note (every step's gate is open by
    // default).
    void expectSoundingStep (int step, int root)
    {
        const auto expected = patternStep (step, root);
        ASSERT_TRUE (expected.gate);
        // Only roots 60 and 67 are compared; any other root is paired with 60.
        const int otherRoot = root == 60 ? 67 : 60;
        // This guards the test itself: if both roots gave the same note, a matching note would not
        // show which root is in use.
        ASSERT_NE (patternStep (step, otherRoot).note, expected.note) << "the roots give the same note";

        const auto snapshot = engine.patternSnapshot();
        EXPECT_EQ (snapshot.liveStep, step);
        EXPECT_EQ (snapshot.liveNote, expected.note);
        ASSERT_NE (sequencerVoice(), nullptr);
        EXPECT_EQ (sequencerVoice()->note, expected.note) << "step " << step << " keyed to " << root;
    }
};

TEST_F (Sequencer, StepsLastAStepLengthAndNotesTheGateLength)
{
    // 120 bpm (no tempo from the host), 48 kHz, "1/16": 6000 samples a step; gate 0.72: 4320.
    run (100);
    // The key comes at sample 0 of a one-sample block after 100 silent samples, so the clock must
    // start from the note-on's own sample and not from a block boundary.
    run (1, { { 0, on (60) } });
    EXPECT_EQ (engine.sequencer().getStepsPlayed(), 1u) << "the first step plays at the key's own sample";
    EXPECT_EQ (liveStep(), 0);
    ASSERT_NE (sequencerVoice(), nullptr);
    const auto* voice = sequencerVoice();

    // 0.72 × 6000 = 4320 samples; the stored single-precision 0.72 is a hair
    // above it, so the release begins on the 4321st sample of the step.
    const auto gateSamples = static_cast<int> (std::ceil (static_cast<double> (parameters().gate) * 6000.0));
    ASSERT_EQ (gateSamples, 4321);
    // Renders to one sample short of the gate's end, so the voice must still be held; the next
    // single sample crosses it.
    runFor (gateSamples - 1, 1000);
    EXPECT_FALSE (voice->released);
    run (1);
    EXPECT_TRUE (voice->released);

    // After 1 + 4320 + 1 + 1678 = 6000 samples (indices 0 to 5999), step 0 is still the only step;
    // the next sample, index 6000, begins step 1.
    runFor (6000 - gateSamples - 1, 1000);
    EXPECT_EQ (engine.sequencer().getStepsPlayed(), 1u);
    run (1);
    EXPECT_EQ (engine.sequencer().getStepsPlayed(), 2u);
    EXPECT_EQ (liveStep(), 1);
}

TEST_F (Sequencer, FirstStepStartsAtTheKeysSamplePosition)
{
    // The note-on comes at sample 37 of a 64-sample block, so the voice has run 27 samples (27 /
    // 48000 s), which shows it started at the key's offset.
    run (64, { { 37, on (64) } });

    ASSERT_NE (sequencerVoice(), nullptr);
    EXPECT_NEAR (sequencerVoice()->secondsSinceStart, (64 - 37) / 48000.0, 1.0e-9);
    EXPECT_EQ (engine.sequencer().getRoot(), 64);
}

TEST_F (Sequencer, ReleasingTheKeyStopsThePatternAndItsNoteAtOnce)
{
    run (512, { { 0, on (60) } });
    const auto* voice = sequencerVoice();
    ASSERT_NE (voice, nullptr);

    // The note-off comes mid-block, and everything stops at once: the voice is released and all
    // three snapshot fields read -1.
    run (512, { { 10, off (60) } });

    EXPECT_FALSE (engine.sequencer().isRunning());
    EXPECT_TRUE (voice->released);
    const auto snapshot = engine.patternSnapshot();
    EXPECT_EQ (snapshot.liveStep, -1);
    EXPECT_EQ (snapshot.liveNote, -1);
    EXPECT_EQ (snapshot.playheadCurveIndex, -1);
}

TEST_F (Sequencer, ASecondKeyTransposesFromTheNextStepOrRestarts)
{
    // expectedStepAfterSecondKey is read only in the branch without reset.
    struct Case { bool resetOnNote; int expectedStepAfterSecondKey; };

    for (const auto& c : { Case { false, 2 }, Case { true, 0 } })
    {
        prepare();
        parameters().resetOnNote = c.resetOnNote;
        run (1, { { 0, on (60) } });
        // 1 + 9000 samples puts the clock at sample 9001, inside step 1 (samples 6000 to 11999).
        runFor (9000);  // halfway through step 1
        ASSERT_EQ (liveStep(), 1);

        run (1, { { 0, on (67) } });
        if (c.resetOnNote)
        {
            EXPECT_EQ (liveStep(), 0) << "restarted at the second key's sample";
            EXPECT_EQ (engine.sequencer().getRoot(), 67);
            expectSoundingStep (0, 67);
        }
        else
        {
            EXPECT_EQ (liveStep(), 1) << "the counter keeps running";
            expectSoundingStep (1, 60);
            // This takes the total to 12002 samples, past sample 12000, where step 2 begins under
            // the new root 67.
            runFor (3000);
            EXPECT_EQ (liveStep(), c.expectedStepAfterSecondKey);
            EXPECT_EQ (engine.sequencer().getRoot(), 67) << "the newest key is the root from the next step";
            expectSoundingStep (c.expectedStepAfterSecondKey, 67);
        }
    }
}

TEST_F (Sequencer, ReleasingTheNewestKeyMakesTheOlderOneTheRootAgain)
{
    run (1, { { 0, on (60) } });
    // Both keys land within the first two samples, and 72, the newest, becomes the root from step
    // 1.
    run (1, { { 0, on (72) } });
    runFor (6000);
    EXPECT_EQ (engine.sequencer().getRoot(), 72);

    expectSoundingStep (1, 72);

    // The pattern keeps running because 60 is still held. The root falls back to 60 from step 2,
    // which begins at sample 12000.
    run (1, { { 0, off (72) } });
    EXPECT_TRUE (engine.sequencer().isRunning());
    runFor (6000);
    EXPECT_EQ (engine.sequencer().getRoot(), 60);
    expectSoundingStep (2, 60);
}

TEST_F (Sequencer, TheSustainPedalKeepsThePatternUntilItIsLifted)
{
    run (1, { { 0, on (60) } });
    run (1, { { 0, pedal (true) } });
    // The note-off comes after the pedal is down, so the key stays held as sustainedByPedal; the
    // 13000 samples that follow cross two step boundaries.
    run (1, { { 0, off (60) } });
    runFor (13000);
    EXPECT_TRUE (engine.sequencer().isRunning());
    EXPECT_TRUE (engine.keys().state (60).sustainedByPedal);

    // Lifting the pedal ends the pattern within that one sample.
    run (1, { { 0, pedal (false) } });
    EXPECT_FALSE (engine.sequencer().isRunning());
    EXPECT_FALSE (engine.keys().state (60).held);
}

TEST_F (Sequencer, StackedNoteOnsNeedAsManyNoteOffs)
{
    run (1, { { 0, on (60) } });
    // The two note-ons stack on key 60, so the first note-off leaves the key held.
    run (1, { { 0, on (60) } });
    run (1, { { 0, off (60) } });
    EXPECT_TRUE (engine.keys().state (60).held);
    EXPECT_TRUE (engine.sequencer().isRunning());

    run (1, { { 0, off (60) } });
    EXPECT_FALSE (engine.keys().state (60).held);
    EXPECT_FALSE (engine.sequencer().isRunning());
}

TEST_F (Sequencer, FollowsTheHostTempoWithinItsLimits)
{
    // Samples per "1/16" step at 48 kHz. A tempo that is not a number is
    // taken as the slowest, never as a step on every sample.
    const std::pair<std::optional<double>, int> tempos[] = {
        { std::nullopt, 6000 }, { 120.0, 6000 }, { 90.0, 8000 }, { 10.0, 36000 }, { 1000.0, 1800 },
        { std::numeric_limits<double>::quiet_NaN(), 36000 }, { std::numeric_limits<double>::infinity(), 1800 },
        { -std::numeric_limits<double>::infinity(), 36000 },
    };

    for (const auto& [bpm, samplesPerStep] : tempos)
    {
        prepare();
        transport.bpm = bpm;
        run (1, { { 0, on (60) } });
        // 1 + (n - 2) + 1 = n samples cover indices 0 to n - 1 with only step 0 played; the next
        // sample, index n, must start step 1.
        runFor (samplesPerStep - 2, 4096);
        run (1);
        EXPECT_EQ (engine.sequencer().getStepsPlayed(), 1u) << samplesPerStep;
        run (1);
        EXPECT_EQ (engine.sequencer().getStepsPlayed(), 2u) << samplesPerStep;
    }
}

TEST_F (Sequencer, HostPlaybackStartRestartsThePattern)
{
    run (1, { { 0, on (60) } });
    // 13001 samples put the clock in step 2 (samples 12000 to 17999).
    runFor (13000);
    ASSERT_EQ (liveStep(), 2);

    // Only the change to playing restarts the pattern; the restart must take effect within the
    // next sample.
    transport.playing = true;
    run (1);
    EXPECT_EQ (liveStep(), 0) << "host start restarts at step 0";

    // 7000 samples after the restart puts the clock in step 1.
    runFor (7000);
    transport.playing = false;
    run (1);
    EXPECT_EQ (liveStep(), 1) << "host stop changes nothing";
}

TEST_F (Sequencer, PingPongRunsTwoNMinusTwoPositions)
{
    // 16 steps played forward and back give 2 × 16 - 2 = 30 positions, because each end is visited
    // once.
    parameters().traversal = 2;  // "Ping Pong", 16 steps
    run (1, { { 0, on (60) } });

    std::vector<int> counters, playheads;
    // One snapshot is taken per step, each one sample after the step begins, so counters[k] is
    // position k.
    for (int step = 0; step < 31; ++step)
    {
        const auto snapshot = engine.patternSnapshot();
        counters.push_back (snapshot.liveStep);
        playheads.push_back (snapshot.playheadCurveIndex);
        runFor (6000);
    }

    for (int step = 0; step < 30; ++step)
        EXPECT_EQ (counters[static_cast<size_t> (step)], step);
    EXPECT_EQ (counters[30], 0) << "then it repeats";
    EXPECT_EQ (playheads.front(), 0);
    EXPECT_EQ (playheads[29], 127);
    EXPECT_EQ (playheads[1], 4) << "1 / 29 of the curve";  // 127 / 29 = 4.38
}

TEST_F (Sequencer, AllNotesOffSilencesVoicesButNotTheEchoes)
{
    parameters().delayEnabled = true;  // "1/8" at 120 bpm: echoes after 12000 samples

    // Both controller 120 and controller 123 are tried. The second pass has no prepare, so it
    // starts with the echoes left by the first.
    for (const int controller : { 120, 123 })
    {
        run (4096, { { 0, on (60) }, { 0, on (64) } });
        ASSERT_GT (activeVoices(), 0);

        run (1, { { 0, juce::MidiMessage::controllerEvent (1, controller, 0) } });
        EXPECT_EQ (activeVoices(), 0) << controller;
        EXPECT_FALSE (engine.sequencer().isRunning());
        EXPECT_FALSE (engine.delay().isKnownClear()) << "the delay keeps its tail";

        float echo = 0.0f;
        // 24 blocks of 512 samples make 12288 samples, past the 12000-sample echo time, so the
        // first echo of the silenced notes falls inside this loop.
        for (int block = 0; block < 24; ++block)
        {
            run (512);
            echo = std::max (echo, lastBlock.getMagnitude (0, 0, 512));
        }
        EXPECT_GT (echo, 0.001f) << "echoes continue after controller " << controller;
    }
}

TEST_F (Sequencer, WithoutTheMathEngineKeysPlayVoicesDirectly)
{
    parameters().mathEnabled = false;
    // One empty block lets the disabled setting take hold before any key arrives.
    run (1);

    run (1, { { 0, on (60) } });
    // With the math engine off, the same key pressed twice starts a second voice instead of
    // stacking silently.
    run (1, { { 0, on (60) } });
    EXPECT_EQ (activeVoices(), 2) << "a repeated note starts another voice";
    EXPECT_FALSE (engine.sequencer().isRunning());

    run (1, { { 0, off (60) } });
    for (const auto* voice : soundingVoices())
        EXPECT_FALSE (voice->released) << "the first note-off releases nothing";

    run (1, { { 0, off (60) } });
    for (const auto* voice : soundingVoices())
        EXPECT_TRUE (voice->released) << "the second releases both";
}

TEST_F (Sequencer, SwitchingTheMathEngineHandsHeldKeysOver)
{
    // Velocities 127 and 64 become 1.0 and 64 / 127 on the key voices created at the handover.
    run (1, { { 0, on (60, 127) }, { 0, on (67, 64) } });
    ASSERT_TRUE (engine.sequencer().isRunning());

    parameters().mathEnabled = false;
    run (1);
    EXPECT_FALSE (engine.sequencer().isRunning());

    std::map<int, float> keyVoices;
    for (const auto* voice : soundingVoices())
        if (! voice->fromSequencer)
            keyVoices[voice->note] = voice->velocity;

    ASSERT_EQ (keyVoices.size(), 2u);
    EXPECT_FLOAT_EQ (keyVoices[60], 1.0f);
    EXPECT_FLOAT_EQ (keyVoices[67], 64.0f / 127.0f);

    // Switching back on restarts the pattern from the keys still held and releases their own
    // voices.
    parameters().mathEnabled = true;
    run (1);
    EXPECT_TRUE (engine.sequencer().isRunning());
    for (const auto* voice : soundingVoices())
        if (! voice->fromSequencer)
        {
            EXPECT_TRUE (voice->released) << "the keys' own voices fade out";
        }
}

TEST_F (Sequencer, ThePitchWheelRetunesSoundingVoicesAtOnce)
{
    run (64, { { 0, on (69) } });
    const auto* voice = sequencerVoice();
    ASSERT_NE (voice, nullptr);
    const double before = voice->increment1;

    // 16383 is the top of the wheel, 8191 above the centre of 8192, so the bend is 2 × 8191 / 8192
    // semitones.
    run (1, { { 0, juce::MidiMessage::pitchWheel (1, 16383) } });
    const float bend = engine.voices().getPitchBend();
    EXPECT_NEAR (bend, 2.0f * 8191.0f / 8192.0f, 1.0e-6f);
    // The phase increment must be multiplied by 2^(bend / 12) on the same sample, without waiting
    // for a new note.
    EXPECT_NEAR (voice->increment1 / before, std::pow (2.0, bend / 12.0), 1.0e-9);
}

TEST_F (Sequencer, PreparingAgainSilencesEverythingAndForgetsKeys)
{
    run (2048, { { 0, on (60) }, { 0, on (64) } });
    ASSERT_GT (activeVoices(), 0);

    // A new rate and block size must drop voices, held keys and the running pattern.
    prepare (96000.0, 256);
    EXPECT_EQ (activeVoices(), 0);
    EXPECT_FALSE (engine.keys().state (60).held);
    EXPECT_FALSE (engine.sequencer().isRunning());

    run (256, { { 0, on (62) } });
    EXPECT_TRUE (engine.sequencer().isRunning()) << "plays normally with the next note-on";
    EXPECT_GT (activeVoices(), 0);
}

TEST_F (Sequencer, TheVelocityOfAStepScalesTheKeysVelocity)
{
    // In "Height" mode at full depth, the voice's velocity is the step's velocity times the key's
    // 64 / 127.
    parameters().velocityMode = 2;  // "Height"
    parameters().velocityDepth = 1.0f;
    run (1, { { 0, on (60, 64) } });

    const auto step = patternStep (0, 60);
    ASSERT_NE (sequencerVoice(), nullptr);
    EXPECT_FLOAT_EQ (sequencerVoice()->velocity, step.velocity * (64.0f / 127.0f));
    EXPECT_EQ (sequencerVoice()->note, step.note);
}
