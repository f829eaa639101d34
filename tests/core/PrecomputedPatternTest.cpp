/*
 * Tests the pattern table that the engine publishes through patternSnapshot and fills a batch at a
 * time while audio blocks run. The fixture's blocksUntilComplete drives run until the snapshot
 * reports complete, so the tests prepare first and then count blocks. They check which parameter
 * changes bump the version, how stepCount follows steps and traversal, how many blocks a fill
 * takes, that an invalidated table reads as rests, and that the table and the copied live fields
 * agree with the processor's atomics.
 */
#include "support/BlockRunner.h"

// The pattern the editor draws: computed on the audio thread in small batches
// after a change, copied without a lock.
struct MathDisplay : BlockRunner
{
    // Runs blocks until the pattern is complete; returns how many it took.
    int blocksUntilComplete (int blockSize, int limit = 10000)
    {
        // The snapshot is checked before each run, so a pattern already complete returns 0 and the
        // result counts only blocks actually run. -1 means limit blocks passed without completing,
        // which the callers' ASSERT_GE turns into a failure.
        for (int blocks = 0; blocks < limit; ++blocks)
        {
            if (processor.getEngine().patternSnapshot().complete)
                return blocks;
            run (blockSize);
        }
        return -1;
    }
};

TEST_F (MathDisplay, OnlyInputsThatShapeThePatternInvalidateIt)
{
    prepare (48000.0, 512);
    ASSERT_GE (blocksUntilComplete (512), 0);
    const auto version = processor.getEngine().patternSnapshot().version;

    // Each entry is an id, a value and whether the version must change. Entries apply in order,
    // and each is compared with the version the previous one left.
    const std::tuple<const char*, float, bool> changes[] = {
        { "gate", 0.3f, false }, { "rate", 2.0f, false }, { "attack", 1.0f, false }, { "delayEnabled", 1.0f, false },
        { "chaosSeedX", 0.9f, true },   // a Chaos input changes the pattern even while Waves plays
        { "scale", 4.0f, true },
    };

    auto lastVersion = version;
    for (const auto& [id, value, invalidates] : changes)
    {
        setValue (id, value);
        run (512);
        const auto now = processor.getEngine().patternSnapshot().version;
        EXPECT_EQ (now != lastVersion, invalidates) << id;
        lastVersion = now;
    }
}

TEST_F (MathDisplay, StepCountIsTheCycleLength)
{
    // Tuples are steps, traversal and the expected stepCount. Traversal 0 gives steps unchanged;
    // traversal 2 gives 2 × steps − 2 in every case here, e.g. 16 → 30, 64 → 126, 4 → 6.
    const std::tuple<int, int, int> cases[] = { { 16, 0, 16 }, { 16, 2, 30 }, { 64, 2, 126 }, { 4, 2, 6 }, { 64, 0, 64 } };

    for (const auto& [steps, traversal, expected] : cases)
    {
        setValue ("steps", static_cast<float> (steps));
        setValue ("traversal", static_cast<float> (traversal));
        // prepare comes after both values are set, so each case starts its fill from the new
        // settings.
        prepare (48000.0, 512);
        ASSERT_GE (blocksUntilComplete (512), 0);
        EXPECT_EQ (processor.getEngine().patternSnapshot().stepCount, expected) << steps << " steps, traversal " << traversal;
    }
}

TEST_F (MathDisplay, FillsInBatchesPerSixtyFourSamples)
{
    // Block size 32: one entry every other block. Preparing computes the first batch.
    prepare (48000.0, 32);
    // Prepare yields batch 1, and the remaining 15 batches take two 32-sample blocks each, so 15 ×
    // 2 = 30 blocks.
    EXPECT_EQ (blocksUntilComplete (32), 30) << "16 steps take 16 batches";

    const auto& curve = processor.mathDisplay;
    // The curve advances one point per batch alongside the steps, so complete is reached with only
    // 16 of its 128 points written.
    EXPECT_EQ (curve.curveFillPosition, 16) << "while the 128 curve points need 128";
}

