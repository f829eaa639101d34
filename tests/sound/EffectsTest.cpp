#include "parameters/RuntimeParameters.h"
#include "sound/OutputStage.h"
#include "sound/StereoDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

// The delay, reverb and output stages, driven directly with hand-built buffers
// at 48 kHz and 512-sample blocks. The delay line is ceil (4 × 48000) + 512 + 4
// = 192516 samples long, so the longest delay is 192516 − 3 = 192513 samples.
// Expected values are worked out from the signal flow, not measured.

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int longestDelay = 192513;

using Signal = std::vector<float>;

Signal silence (int length) { return Signal ((size_t) length, 0.0f); }

Signal impulse (int length)
{
    auto s = silence (length);
    s[0] = 1.0f;
    return s;
}

// The stages after the voice mix over parameters of their own, prepared from
// the parameters' defaults as the engine prepares them.
struct Effects
{
    RuntimeParameters runtime;
    StereoDelay delay { runtime };
    OutputStage output { runtime };

    Effects()
    {
        delay.prepare (rate, blockSize);
        output.prepare (rate);
    }

    // What the engine does before every block.
    void followSwitches() noexcept
    {
        delay.followSwitch();
        output.followSwitch();
    }
};

// Runs two channels through the delay in host-sized blocks.
std::pair<Signal, Signal> runDelay (StereoDelay& delay, Signal left, Signal right, double bpm = 120.0)
{
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (size_t start = 0; start < left.size(); start += blockSize)
    {
        const auto count = std::min<size_t> (blockSize, left.size() - start);
        buffer.setSize (2, (int) count, false, false, true);
        std::copy_n (left.begin() + (long) start, count, buffer.getWritePointer (0));
        std::copy_n (right.begin() + (long) start, count, buffer.getWritePointer (1));

        delay.process (buffer, bpm);

        std::copy_n (buffer.getReadPointer (0), count, left.begin() + (long) start);
        std::copy_n (buffer.getReadPointer (1), count, right.begin() + (long) start);
    }

    return { std::move (left), std::move (right) };
}

// The voice mix: the same signal in both channels. Returns the left output.
Signal runDelayOnMix (StereoDelay& delay, const Signal& mix, double bpm = 120.0)
{
    return runDelay (delay, mix, mix, bpm).first;
}

// Lets a glide of the delay time (35 ms = 1680 samples) finish on silence, so
// the line stays empty.
void settleDelay (StereoDelay& delay, double bpm = 120.0)
{
    runDelayOnMix (delay, silence (4 * blockSize), bpm);
}

void enableEchoes (RuntimeParameters& runtime, float feedback, float mix = 1.0f)
{
    runtime.delayEnabled = true;
    runtime.delayFeedback = feedback;
    runtime.delayMix = mix;
}

// Index of the loudest sample after the first one (which holds only the dry
// part of the impulse).
int loudestAfterFirst (const Signal& s)
{
    const auto it = std::max_element (s.begin() + 1, s.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });
    return (int) (it - s.begin());
}

// A buffer holding one value in every sample of every channel.
juce::AudioBuffer<float> constantBuffer (int channels, int length, float value)
{
    juce::AudioBuffer<float> buffer (channels, length);

    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, length);

    return buffer;
}

// The loudest sample of 16 silent blocks through a reverb that is on: what
// its memory still held.
float reverbTail (OutputStage& output)
{
    float tail = 0.0f;

    for (int block = 0; block < 16; ++block)
    {
        auto quiet = constantBuffer (2, blockSize, 0.0f);
        output.processReverb (quiet);
        tail = std::max (tail, quiet.getMagnitude (0, blockSize));
    }

    return tail;
}

struct EffectsFixture : ::testing::Test, Effects
{
};

using DelayTime = EffectsFixture;
using DelayStage = EffectsFixture;
using EffectsSwitching = EffectsFixture;
using ReverbStage = EffectsFixture;
using OutputGain = EffectsFixture;
} // namespace

