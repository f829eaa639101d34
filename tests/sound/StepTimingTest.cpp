#include "support/EngineRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

// When steps begin and end while the settings that time them move under a
// playing pattern, and whether step lengths that are not whole samples add up
// without drift.

namespace
{
struct StepTiming : ::testing::Test, EngineRunner
{
    void SetUp() override { transport.bpm = 120.0; }

    // Renders up to (not including) `sample`, counted from the block in which
    // the key went down at its first sample.
    void renderUntil (juce::int64 sample) { runFor (static_cast<int> (sample - samplesRendered)); }

    // The sample at which the next step begins, found by rendering one sample
    // at a time (at most up to `limit`).
    juce::int64 nextStepStart (juce::int64 limit)
    {
        const auto before = engine.sequencer().getStepsPlayed();
        while (engine.sequencer().getStepsPlayed() == before && samplesRendered < limit)
            run (1);
        return samplesRendered - 1;
    }
};

int rateIndex (double quarterNotes)
{
    for (int index = 0; index < 12; ++index)
        if (StepSequencer::divisionLengthInQuarterNotes (index) == quarterNotes)
            return index;
    ADD_FAILURE() << "no rate of " << quarterNotes << " quarter notes";
    return 0;
}
} // namespace

TEST_F (StepTiming, TempoAndRateChangedDuringAStepTakeEffectFromTheNextStep)
{
    struct Case
    {
        std::string name;
        std::function<void (StepTiming&)> change;
        int newStepLength;  // samples at 48 kHz
    };

    const Case cases[] = {
        { "tempo 120 to 90 bpm", [] (StepTiming& t) { t.transport.bpm = 90.0; }, 8000 },
        { "tempo 120 to 400 bpm", [] (StepTiming& t) { t.transport.bpm = 400.0; }, 1800 },
        { "rate 1/16 to 1/32", [] (StepTiming& t) { t.parameters().rate = rateIndex (0.125); }, 3000 },
        { "rate 1/16 to 1/4 dotted", [] (StepTiming& t) { t.parameters().rate = rateIndex (1.5); }, 36000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        transport.bpm = 120.0;
        parameters().rate = rateIndex (0.25);
        prepare();

        // 120 bpm, "1/16": 6000 samples a step. The change comes halfway through step 0.
        run (1, { { 0, on (60) } });
        renderUntil (3000);
        c.change (*this);
        run (1);

        EXPECT_EQ (nextStepStart (100000), 6000) << "the step under way keeps its length";
        EXPECT_EQ (nextStepStart (100000), 6000 + c.newStepLength) << "the next one has the new length";
        EXPECT_EQ (nextStepStart (100000), 6000 + 2 * c.newStepLength);
    }
}

TEST_F (StepTiming, GateChangedDuringAStepShortensTheNextNoteNotTheSoundingOne)
{
    const auto gateSamples = [this] { return static_cast<juce::int64> (std::ceil (static_cast<double> (parameters().gate) * 6000.0)); };

    for (const float newGate : { 0.25f, 0.95f })
    {
        SCOPED_TRACE (newGate);
        parameters().gate = 0.72f;
        prepare();
        const auto oldGateSamples = gateSamples();

        run (1, { { 0, on (60) } });
        const auto* first = sequencerVoice();
        ASSERT_NE (first, nullptr);

        renderUntil (1000);
        parameters().gate = newGate;
        const auto newGateSamples = gateSamples();
        ASSERT_NE (newGateSamples, oldGateSamples);

        renderUntil (oldGateSamples);
        EXPECT_FALSE (first->released) << "held to the old gate";
        run (1);
        EXPECT_TRUE (first->released) << "released at the old gate";

        renderUntil (6001);
        const auto* second = sequencerVoice();
        ASSERT_NE (second, nullptr);
        ASSERT_EQ (engine.sequencer().getStepsPlayed(), 2u);

        renderUntil (6000 + newGateSamples);
        EXPECT_FALSE (second->released);
        run (1);
        EXPECT_TRUE (second->released) << "released at the new gate";
    }
}

TEST_F (StepTiming, FractionalStepLengthsAddUpWithoutDrift)
{
    struct Case
    {
        double sampleRate, bpm, quarterNotes;
        double samplesPerStep;  // sampleRate × 60 / bpm × quarterNotes
    };

    const Case cases[] = {
        { 44100.0, 120.0, 0.25, 5512.5 },      // "1/16"
        { 44100.0, 100.0, 0.125, 3307.5 },     // "1/32"
        { 22050.0, 96.0, 0.125, 1722.65625 },  // "1/32"
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.samplesPerStep << " samples a step");
        ASSERT_EQ (c.sampleRate * 60.0 / c.bpm * c.quarterNotes, c.samplesPerStep);
        transport.bpm = c.bpm;
        parameters().rate = rateIndex (c.quarterNotes);
        // Only the clock is under test: short notes without a filter keep
        // millions of samples quick to render.
        parameters().filterEnabled = false;
        parameters().release = 0.02f;
        prepare (c.sampleRate, 512);

        run (1, { { 0, on (60) } });

        // Step k starts at the first sample at or after k × the step length:
        // no rounding error may build up from step to step.
        for (int step = 1; step <= 1000; ++step)
        {
            const auto start = static_cast<juce::int64> (std::ceil (step * c.samplesPerStep));
            renderUntil (start);
            ASSERT_EQ (engine.sequencer().getStepsPlayed(), static_cast<std::uint64_t> (step)) << "step " << step << " began before sample " << start;
            run (1);
            ASSERT_EQ (engine.sequencer().getStepsPlayed(), static_cast<std::uint64_t> (step + 1)) << "step " << step << " did not begin at sample " << start;
        }
    }
}
