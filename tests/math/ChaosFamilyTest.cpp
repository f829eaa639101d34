#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "math/golden/ChaosBitwiseGolden.inc"

#include <bit>
#include <cmath>
#include <cstdint>

namespace
{
std::uint64_t bitsOf (double v) { return std::bit_cast<std::uint64_t> (v); }

void useChaosSetting (QuillmereAudioProcessor& processor, const ChaosBitwiseGolden::ChaosSetting& setting)
{
    processor.runtime.chaosSeedX = static_cast<float> (setting.seedX);
    processor.runtime.chaosSeedY = static_cast<float> (setting.seedY);
    processor.runtime.chaosEnergy = static_cast<float> (setting.energy);
    processor.runtime.chaosIterations = setting.iterations;
}

void expectSameBits (const MathCoordinate& actual, const MathCoordinate& expected)
{
    EXPECT_EQ (bitsOf (actual.x), bitsOf (expected.x));
    EXPECT_EQ (bitsOf (actual.y), bitsOf (expected.y));
    EXPECT_EQ (bitsOf (actual.value), bitsOf (expected.value));
}

double logisticAfter (int updates, double x, double r)
{
    for (int i = 0; i < updates; ++i)
        x = (r * x) * (1.0 - x);

    return x;
}

double tentAfter (int updates, double x, double mu)
{
    for (int i = 0; i < updates; ++i)
        x = mu * (x < 0.5 ? x : 1.0 - x);

    return x;
}

struct Settings
{
    float seedX, seedY, energy;
    int iterations;
};

// In range, at the ends of the ranges, and far outside them (where the guards
// have to keep the orbits finite).
constexpr Settings rangeSettings[] {
    { 0.31f, 0.27f, 0.72f, 12 },
    { 0.001f, 0.001f, 0.0f, 1 },
    { 0.999f, 0.999f, 1.0f, 64 },
    { 0.93f, 0.07f, 9.0f, 40 },
    { 0.6f, 0.4f, 3.0e5f, 20 },
    { 7.5e5f, 0.2f, 0.5f, 3 },
    { -4.0f, 1.0e7f, -50.0f, 9 },
};
} // namespace

TEST (ChaosFamilyGolden, MatchesReferenceModelBitForBit)
{
    QuillmereAudioProcessor processor;

    for (const auto& c : ChaosBitwiseGolden::chaosCases)
    {
        useChaosSetting (processor, ChaosBitwiseGolden::chaosSettings[c.setting]);
        const auto actual = processor.evaluateChaosCoordinate (c.formula, c.visitedStep, c.stepCount);

        SCOPED_TRACE (testing::Message() << "setting " << c.setting << ", formula " << c.formula
                                         << ", step " << c.visitedStep << " of " << c.stepCount);
        expectSameBits (actual, { c.x, c.y, c.value });
    }
}

TEST (ChaosFamily, DefaultsRunSeventeenLogisticUpdatesAtStepZero)
{
    QuillmereAudioProcessor processor;
    const double r = 3.4 + 0.595 * static_cast<double> (0.72f);
    EXPECT_NEAR (r, 3.8284, 1.0e-7);

    const double x = logisticAfter (17, static_cast<double> (0.31f), r);
    const auto point = processor.evaluateChaosCoordinate (0, 0, 16);

    EXPECT_EQ (bitsOf (point.x), bitsOf (2.0 * x - 1.0));
    EXPECT_EQ (bitsOf (point.y), bitsOf (2.0 * logisticAfter (1, x, r) - 1.0));
    EXPECT_EQ (bitsOf (point.value), bitsOf (point.x));
}