//==============================================================================
TEST_F (DelayTime, SynchronisedLengthsFollowTheTempoAndDivision)
{
    struct Case
    {
        double bpm;
        int division;
        int expectedSamples;
    };

    constexpr double noTempo = std::numeric_limits<double>::quiet_NaN();

    // samples = 60 / bpm × quarter notes × 48000, tempo held within 20 ... 400
    const Case cases[] = {
        { 120.0, 2, 12000 },           // 1/8: 0.25 s
        { 120.0, 6, 16000 },           // 1/4 T: 1/3 s
        { 120.0, 0, 48000 },           // 1/2: 1 s
        { 120.0, 1, 24000 },           // 1/4: 0.5 s
        { 120.0, 3, 6000 },            // 1/16: 0.125 s
        { 120.0, 4, 36000 },           // 1/4 D: 0.75 s
        { 120.0, 5, 18000 },           // 1/8 D: 0.375 s
        { 120.0, 7, 8000 },            // 1/8 T: 1/6 s
        { 90.0, 2, 16000 },            // 2/3 s per quarter × 0.5
        { 400.0, 0, 14400 },           // 0.15 s per quarter × 2
        { 1000.0, 0, 14400 },          // above 400 is treated as 400
        { 20.0, 3, 36000 },            // 3 s per quarter × 0.25
        { 10.0, 3, 36000 },            // below 20: still 3 s per quarter
        { noTempo, 3, 36000 },         // not a number: the slow end
        { 120.0, 9, 8000 },            // past the table: the last item, 1/8 T
        { 120.0, -2, 48000 },          // below it: the first item, 1/2
        { 20.0, 0, longestDelay },     // 6 s does not fit into the 4 s line
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.bpm << " bpm, division " << c.division);

        Effects effects;
        enableEchoes (effects.runtime, 0.0f);
        effects.runtime.delaySync = true;
        effects.runtime.delayDivision = c.division;

        const int expected = c.expectedSamples;
        settleDelay (effects.delay, c.bpm);
        const auto out = runDelayOnMix (effects.delay, impulse (expected + 64), c.bpm);

        EXPECT_EQ (loudestAfterFirst (out), expected);
        EXPECT_NEAR (out[(size_t) expected], 1.0f, 1.0e-6f);

        float elsewhere = 0.0f;
        for (size_t i = 1; i < out.size(); ++i)
            if ((int) i != expected)
                elsewhere += std::abs (out[i]);

        EXPECT_LT (elsewhere, 1.0e-6f);
    }
}

TEST_F (DelayTime, FreeTimeIsSecondsAtTheHostRateWithinOneSampleAndTheLine)
{
    const std::pair<float, int> cases[] = {
        { 0.375f, 18000 },
        { 0.5f, 24000 },
        { 0.0f, 1 },              // never shorter than one sample
        { -2.0f, 1 },
        { 10.0f, longestDelay },  // never longer than the line allows
    };

    for (const auto& [seconds, expected] : cases)
    {
        SCOPED_TRACE (seconds);

        Effects effects;
        enableEchoes (effects.runtime, 0.0f);
        effects.runtime.delaySync = false;
        effects.runtime.delayTime = seconds;

        settleDelay (effects.delay);
        const auto out = runDelayOnMix (effects.delay, impulse (expected + 64));

        EXPECT_EQ (loudestAfterFirst (out), expected);
        EXPECT_NEAR (out[(size_t) expected], 1.0f, 1.0e-6f);
    }
}

TEST_F (DelayTime, FractionalDelaysInterpolateLinearlyBetweenNeighbours)
{
    // 0.1 ms is 4.8 samples: the impulse is shared 0.2 / 0.8 between samples 4 and 5.
    runtime.delayEnabled = true;
    runtime.delaySync = false;
    runtime.delayTime = 0.0001f;
    runtime.delayFeedback = 0.0f;
    runtime.delayMix = 1.0f;

    settleDelay (delay);
    const auto out = runDelayOnMix (delay, impulse (16));

    EXPECT_NEAR (out[3], 0.0f, 1.0e-6f);
    EXPECT_NEAR (out[4], 0.2f, 1.0e-5f);
    EXPECT_NEAR (out[5], 0.8f, 1.0e-5f);
    EXPECT_NEAR (out[6], 0.0f, 1.0e-6f);
}

