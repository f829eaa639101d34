#include "support/EngineRunner.h"

#include <gtest/gtest.h>

#include <string>

// Where inside a block a MIDI event takes effect. Hosts place events at any
// sample of the block, and some place a note-off at exactly the block length
// (or beyond it, or before the start); none may be lost.

namespace
{
constexpr int blockLength = 512;

struct Placement
{
    std::string name;
    int position;        // as the host placed it
    int takesEffectAt;   // the sample of the block at which it acts
};

const Placement placements[] = {
    { "first sample", 0, 0 },
    { "second sample", 1, 1 },
    { "inside", 137, 137 },
    { "last sample", blockLength - 1, blockLength - 1 },
    { "exactly the block length", blockLength, blockLength - 1 },
    { "beyond the block", blockLength + 300, blockLength - 1 },
    { "far beyond the block", 1 << 30, blockLength - 1 },
    { "before the block", -20, 0 },
};

struct EventPlacement : ::testing::Test, EngineRunner
{
    void SetUp() override { prepare (48000.0, blockLength); }

    // How many of the block's samples a voice has sounded (or been releasing)
    // when the block ends.
    double samplesSince (double seconds) const { return seconds * rate; }

    const Voice* keyVoice (int note) const
    {
        for (const auto* voice : soundingVoices())
            if (! voice->fromSequencer && voice->note == note)
                return voice;
        return nullptr;
    }
};
} // namespace

TEST_F (EventPlacement, WithoutTheMathEngineKeysStartAndEndAtTheirSample)
{
    parameters().mathEnabled = false;

    for (const auto& p : placements)
    {
        SCOPED_TRACE (p.name);
        prepare (48000.0, blockLength);
        run (blockLength);

        run (blockLength, { { p.position, on (60) } });
        const auto* voice = keyVoice (60);
        ASSERT_NE (voice, nullptr) << "the note-on was lost";
        EXPECT_NEAR (samplesSince (voice->secondsSinceStart), blockLength - p.takesEffectAt, 1.0e-6);

        // Nothing sounds before the key's sample.
        for (int i = 0; i < p.takesEffectAt; ++i)
            ASSERT_EQ (lastBlock.getSample (0, i), 0.0f) << "sample " << i;

        run (blockLength);
        run (blockLength, { { p.position, off (60) } });
        EXPECT_FALSE (engine.keys().state (60).held) << "the note-off was lost";
        EXPECT_TRUE (voice->released);
        EXPECT_NEAR (samplesSince (voice->secondsSinceRelease), blockLength - p.takesEffectAt, 1.0e-6);
    }
}

TEST_F (EventPlacement, ANoteOffAnywhereInTheBufferStopsThePattern)
{
    for (const auto& p : placements)
    {
        SCOPED_TRACE (p.name);
        prepare (48000.0, blockLength);

        run (blockLength, { { 0, on (60) } });
        const auto* voice = sequencerVoice();
        ASSERT_NE (voice, nullptr);

        run (blockLength, { { p.position, off (60) } });
        EXPECT_FALSE (engine.sequencer().isRunning()) << "the note-off was lost";
        EXPECT_TRUE (voice->released);
        EXPECT_NEAR (samplesSince (voice->secondsSinceRelease), blockLength - p.takesEffectAt, 1.0e-6);
    }
}

TEST_F (EventPlacement, EventsBeyondTheBlockKeepTheirOrder)
{
    // A note-off and a new note-on both past the end: the new key must sound,
    // so they act in the order the host gave them.
    parameters().mathEnabled = false;
    run (blockLength);

    run (blockLength, { { 10, on (60) } });
    run (blockLength, { { blockLength, off (60) }, { blockLength + 5, on (64) }, { blockLength + 9, off (67) } });

    ASSERT_NE (keyVoice (60), nullptr);
    EXPECT_TRUE (keyVoice (60)->released);
    ASSERT_NE (keyVoice (64), nullptr);
    EXPECT_FALSE (keyVoice (64)->released);
    EXPECT_TRUE (engine.keys().state (64).held);
}

TEST_F (EventPlacement, ABlockWithoutSamplesStillTakesItsEvents)
{
    for (const bool mathEnabled : { true, false })
    {
        SCOPED_TRACE (mathEnabled ? "math engine on" : "math engine off");
        parameters().mathEnabled = mathEnabled;
        prepare (48000.0, blockLength);
        run (blockLength, { { 0, on (60) } });
        ASSERT_TRUE (engine.keys().state (60).held);

        run (0, { { 0, off (60) } });
        EXPECT_FALSE (engine.keys().state (60).held);
        EXPECT_FALSE (engine.sequencer().isRunning());
        for (const auto* voice : soundingVoices())
            EXPECT_TRUE (voice->released) << "note " << voice->note;
    }
}