TEST (ChaosFamily, OneIterationStillRunsTheWarmUpUpdates)
{
    QuillmereAudioProcessor processor;
    processor.runtime.chaosIterations = 1;

    // Read back from the processor rather than written as constants, so that the
    // compiler cannot fold the libm calls below into differently rounded results.
    const double sx = static_cast<double> (processor.runtime.chaosSeedX);
    const double sy = static_cast<double> (processor.runtime.chaosSeedY);
    const double energy = static_cast<double> (processor.runtime.chaosEnergy);

    // Logistic: N + 5 = 6 updates.
    EXPECT_EQ (bitsOf (processor.evaluateChaosCoordinate (0, 0, 16).value),
               bitsOf (2.0 * logisticAfter (6, sx, 3.4 + 0.595 * energy) - 1.0));

    // Tent: N + 3 = 4 updates.
    EXPECT_EQ (bitsOf (processor.evaluateChaosCoordinate (1, 0, 16).value),
               bitsOf (2.0 * tentAfter (4, sx, 1.5 + 0.49 * energy) - 1.0));

    // Henon: a single update of both coordinates from the old state.
    const double x0 = 2.0 * sx - 1.0;
    const double y0 = 2.0 * sy - 1.0;
    const double x1 = y0 + (1.0 - (1.2 + 0.25 * energy) * x0 * x0);
    const double y1 = (0.2 + 0.1 * sy) * x0;
    EXPECT_EQ (bitsOf (processor.evaluateChaosCoordinate (2, 0, 16).value), bitsOf (std::tanh (0.8 * x1)));
    EXPECT_EQ (bitsOf (processor.evaluateChaosCoordinate (3, 0, 16).value), bitsOf (std::tanh (3.0 * y1)));
}

TEST (ChaosFamily, LorenzRunsFourEulerStepsPerUpdatePlusSixteen)
{
    QuillmereAudioProcessor processor;
    processor.runtime.chaosIterations = 1;

    // Read back from the processor rather than written as constants, so that the
    // compiler cannot fold the libm calls below into differently rounded results.
    const double sx = static_cast<double> (processor.runtime.chaosSeedX);
    const double sy = static_cast<double> (processor.runtime.chaosSeedY);
    const double energy = static_cast<double> (processor.runtime.chaosEnergy);
    const double rho = 22.0 + 10.0 * energy;
    const double h = 0.004 + 0.008 * energy;
    double x = 2.0 * sx - 1.0, y = 2.0 * sy - 1.0, z = 18.0 + 8.0 * energy;

    for (int i = 0; i < 20; ++i)
    {
        const double nx = x + h * 10.0 * (y - x);
        const double ny = y + h * (x * (rho - z) - y);
        const double nz = z + h * (x * y - 2.6666666666666665 * z);
        x = nx;
        y = ny;
        z = nz;
    }

    expectSameBits (processor.evaluateChaosCoordinate (4, 0, 16), { std::tanh (x / 16.0), std::tanh (y / 20.0), std::tanh (x / 16.0) });
    expectSameBits (processor.evaluateChaosCoordinate (6, 0, 16), { std::tanh (x / 16.0), std::tanh ((z - 24.0) / 12.0), std::tanh ((z - 24.0) / 12.0) });
}

// Step k is the orbit k updates further than step 0: the same as starting with
// k more iterations. Rossler counts 30 Euler steps per step and 10 per
// iteration, so one step equals three iterations there.
TEST (ChaosFamily, EachStepWalksFurtherAlongTheSameOrbit)
{
    struct Row
    {
        int formula, step, extraIterations;
    };

    constexpr Row rows[] {
        { 0, 5, 5 },  { 1, 3, 3 },  { 2, 7, 7 },  { 3, 1, 1 },  { 4, 2, 2 },  { 5, 4, 4 },  { 6, 9, 9 },
        { 7, 3, 3 },  { 8, 6, 6 },  { 9, 2, 2 },  { 10, 8, 8 }, { 11, 5, 5 }, { 12, 1, 1 }, { 13, 3, 3 },
        { 14, 4, 4 }, { 15, 2, 2 }, { 19, 6, 6 }, { 16, 1, 3 }, { 17, 2, 6 }, { 18, 3, 9 },
    };

    QuillmereAudioProcessor later;
    QuillmereAudioProcessor longer;

    for (const auto& row : rows)
    {
        longer.runtime.chaosIterations = later.runtime.chaosIterations + row.extraIterations;
        SCOPED_TRACE (testing::Message() << "formula " << row.formula);
        expectSameBits (later.evaluateChaosCoordinate (row.formula, row.step, 16),
                        longer.evaluateChaosCoordinate (row.formula, 0, 16));
    }
}