TEST_F (DelayTime, ATimeChangeGlidesOver35MillisecondsInsteadOfJumping)
{
    // Feeding the line a ramp whose value is its own sample index / 65536 turns
    // each output sample into a reading of the delay: d = n − 65536 × out[n].
    runtime.delayEnabled = true;
    runtime.delaySync = false;
    runtime.delayTime = 0.375f;  // what prepare already started from: no glide yet
    runtime.delayFeedback = 0.0f;
    runtime.delayMix = 1.0f;

    constexpr int before = 100 * blockSize;  // 51200 samples: enough history for 1 s of delay
    constexpr int after = 8 * blockSize;

    Signal ramp (before + after);
    for (size_t n = 0; n < ramp.size(); ++n)
        ramp[n] = (float) n / 65536.0f;

    const Signal first (ramp.begin(), ramp.begin() + before);
    const Signal second (ramp.begin() + before, ramp.end());

    // The line starts empty, so only readings of at least 18000 samples in are
    // meaningful; the last block of the first part is one.
    const auto out1 = runDelayOnMix (delay, first);
    for (int n = before - blockSize; n < before; ++n)
        ASSERT_NEAR ((double) n - 65536.0 * out1[(size_t) n], 18000.0, 0.02) << n;

    // 1 s with the old line content of 0.375 s behind it; 1680 samples to get there.
    runtime.delayTime = 1.0f;
    const auto out2 = runDelayOnMix (delay, second);

    const auto delayAt = [&] (int j) { return (double) (before + j) - 65536.0 * out2[(size_t) j]; };
    const double step = 30000.0 / 1680.0;

    // The glide adds a float step 1680 times; rounding each sum by up to half a
    // unit in the last place (1/1024 below 32768, 1/512 above) lets the path
    // drift by at most about 2.5 samples before it lands on the target exactly.
    EXPECT_NEAR (delayAt (0), 18000.0 + step, 0.01);         // one step in, nowhere near 48000
    EXPECT_NEAR (delayAt (839), 18000.0 + 840 * step, 2.5);  // halfway: 33000
    EXPECT_NEAR (delayAt (1678), 48000.0 - step, 2.5);       // the last step before the target
    EXPECT_LT (delayAt (1678), 47990.0);

    for (int j = 1; j < 1679; ++j)
        ASSERT_NEAR (delayAt (j) - delayAt (j - 1), step, 0.5) << j;

    for (int j = 1679; j < after; ++j)
        ASSERT_NEAR (delayAt (j), 48000.0, 0.02) << j;
}

//==============================================================================
TEST_F (DelayStage, MixBalancesDryAndWetAtEqualPower)
{
    struct Case
    {
        float mix, dry, wet;
    };

    // dry = cos (mix × π/2), wet = sin (mix × π/2)
    const Case cases[] = {
        { 0.0f, 1.0f, 0.0f },
        { 0.24f, 0.9297765f, 0.3681246f },
        { 0.5f, 0.7071068f, 0.7071068f },
        { 1.0f, 0.0f, 1.0f },  // no dry signal left
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mix);

        Effects effects;
        enableEchoes (effects.runtime, 0.0f, c.mix);  // synchronised 1/8 at 120 bpm: 12000 samples

        settleDelay (effects.delay);
        const auto [left, right] = runDelay (effects.delay, impulse (12100), impulse (12100));

        EXPECT_NEAR (left[0], c.dry, 1.0e-6f);
        EXPECT_NEAR (right[0], c.dry, 1.0e-6f);
        EXPECT_NEAR (left[12000], c.wet, 1.0e-6f);
        EXPECT_NEAR (right[12000], c.wet, 1.0e-6f);
    }
}

