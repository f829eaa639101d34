/*
 * Tests the pattern snapshot that the engine publishes for the editor. A fixture owns a
 * SynthEngine, writes its parameter record directly, and drives it block by block through
 * prepare() and process(). It then reads patternSnapshot() for the version, completeness, step
 * table, curve and live-step fields. The engine must be prepared before blocks fill the table:
 * blocksUntilComplete() runs blocks until the snapshot reports complete. One test drives a
 * PatternPublisher on its own through prepare() and then update() once per block.
 */
#include "engine/PatternPublisher.h"
#include "engine/SynthEngine.h"
#include "pattern/MathEngine.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>
#include <utility>

// The pattern the editor draws: computed on the audio thread in small batches
// after a change, copied without a lock. Driven through the engine, whose
// parameter record the tests write as the processor would before a block.
struct PatternPublication : ::testing::Test
{
    SynthEngine engine { SynthEngine::Output::sound };
    // Binds to the engine's own record, so a write here is seen by the next process() call. It
    // relies on engine being declared first, since members are initialised in declaration order.
    RuntimeParameters& parameters = engine.parameters();

    void prepare (double sampleRate, int blockSize) { engine.prepare (sampleRate, blockSize); }

    void run (int numSamples, std::initializer_list<std::pair<int, juce::MidiMessage>> events = {})
    {
        juce::MidiBuffer midi;
        for (const auto& [offset, message] : events)
            midi.addEvent (message, offset);

        juce::AudioBuffer<float> buffer (2, numSamples);
        // The empty braces pass a default transport to every block.
        engine.process (buffer, midi, {});
    }

    void runFor (int numSamples, int blockSize = 512)
    {
        // The last block takes the remainder. For example, 6000 samples at 512 give eleven blocks
        // of 512 and one of 368.
        for (; numSamples > 0; numSamples -= blockSize)
            run (std::min (numSamples, blockSize));
    }

    static juce::MidiMessage on (int note) { return juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)); }
    static juce::MidiMessage off (int note) { return juce::MidiMessage::noteOff (1, note); }

    // Runs blocks until the pattern is complete; returns how many it took.
    int blocksUntilComplete (int blockSize, int limit = 10000)
    {
        // Returns 0 if preparing already left the pattern complete. Returns -1 after limit blocks,
        // which the callers' ASSERT_GE turns into a failure.
        for (int blocks = 0; blocks < limit; ++blocks)
        {
            if (engine.patternSnapshot().complete)
                return blocks;
            run (blockSize);
        }
        return -1;
    }
};

TEST_F (PatternPublication, OnlyInputsThatShapeThePatternInvalidateIt)
{
    prepare (48000.0, 512);
    ASSERT_GE (blocksUntilComplete (512), 0);
    const auto version = engine.patternSnapshot().version;

    using Change = void (*) (RuntimeParameters&);
    // Each change stays in place for the ones after it. The expected flag says whether that change
    // alone must bump the version.
    const std::tuple<const char*, Change, bool> changes[] = {
        { "gate", [] (RuntimeParameters& r) { r.gate = 0.3f; }, false },
        { "rate", [] (RuntimeParameters& r) { r.rate = 2; }, false },
        { "attack", [] (RuntimeParameters& r) { r.attack = 1.0f; }, false },
        { "delayEnabled", [] (RuntimeParameters& r) { r.delayEnabled = true; }, false },
        { "chaosSeedX", [] (RuntimeParameters& r) { r.chaosSeedX = 0.9f; }, true },   // a Chaos input changes the pattern even while Waves plays
        { "scale", [] (RuntimeParameters& r) { r.scale = 4; }, true },
    };

    auto lastVersion = version;
    for (const auto& [id, change, invalidates] : changes)
    {
        change (parameters);
        run (512);
        const auto now = engine.patternSnapshot().version;
        // Compares against the version after the previous change, not the first one, so each row
        // is judged on its own.
        EXPECT_EQ (now != lastVersion, invalidates) << id;
        lastVersion = now;
    }
}

TEST_F (PatternPublication, StepCountIsTheCycleLength)
{
    // The rows are steps, traversal and expected count. Traversal 0 keeps the step count, while
    // traversal 2 gives 2 × steps − 2: 16 gives 30, 64 gives 126 and 4 gives 6.
    const std::tuple<int, int, int> cases[] = { { 16, 0, 16 }, { 16, 2, 30 }, { 64, 2, 126 }, { 4, 2, 6 }, { 64, 0, 64 } };

    for (const auto& [steps, traversal, expected] : cases)
    {
        parameters.steps = steps;
        parameters.traversal = traversal;
        // Prepared anew for each row, after the parameters are set, before waiting for the table
        // to complete.
        prepare (48000.0, 512);
        ASSERT_GE (blocksUntilComplete (512), 0);
        EXPECT_EQ (engine.patternSnapshot().stepCount, expected) << steps << " steps, traversal " << traversal;
    }
}