TEST (ChaosFamily, VisitedStepIsTakenModuloTheStepCount)
{
    QuillmereAudioProcessor processor;

    for (int formula = 0; formula < 20; ++formula)
    {
        SCOPED_TRACE (testing::Message() << "formula " << formula);
        expectSameBits (processor.evaluateChaosCoordinate (formula, -1, 7), processor.evaluateChaosCoordinate (formula, 6, 7));
        expectSameBits (processor.evaluateChaosCoordinate (formula, 9, 7), processor.evaluateChaosCoordinate (formula, 2, 7));
        // Fewer than three steps count as two.
        expectSameBits (processor.evaluateChaosCoordinate (formula, 3, 1), processor.evaluateChaosCoordinate (formula, 1, 2));
    }
}

TEST (ChaosFamily, EveryOutputStaysFiniteAndWithinUnitRange)
{
    QuillmereAudioProcessor processor;

    for (const auto& settings : rangeSettings)
    {
        processor.runtime.chaosSeedX = settings.seedX;
        processor.runtime.chaosSeedY = settings.seedY;
        processor.runtime.chaosEnergy = settings.energy;
        processor.runtime.chaosIterations = settings.iterations;

        for (int formula = 0; formula < 20; ++formula)
            for (const int step : { 0, 1, 17, 63 })
            {
                const auto point = processor.evaluateChaosCoordinate (formula, step, 64);

                for (const double member : { point.x, point.y, point.value })
                {
                    ASSERT_TRUE (std::isfinite (member)) << "formula " << formula << " step " << step;
                    ASSERT_LE (std::abs (member), 1.0) << "formula " << formula << " step " << step;
                }
            }
    }
}

TEST (ChaosFamily, EscapingHenonOrbitIsReseededInsteadOfOverflowing)
{
    QuillmereAudioProcessor processor;
    processor.runtime.chaosEnergy = 9.0f;  // a = 3.45: every orbit escapes

    for (int step = 0; step < 16; ++step)
    {
        const auto point = processor.evaluateChaosCoordinate (2, step, 16);
        EXPECT_TRUE (std::isfinite (point.x));
        EXPECT_TRUE (std::isfinite (point.y));
    }
}

TEST (ChaosFamily, ZComponentsPlotXAgainstZAndReturnZ)
{
    QuillmereAudioProcessor processor;

    for (const auto& [xFormula, zFormula] : { std::pair { 4, 6 }, std::pair { 16, 18 } })
        for (const int step : { 0, 5, 11 })
        {
            const auto horizontal = processor.evaluateChaosCoordinate (xFormula, step, 16);
            const auto zPoint = processor.evaluateChaosCoordinate (zFormula, step, 16);
            EXPECT_EQ (bitsOf (zPoint.x), bitsOf (horizontal.x));
            EXPECT_EQ (bitsOf (zPoint.value), bitsOf (zPoint.y));
        }
}

TEST (ChaosFamily, CircleMapPointLiesOnTheUnitCircle)
{
    QuillmereAudioProcessor processor;

    for (int step = 0; step < 16; ++step)
    {
        const auto point = processor.evaluateChaosCoordinate (11, step, 16);
        EXPECT_NEAR (point.x * point.x + point.y * point.y, 1.0, 1.0e-12);
    }
}

TEST (ChaosFamily, FormulaOutsideTheTableGivesOrigin)
{
    QuillmereAudioProcessor processor;

    for (const int formula : { 20, 21, 1000, -1 })
        expectSameBits (processor.evaluateChaosCoordinate (formula, 3, 16), { 0.0, 0.0, 0.0 });
}