TEST_F (DelayStage, EchoesDecayByTheFeedbackFactor)
{
    // Echo k of an impulse has the level feedback^(k − 1); 0.95 is beyond the
    // control's range but is used as a host stored it.
    for (const bool pingPong : { false, true })
    {
        for (const float feedback : { 0.3f, 0.5f, 0.95f })
        {
            SCOPED_TRACE (testing::Message() << "feedback " << feedback << ", ping pong " << pingPong);

            Effects effects;
            enableEchoes (effects.runtime, feedback);
            effects.runtime.delayPingPong = pingPong;

            settleDelay (effects.delay);
            const auto out = runDelayOnMix (effects.delay, impulse (4 * 12000 + 16));

            float expected = 1.0f;
            for (int k = 1; k <= 4; ++k)
            {
                EXPECT_NEAR (out[(size_t) (k * 12000)], expected, 1.0e-5f) << "echo " << k;
                EXPECT_NEAR (out[(size_t) (k * 12000 - 1)], 0.0f, 1.0e-6f);
                expected *= feedback;
            }
        }
    }
}

TEST_F (DelayStage, PingPongCannotBeHeardOnTheVoiceMix)
{
    // Both channels carry the same mix and both lines start empty, so the two
    // lines always hold the same samples and crossing the taps changes nothing.
    Signal mix (40000);
    for (size_t n = 0; n < mix.size(); ++n)
        mix[n] = (n < 3000 ? 0.8f * std::exp (-(float) n / 700.0f) : 0.0f) * std::sin (0.03f * (float) n);

    std::pair<Signal, Signal> results[2];

    for (const bool pingPong : { false, true })
    {
        Effects effects;
        enableEchoes (effects.runtime, 0.7f, 0.5f);
        effects.runtime.delayPingPong = pingPong;
        effects.runtime.delaySync = false;
        effects.runtime.delayTime = 0.1f;

        settleDelay (effects.delay);
        results[pingPong ? 1 : 0] = runDelay (effects.delay, mix, mix);
    }

    EXPECT_EQ (results[0].first, results[1].first);
    EXPECT_EQ (results[0].second, results[1].second);
    EXPECT_EQ (results[1].first, results[1].second);

    // ...and the echoes are really there.
    EXPECT_GT (std::abs (results[1].first[4800 + 100]), 0.01f);
}

TEST_F (DelayStage, PingPongSendsEachEchoToTheOtherSide)
{
    // An impulse on the left only, feedback 0.5, 12000 samples: straight
    // feedback keeps every echo on the left; crossed feedback alternates sides.
    struct Expected
    {
        float left12k, right12k, left24k, right24k, left36k, right36k;
    };

    const std::pair<bool, Expected> cases[] = {
        { false, { 1.0f, 0.0f, 0.5f, 0.0f, 0.25f, 0.0f } },
        { true, { 1.0f, 0.0f, 0.0f, 0.5f, 0.25f, 0.0f } },
    };

    for (const auto& [pingPong, e] : cases)
    {
        SCOPED_TRACE (pingPong);

        Effects effects;
        enableEchoes (effects.runtime, 0.5f);
        effects.runtime.delayPingPong = pingPong;

        settleDelay (effects.delay);
        const auto [left, right] = runDelay (effects.delay, impulse (36100), silence (36100));

        EXPECT_NEAR (left[12000], e.left12k, 1.0e-6f);
        EXPECT_NEAR (right[12000], e.right12k, 1.0e-6f);
        EXPECT_NEAR (left[24000], e.left24k, 1.0e-6f);
        EXPECT_NEAR (right[24000], e.right24k, 1.0e-6f);
        EXPECT_NEAR (left[36000], e.left36k, 1.0e-6f);
        EXPECT_NEAR (right[36000], e.right36k, 1.0e-6f);
    }
}

TEST_F (DelayStage, AMonoBufferGetsTheSecondLinesResult)
{
    // With ping pong on, line 1 is fed from line 0's tap: echo 2 is still 0.5.
    runtime.delayEnabled = true;
    runtime.delayFeedback = 0.5f;
    runtime.delayMix = 1.0f;

    settleDelay (delay);

    Signal out;
    auto in = impulse (24100);
    juce::AudioBuffer<float> buffer (1, blockSize);

    for (size_t start = 0; start < in.size(); start += blockSize)
    {
        const auto count = std::min<size_t> (blockSize, in.size() - start);
        buffer.setSize (1, (int) count, false, false, true);
        std::copy_n (in.begin() + (long) start, count, buffer.getWritePointer (0));
        delay.process (buffer, 120.0);
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + count);
    }

    EXPECT_NEAR (out[0], 0.0f, 1.0e-6f);
    EXPECT_NEAR (out[12000], 1.0f, 1.0e-6f);
    EXPECT_NEAR (out[24000], 0.5f, 1.0e-6f);
}

