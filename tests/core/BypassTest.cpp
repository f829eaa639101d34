#include "support/BlockRunner.h"

#include <gtest/gtest.h>

// Bypass as hosts drive it (the VST3 bypass parameter, LV2's lv2:enabled):
// blocks go to processBlockBypassed, and their MIDI never reaches the
// engine. Whatever was held when bypass began must not play on after it.

namespace
{
struct Bypass : BlockRunner
{
    float peakOfNext (int numSamples)
    {
        float peak = 0.0f;
        for (int done = 0; done < numSamples; done += 512)
        {
            run (512);
            peak = std::max (peak, lastBlock.getMagnitude (0, 512));
        }
        return peak;
    }
};
} // namespace

TEST_F (Bypass, AKeyReleasedWhileBypassedStopsThePattern)
{
    prepare();
    run (512, { { 0, on (60) } });
    runFor (48000);
    ASSERT_TRUE (processor.getEngine().sequencer().isRunning());

    runBypassed (512, { { 100, off (60) } });
    EXPECT_EQ (lastBlock.getMagnitude (0, 512), 0.0f) << "bypassed, the instrument is silent";

    const auto steps = processor.getEngine().sequencer().getStepsPlayed();
    const float peak = peakOfNext (4 * 48000);

    EXPECT_FALSE (processor.getEngine().sequencer().isRunning());
    EXPECT_EQ (processor.getEngine().sequencer().getStepsPlayed(), steps) << "no step after bypass";
    EXPECT_EQ (peak, 0.0f) << "nothing sounds that no key holds";
}

TEST_F (Bypass, HeldKeysAndPedalAreLetGoAndComeBackWithTheirNextPress)
{
    setValue ("mathEnabled", 0.0f);
    prepare();
    run (512, { { 0, pedal (true) }, { 1, on (64) } });
    run (512, { { 0, off (64) } });
    ASSERT_TRUE (processor.getEngine().keys().state (64).held) << "the pedal holds the key";

    runBypassed (512);
    runBypassed (512, { { 0, pedal (false) } });

    EXPECT_FALSE (processor.getEngine().keys().isPedalDown());
    EXPECT_FALSE (processor.getEngine().keys().isAnyHeld());
    EXPECT_EQ (peakOfNext (48000), 0.0f);

    // A key pressed after bypass plays as ever.
    run (512, { { 0, on (67) } });
    EXPECT_GT (lastBlock.getMagnitude (0, 512), 0.0f);
}