TEST_F (MathDisplay, AnInvalidatedPatternShowsRestsUntilRefilled)
{
    // A processor that has not played yet has nothing computed: all rests.
    for (const auto note : processor.getEngine().patternSnapshot().stepNotes)
        ASSERT_EQ (note, -1);

    prepare (48000.0, 512);
    ASSERT_GE (blocksUntilComplete (512), 0);
    const auto before = processor.getEngine().patternSnapshot();

    setValue ("waveFormula", 2.0f);
    processor.updateRuntimeParameters();
    // The invalidation is visible straight after this call, before any step has been refilled.
    processor.updateMathDisplayIfNeeded (1);  // invalidates; the countdown still runs

    const auto after = processor.getEngine().patternSnapshot();
    EXPECT_NE (after.version, before.version);
    EXPECT_FALSE (after.complete);
    EXPECT_EQ (after.formula, 2);
    // A rest entry is note -1, velocity 1.0 and x 0.0, for every step up to stepCount.
    for (int i = 0; i < after.stepCount; ++i)
    {
        EXPECT_EQ (after.stepNotes[static_cast<size_t> (i)], -1);
        EXPECT_EQ (after.stepVelocities[static_cast<size_t> (i)], 1.0f);
        EXPECT_EQ (after.stepX[static_cast<size_t> (i)], 0.0f);
    }
    EXPECT_EQ (after.curveValues, before.curveValues) << "the old curve stays until overwritten";
}

TEST_F (MathDisplay, TheTableMatchesWhatTheSequencerPlays)
{
    setValue ("mathFamily", 3.0f);   // Chaos
    setValue ("chaosFormula", 2.0f);
    setValue ("scale", 3.0f);
    setValue ("gateMode", 1.0f);     // "Positive": some rests
    prepare (48000.0, 512);
    ASSERT_GE (blocksUntilComplete (512), 0);

    const auto snapshot = processor.getEngine().patternSnapshot();
    EXPECT_EQ (snapshot.family, 3);
    EXPECT_EQ (snapshot.formula, 2);
    // The root is 60 before any key is played; CopiesTheLiveStep shows a played key re-keys it.
    EXPECT_EQ (snapshot.rootNote, 60);

    // A one-sample block with a note-on at sample 0 starts the sequencer on step 0. Each later
    // runFor (6000) must advance exactly one step for liveStep to equal the loop index.
    run (1, { { 0, on (60) } });
    for (int step = 0; step < snapshot.stepCount; ++step)
    {
        EXPECT_EQ (processor.liveStep.load (std::memory_order_relaxed), step);
        // Rests that gateMode "Positive" produces must show as -1 both in the table and in
        // liveNote.
        EXPECT_EQ (processor.liveNote.load (std::memory_order_relaxed), snapshot.stepNotes[static_cast<size_t> (step)]) << step;
        EXPECT_EQ (processor.liveX.load (std::memory_order_relaxed), snapshot.stepX[static_cast<size_t> (step)]) << step;
        runFor (6000);
    }
}

TEST_F (MathDisplay, CopiesTheLiveStepAndReportsAStoppedSequencer)
{
    prepare (48000.0, 512);
    run (512, { { 0, on (62) } });
    runFor (4096);

    auto snapshot = processor.getEngine().patternSnapshot();
    EXPECT_EQ (snapshot.liveStep, processor.liveStep.load (std::memory_order_relaxed));
    EXPECT_EQ (snapshot.liveNote, processor.liveNote.load (std::memory_order_relaxed));
    EXPECT_EQ (snapshot.playheadCurveIndex, processor.playheadCurveIndex.load (std::memory_order_relaxed));
    EXPECT_EQ (snapshot.rootNote, 62) << "a new root re-keys the pattern";
    EXPECT_DOUBLE_EQ (snapshot.stepLengthQuarterNotes, 0.25);
    EXPECT_FLOAT_EQ (snapshot.gateLength, 0.72f);

    // Releasing the only held key stops the sequencer: every live field returns to -1, while the
    // computed table stays complete.
    run (1, { { 0, off (62) } });
    snapshot = processor.getEngine().patternSnapshot();
    EXPECT_EQ (snapshot.liveNote, -1);
    EXPECT_EQ (snapshot.liveStep, -1);
    EXPECT_EQ (snapshot.playheadCurveIndex, -1);
    EXPECT_TRUE (snapshot.complete) << "the pattern stays available";
}