TEST_F (DelayStage, AnEmptyBlockOnlyTakesTheNewTime)
{
    runtime.delayEnabled = true;
    runtime.delaySync = false;
    runtime.delayTime = 0.5f;

    juce::AudioBuffer<float> empty (2, 0);
    delay.process (empty, 120.0);

    // No sample passed, so the glide towards 24000 has not taken a step.
    EXPECT_FLOAT_EQ (delay.getTargetDelaySamples(), 24000.0f);
    EXPECT_FLOAT_EQ (delay.getCurrentDelaySamples(), 18000.0f);
    EXPECT_EQ (delay.getWritePosition(), 0);
    EXPECT_TRUE (delay.isKnownClear());
}

//==============================================================================
TEST_F (EffectsSwitching, DelaySwitchedOffAndOnAgainStartsEmpty)
{
    // Half way to an echo at 12000 samples, the delay is switched off and on
    // again; a delay left on gives the echo 6000 samples into the silence.
    for (const bool switchOff : { false, true })
    {
        SCOPED_TRACE (switchOff);

        Effects effects;
        enableEchoes (effects.runtime, 0.5f);
        effects.followSwitches();

        settleDelay (effects.delay);
        runDelayOnMix (effects.delay, impulse (6000));

        if (switchOff)
        {
            effects.runtime.delayEnabled = false;
            effects.followSwitches();

            EXPECT_EQ (effects.delay.getWritePosition(), 0);
            EXPECT_TRUE (effects.delay.isKnownClear());
            EXPECT_EQ (effects.delay.getHeldMagnitude(), 0.0f);

            effects.runtime.delayEnabled = true;
            effects.followSwitches();
        }

        const auto out = runDelayOnMix (effects.delay, silence (30000));
        const float tail = *std::max_element (out.begin(), out.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); });

        if (switchOff)
            EXPECT_EQ (tail, 0.0f);
        else
            EXPECT_NEAR (out[6000], 1.0f, 1.0e-6f);
    }
}

TEST_F (EffectsSwitching, ClearDelayEmptiesTheLinesAndRewinds)
{
    runtime.delayEnabled = true;
    runDelayOnMix (delay, impulse (1000));

    EXPECT_FALSE (delay.isKnownClear());
    EXPECT_EQ (delay.getWritePosition(), 1000);

    delay.clear();

    EXPECT_TRUE (delay.isKnownClear());
    EXPECT_EQ (delay.getWritePosition(), 0);
    EXPECT_EQ (delay.getHeldMagnitude(), 0.0f);
}

TEST_F (EffectsSwitching, OnlyTheChangeFromOnToOffClearsAnything)
{
    // The reverb only runs while on, so it is filled, and listened to, with
    // its switch on for the moment behind the stage's back.
    const auto withReverbOn = [this] (auto&& action)
    {
        const bool enabled = std::exchange (runtime.reverbEnabled, true);
        action();
        runtime.reverbEnabled = enabled;
    };

    // The line is written whatever its switch says: skipping the delay while
    // it is off is the engine's business.
    const auto fill = [&]
    {
        runDelayOnMix (delay, impulse (1000));
        withReverbOn ([this]
        {
            auto burst = constantBuffer (2, blockSize, 0.5f);
            output.processReverb (burst);
        });
    };

    const auto reverbHolds = [&]
    {
        float tail = 0.0f;
        withReverbOn ([&] { tail = reverbTail (output); });
        return tail > 0.01f;
    };

    runtime.delayEnabled = true;
    runtime.reverbEnabled = true;
    runtime.reverbMix = 1.0f;
    followSwitches();
    fill();

    // Still on: both keep their content.
    followSwitches();
    EXPECT_EQ (delay.getWritePosition(), 1000);
    EXPECT_FALSE (delay.isKnownClear());
    EXPECT_TRUE (reverbHolds());

    // On to off: both are emptied, which shows that the switch was seen on.
    fill();
    runtime.delayEnabled = false;
    runtime.reverbEnabled = false;
    followSwitches();
    EXPECT_EQ (delay.getWritePosition(), 0);
    EXPECT_TRUE (delay.isKnownClear());
    EXPECT_FALSE (reverbHolds());

    // Off stays off: the switch was seen off, so nothing is emptied again.
    fill();
    followSwitches();
    EXPECT_EQ (delay.getWritePosition(), 1000);
    EXPECT_FALSE (delay.isKnownClear());
    EXPECT_TRUE (reverbHolds());
}