TEST (PatternPublisher, FillsInBatchesPerSixtyFourSamples)
{
    // Block size 32: one entry every other block. Preparing computes the first batch.
    RuntimeParameters parameters;
    PatternPublisher publisher (parameters);
    publisher.prepare (60, 32);

    int blocks = 0;
    for (; blocks < 1000 && ! publisher.snapshot().complete; ++blocks)
        publisher.update (60, 32);

    // Preparing already did the first of 16 batches, so the other 15 take two 32-sample blocks
    // each.
    EXPECT_EQ (blocks, 30) << "16 steps take 16 batches";
    // Complete refers to the steps alone; the curve still has 112 points to go.
    EXPECT_EQ (publisher.getCurveProgress(), 16) << "while the 128 curve points need 128";
}

TEST_F (PatternPublication, AnInvalidatedPatternShowsRestsUntilRefilled)
{
    // A processor that has not played yet has nothing computed: all rests.
    for (const auto note : engine.patternSnapshot().stepNotes)
        ASSERT_EQ (note, -1);

    prepare (48000.0, 512);
    ASSERT_GE (blocksUntilComplete (512), 0);
    const auto before = engine.patternSnapshot();

    parameters.waveFormula = 2;
    // A single sample is enough to see the invalidation. The refill has not yet written any entry.
    run (1);  // invalidates; the countdown still runs

    const auto after = engine.patternSnapshot();
    EXPECT_NE (after.version, before.version);
    EXPECT_FALSE (after.complete);
    EXPECT_EQ (after.formula, 2);
    for (int i = 0; i < after.stepCount; ++i)
    {
        EXPECT_EQ (after.stepNotes[static_cast<size_t> (i)], -1);
        // Rest entries carry velocity 1 and x 0, not the old values.
        EXPECT_EQ (after.stepVelocities[static_cast<size_t> (i)], 1.0f);
        EXPECT_EQ (after.stepX[static_cast<size_t> (i)], 0.0f);
    }
    EXPECT_EQ (after.curveValues, before.curveValues) << "the old curve stays until overwritten";
}

TEST_F (PatternPublication, TheTableMatchesWhatTheSequencerPlays)
{
    parameters.mathFamily = 3;   // Chaos
    parameters.chaosFormula = 2;
    parameters.scale = 3;
    parameters.gateMode = 1;     // "Positive": some rests
    prepare (48000.0, 512);
    // The table is copied once it is complete, before any key is held. The live fields are then
    // checked against this copy.
    ASSERT_GE (blocksUntilComplete (512), 0);

    const auto snapshot = engine.patternSnapshot();
    EXPECT_EQ (snapshot.family, 3);
    EXPECT_EQ (snapshot.formula, 2);
    EXPECT_EQ (snapshot.rootNote, 60);

    // The one-sample block starts step 0. Each runFor (6000) below then moves the sequencer on by
    // one 6000-sample step.
    run (1, { { 0, on (60) } });
    for (int step = 0; step < snapshot.stepCount; ++step)
    {
        const auto live = engine.patternSnapshot();
        EXPECT_EQ (live.liveStep, step);
        EXPECT_EQ (live.liveNote, snapshot.stepNotes[static_cast<size_t> (step)]) << step;
        EXPECT_EQ (live.liveX, snapshot.stepX[static_cast<size_t> (step)]) << step;
        runFor (6000);
    }
}

TEST_F (PatternPublication, CopiesTheLiveStepAndReportsAStoppedSequencer)
{
    prepare (48000.0, 512);
    run (512, { { 0, on (62) } });
    runFor (4096);

    // 4608 samples of 6000-sample steps: the first step is playing.
    auto snapshot = engine.patternSnapshot();
    const int step = engine.sequencer().getStep();
    ASSERT_EQ (step, 0);
    EXPECT_EQ (snapshot.liveStep, step);
    // A fresh MathEngine on the same parameters gives the expected note for root 62, independently
    // of the published table.
    EXPECT_EQ (snapshot.liveNote, MathEngine (parameters).evaluatePatternStep (step, 62).note);
    EXPECT_EQ (snapshot.playheadCurveIndex, 0);
    EXPECT_EQ (snapshot.rootNote, 62) << "a new root re-keys the pattern";
    EXPECT_DOUBLE_EQ (snapshot.stepLengthQuarterNotes, 0.25);
    EXPECT_FLOAT_EQ (snapshot.gateLength, 0.72f);

    // Releasing the only held key stops the sequencer. The live fields go to -1, but the table
    // remains.
    run (1, { { 0, off (62) } });
    snapshot = engine.patternSnapshot();
    EXPECT_EQ (snapshot.liveNote, -1);
    EXPECT_EQ (snapshot.liveStep, -1);
    EXPECT_EQ (snapshot.playheadCurveIndex, -1);
    EXPECT_TRUE (snapshot.complete) << "the pattern stays available";
}