TEST_F (EffectsSwitching, ReverbSwitchedOffAndOnAgainStartsEmpty)
{
    for (const bool switchOff : { false, true })
    {
        SCOPED_TRACE (switchOff);

        Effects effects;
        effects.runtime.reverbEnabled = true;
        effects.runtime.reverbMix = 1.0f;
        effects.followSwitches();

        auto burst = constantBuffer (2, blockSize, 0.5f);
        effects.output.processReverb (burst);

        if (switchOff)
        {
            effects.runtime.reverbEnabled = false;
            effects.followSwitches();
            effects.runtime.reverbEnabled = true;
            effects.followSwitches();
        }

        const float tail = reverbTail (effects.output);

        if (switchOff)
            EXPECT_EQ (tail, 0.0f);
        else
            EXPECT_GT (tail, 0.01f);
    }
}

//==============================================================================
TEST_F (ReverbStage, SwitchedOffPassesAudioUntouchedWhileItsParametersFollow)
{
    runtime.reverbEnabled = false;
    runtime.reverbSize = 0.3f;
    runtime.reverbDamping = 0.9f;
    runtime.reverbWidth = 0.5f;
    runtime.reverbMix = 0.8f;

    juce::Random random (1234);
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    juce::AudioBuffer<float> original (buffer);

    for (int block = 0; block < 4; ++block)
        output.processReverb (buffer);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_EQ (buffer.getSample (c, i), original.getSample (c, i)) << c << ", " << i;

    const auto& parameters = output.getReverbParameters();
    EXPECT_FLOAT_EQ (parameters.roomSize, 0.3f);
    EXPECT_FLOAT_EQ (parameters.damping, 0.9f);
    EXPECT_FLOAT_EQ (parameters.width, 0.5f);
    EXPECT_FLOAT_EQ (parameters.wetLevel, 0.0f);  // off: all dry
    EXPECT_FLOAT_EQ (parameters.dryLevel, 1.0f);
    EXPECT_FLOAT_EQ (parameters.freezeMode, 0.0f);
}

TEST_F (ReverbStage, MixSetsEqualPowerLevelsClampedToItsRange)
{
    struct Case
    {
        bool enabled;
        float mix, wet, dry;
    };

    const Case cases[] = {
        { true, 0.0f, 0.0f, 1.0f },
        { true, 0.22f, 0.3387379f, 0.9408808f },  // sin, cos of 0.11 π
        { true, 0.5f, 0.7071068f, 0.7071068f },
        { true, 1.0f, 1.0f, 0.0f },
        { true, 1.5f, 1.0f, 0.0f },
        { true, -0.5f, 0.0f, 1.0f },
        { false, 0.5f, 0.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "enabled " << c.enabled << ", mix " << c.mix);

        runtime.reverbEnabled = c.enabled;
        runtime.reverbMix = c.mix;

        juce::AudioBuffer<float> buffer (2, 16);
        buffer.clear();
        output.processReverb (buffer);

        EXPECT_NEAR (output.getReverbParameters().wetLevel, c.wet, 1.0e-6f);
        EXPECT_NEAR (output.getReverbParameters().dryLevel, c.dry, 1.0e-6f);
    }
}

TEST_F (ReverbStage, KeepsItsFortyFourOneTuningAtOtherRates)
{
    // The shortest comb is 1116 samples on the left and 1116 + 23 on the right
    // at the 44100 Hz tuning (at 48 kHz it would be 1214). An impulse in both
    // channels enters the combs as (1 + 1) × 0.015; the four all-passes pass
    // their first input straight through with an even number of sign changes,
    // and the framework scales a wet level of 1 by 3 at full width.
    runtime.reverbEnabled = true;
    runtime.reverbMix = 1.0f;
    runtime.reverbWidth = 1.0f;
    followSwitches();

    constexpr int length = 3 * blockSize;
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);

    for (int start = 0; start < length; start += blockSize)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, blockSize);
        output.processReverb (block);
    }

    for (int i = 1; i < 1116; ++i)
        ASSERT_EQ (buffer.getSample (0, i), 0.0f) << i;

    for (int i = 1; i < 1139; ++i)
        ASSERT_EQ (buffer.getSample (1, i), 0.0f) << i;

    EXPECT_NEAR (buffer.getSample (0, 1116), 0.09f, 1.0e-6f);
    EXPECT_NEAR (buffer.getSample (1, 1139), 0.09f, 1.0e-6f);
}

TEST_F (ReverbStage, AMonoBufferIsReverberatedOnItsOwn)
{
    // Mono input enters the combs as 1 × 0.015 and leaves with the wet gain of 3.
    runtime.reverbEnabled = true;
    runtime.reverbMix = 1.0f;

    juce::AudioBuffer<float> buffer (1, 3 * blockSize);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    output.processReverb (buffer);

    for (int i = 1; i < 1116; ++i)
        ASSERT_EQ (buffer.getSample (0, i), 0.0f) << i;

    EXPECT_NEAR (buffer.getSample (0, 1116), 0.045f, 1.0e-6f);
}

//==============================================================================
TEST_F (OutputGain, DefaultMinusSixDecibelsHalvesTheSignalFromTheFirstBlock)
{
    // prepare sets the gain without a ramp: 10^(−6 / 20) = 0.501187.
    auto buffer = constantBuffer (2, blockSize, 1.0f);
    output.processGain (buffer);

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_NEAR (buffer.getSample (c, 0), 0.5011872f, 1.0e-6f);
        EXPECT_NEAR (buffer.getSample (c, blockSize - 1), 0.5011872f, 1.0e-6f);
    }
}

TEST_F (OutputGain, GainIsTheDecibelValueAndSilentAtMinus100)
{
    const std::pair<float, float> cases[] = {
        { -6.0f, 0.5011872f },
        { 0.0f, 1.0f },
        { 6.0f, 1.9952623f },
        { -20.0f, 0.1f },
        { -99.0f, 1.1220185e-5f },
        { -100.0f, 0.0f },
        { -120.0f, 0.0f },
    };

    for (const auto& [decibels, factor] : cases)
    {
        SCOPED_TRACE (decibels);

        runtime.output = decibels;

        auto settle = constantBuffer (2, 1200, 1.0f);  // the whole 25 ms ramp
        output.processGain (settle);

        auto buffer = constantBuffer (2, 64, 1.0f);
        output.processGain (buffer);

        EXPECT_NEAR (buffer.getSample (0, 0), factor, factor * 1.0e-6f);
        EXPECT_NEAR (buffer.getSample (1, 63), factor, factor * 1.0e-6f);
    }
}

TEST_F (OutputGain, MovingToZeroDecibelsRampsOver25Milliseconds)
{
    // 25 ms = 1200 samples: sample j carries g0 + (j + 1) × (1 − g0) / 1200.
    runtime.output = 0.0f;

    auto buffer = constantBuffer (2, 3 * blockSize, 1.0f);
    for (int start = 0; start < buffer.getNumSamples(); start += blockSize)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, blockSize);
        output.processGain (block);
    }

    const double g0 = 0.5011872336272722;
    const double step = (1.0 - g0) / 1200.0;

    EXPECT_NEAR (buffer.getSample (0, 0), g0 + step, 1.0e-5);
    EXPECT_NEAR (buffer.getSample (0, 599), g0 + 600 * step, 1.0e-4);
    EXPECT_LT (buffer.getSample (0, 1198), 1.0f);

    for (int j = 1; j < 1199; ++j)
    {
        ASSERT_GT (buffer.getSample (0, j), buffer.getSample (0, j - 1)) << j;
        ASSERT_EQ (buffer.getSample (1, j), buffer.getSample (0, j)) << j;
    }

    for (int j = 1199; j < buffer.getNumSamples(); ++j)
        ASSERT_EQ (buffer.getSample (0, j), 1.0f) << j;
}

TEST_F (OutputGain, PeakIsTheLargestMagnitudeOnAnyChannelAfterTheGain)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    buffer.setSample (0, 10, 0.2f);
    buffer.setSample (1, 300, -0.9f);

    output.processGain (buffer);

    EXPECT_NEAR (output.getPeak(), 0.9f * 0.5011872f, 1.0e-6f);
}

TEST_F (OutputGain, PeakFallsTo88PercentPerSilentBlock)
{
    // 0.8 at −6 dB peaks at 0.400950; then × 0.88 per block, an empty block included.
    auto loud = constantBuffer (2, blockSize, 0.8f);
    output.processGain (loud);
    EXPECT_NEAR (output.getPeak(), 0.4009498f, 1.0e-6f);

    const float expected[] = { 0.3528358f, 0.3104955f, 0.2732361f };

    for (const float e : expected)
    {
        auto quiet = constantBuffer (2, blockSize, 0.0f);
        output.processGain (quiet);
        EXPECT_NEAR (output.getPeak(), e, 1.0e-6f);
    }

    juce::AudioBuffer<float> empty (2, 0);
    output.processGain (empty);
    EXPECT_NEAR (output.getPeak(), 0.2732361f * 0.88f, 1.0e-6f);

    // A louder block takes over at once.
    auto louder = constantBuffer (2, blockSize, 1.0f);
    output.processGain (louder);
    EXPECT_NEAR (output.getPeak(), 0.5011872f, 1.0e-6f);
}

// An engine reset clears the delay on the audio thread, so clearing must not
// walk four seconds of line (6 MB at 192 kHz) in one block; yet what follows
// must be exactly what a delay that never held anything plays.
TEST_F (EffectsSwitching, ClearingCostsNothingAndPlaysAsANewDelay)
{
    struct Case
    {
        float seconds;
        bool pingPong;
    };

    for (const auto& c : { Case { 4.0f, false }, Case { 4.0f, true }, Case { 0.37f, true }, Case { 0.001f, false } })
    {
        SCOPED_TRACE (juce::String (c.seconds) + (c.pingPong ? " s, ping-pong" : " s"));

        Effects fresh, used;
        for (auto* effects : { &fresh, &used })
        {
            enableEchoes (effects->runtime, 0.8f, 0.7f);
            effects->runtime.delaySync = false;
            effects->runtime.delayTime = c.seconds;
            effects->runtime.delayPingPong = c.pingPong;
            effects->delay.prepare (rate, blockSize);
        }

        juce::Random random (42);
        const auto noise = [&random] (int length)
        {
            Signal s ((size_t) length);
            for (auto& sample : s)
                sample = random.nextFloat() * 2.0f - 1.0f;
            return s;
        };

        // Past the end of the line, so that it wraps and every index is written.
        runDelay (used.delay, noise (longestDelay + 3000), noise (longestDelay + 3000));
        ASSERT_EQ (used.delay.getHeldMagnitude(), used.delay.getLine().getMagnitude (0, used.delay.getLength()));

        used.delay.clear();
        EXPECT_TRUE (used.delay.isKnownClear());
        EXPECT_EQ (used.delay.getHeldMagnitude(), 0.0f);
        EXPECT_GT (used.delay.getLine().getMagnitude (0, used.delay.getLength()), 0.5f) << "clearing wrote the whole line";

        // The same input through both, long enough to wrap the line again.
        auto left = noise (longestDelay + 20000), right = noise (longestDelay + 20000);
        std::fill (left.begin() + 1000, left.begin() + 9000, 0.0f);
        const auto fromFresh = runDelay (fresh.delay, left, right);
        const auto fromUsed = runDelay (used.delay, left, right);
        EXPECT_TRUE (fromFresh.first == fromUsed.first && fromFresh.second == fromUsed.second) << "a cleared delay differs from a new one";
    }
}
