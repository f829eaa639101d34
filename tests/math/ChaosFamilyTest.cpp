/*
 * Checks the chaotic-map formulas that MathEngine turns into a MathCoordinate of x, y and value,
 * each expected in [-1, 1]. A golden table is compared bit for bit. Inline reference models of the
 * logistic, tent, Henon and Lorenz updates reproduce step 0 in the same order of floating-point
 * operations. Property tests check that step k equals k extra iterations, that the visited step
 * wraps modulo the step count, that extreme seeds and energies stay finite, and that formula
 * indices outside the table give the origin. Most tests use the record's defaults and change only
 * single fields.
 */
#include <gtest/gtest.h>

#include "math/ChaosFamily.h"
#include "pattern/MathEngine.h"
#include "math/golden/ChaosBitwiseGolden.inc"

#include <bit>
#include <cmath>
#include <cstdint>

namespace
{
std::uint64_t bitsOf (double v) { return std::bit_cast<std::uint64_t> (v); }

void useChaosSetting (RuntimeParameters& parameters, const ChaosBitwiseGolden::ChaosSetting& setting)
{
    // The golden settings are stored as doubles but narrowed to float here, so the engine sees the
    // same rounded value the reference model started from.
    parameters.chaosSeedX = static_cast<float> (setting.seedX);
    parameters.chaosSeedY = static_cast<float> (setting.seedY);
    parameters.chaosEnergy = static_cast<float> (setting.energy);
    parameters.chaosIterations = setting.iterations;
}

MathCoordinate chaos (const RuntimeParameters& parameters, int formula, int step, int steps)
{
    return MathEngine (parameters).evaluateChaosCoordinate (formula, step, steps);
}

MathCoordinate chaos (const RuntimeParameters& parameters, ChaosFormula formula, int step, int steps)
{
    return chaos (parameters, choiceIndex (formula), step, steps);
}

constexpr int numChaosFormulas = static_cast<int> (ChaosFamily::formulas.size());

// A value of the record as the engine reads it, passed through a volatile: the
// record's defaults are known at compile time, and the compiler would otherwise
// fold the libm calls of the expected values into differently rounded results.
double readBack (float field)
{
    const volatile double value = static_cast<double> (field);
    return value;
}

void expectSameBits (const MathCoordinate& actual, const MathCoordinate& expected)
{
    EXPECT_EQ (bitsOf (actual.x), bitsOf (expected.x));
    EXPECT_EQ (bitsOf (actual.y), bitsOf (expected.y));
    EXPECT_EQ (bitsOf (actual.value), bitsOf (expected.value));
}

// Reference logistic update; the grouping (r * x) * (1 - x) is part of the bit-exact expectation,
// because regrouping can change the last bit.
double logisticAfter (int updates, double x, double r)
{
    for (int i = 0; i < updates; ++i)
        x = (r * x) * (1.0 - x);

    return x;
}

// Reference tent update: folds x above one half onto 1 - x before scaling, e.g. x = 0.7 with mu
// 1.8 gives 1.8 * 0.3 = 0.54.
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
    RuntimeParameters parameters;

    for (const auto& c : ChaosBitwiseGolden::chaosCases)
    {
        useChaosSetting (parameters, ChaosBitwiseGolden::chaosSettings[c.setting]);
        const auto actual = chaos (parameters, c.formula, c.visitedStep, c.stepCount);

        SCOPED_TRACE (testing::Message() << "setting " << c.setting << ", formula " << c.formula
                                         << ", step " << c.visitedStep << " of " << c.stepCount);
        expectSameBits (actual, { c.x, c.y, c.value });
    }
}

TEST (ChaosFamily, DefaultsRunSeventeenLogisticUpdatesAtStepZero)
{
    RuntimeParameters parameters;
    // Energy 0.72 gives r = 3.4 + 0.595 * 0.72 = 3.8284; the tolerance allows for 0.72f not being
    // exactly 0.72.
    const double r = 3.4 + 0.595 * static_cast<double> (0.72f);
    EXPECT_NEAR (r, 3.8284, 1.0e-7);

    // The expected value assumes the default record has seed x 0.31f and energy 0.72f. Its x is
    // the orbit after 17 updates, mapped from [0, 1] to [-1, 1]. Its y is one update further, and
    // value repeats x.
    const double x = logisticAfter (17, static_cast<double> (0.31f), r);
    const auto point = chaos (parameters, ChaosFormula::logistic, 0, 16);

    EXPECT_EQ (bitsOf (point.x), bitsOf (2.0 * x - 1.0));
    EXPECT_EQ (bitsOf (point.y), bitsOf (2.0 * logisticAfter (1, x, r) - 1.0));
    EXPECT_EQ (bitsOf (point.value), bitsOf (point.x));
}

TEST (ChaosFamily, OneIterationStillRunsTheWarmUpUpdates)
{
    RuntimeParameters parameters;
    parameters.chaosIterations = 1;

    const double sx = readBack (parameters.chaosSeedX);
    const double sy = readBack (parameters.chaosSeedY);
    const double energy = readBack (parameters.chaosEnergy);

    // Logistic: N + 5 = 6 updates.
    EXPECT_EQ (bitsOf (chaos (parameters, ChaosFormula::logistic, 0, 16).value),
               bitsOf (2.0 * logisticAfter (6, sx, 3.4 + 0.595 * energy) - 1.0));

    // Tent: N + 3 = 4 updates.
    EXPECT_EQ (bitsOf (chaos (parameters, ChaosFormula::tent, 0, 16).value),
               bitsOf (2.0 * tentAfter (4, sx, 1.5 + 0.49 * energy) - 1.0));

    // Henon: a single update of both coordinates from the old state.
    const double x0 = 2.0 * sx - 1.0;
    const double y0 = 2.0 * sy - 1.0;
    // One Henon update with a = 1.2 + 0.25 * energy and b = 0.2 + 0.1 * seed y. Both new values
    // come from the old x0 and y0. They are then squashed by tanh with gains 0.8 and 3.0.
    const double x1 = y0 + (1.0 - (1.2 + 0.25 * energy) * x0 * x0);
    const double y1 = (0.2 + 0.1 * sy) * x0;
    EXPECT_EQ (bitsOf (chaos (parameters, ChaosFormula::henonX, 0, 16).value), bitsOf (std::tanh (0.8 * x1)));
    EXPECT_EQ (bitsOf (chaos (parameters, ChaosFormula::henonY, 0, 16).value), bitsOf (std::tanh (3.0 * y1)));
}

TEST (ChaosFamily, LorenzRunsFourEulerStepsPerUpdatePlusSixteen)
{
    RuntimeParameters parameters;
    parameters.chaosIterations = 1;

    const double sx = readBack (parameters.chaosSeedX);
    const double sy = readBack (parameters.chaosSeedY);
    const double energy = readBack (parameters.chaosEnergy);
    // Lorenz constants come from energy: at 0.72, rho = 29.2, step size h = 0.00976 and the start
    // of z = 23.76. One iteration gives 4 + 16 = 20 Euler steps, with sigma 10 and beta written as
    // the decimal literal for 8/3.
    const double rho = 22.0 + 10.0 * energy;
    const double h = 0.004 + 0.008 * energy;
    double x = 2.0 * sx - 1.0, y = 2.0 * sy - 1.0, z = 18.0 + 8.0 * energy;

    for (int i = 0; i < 20; ++i)
    {
        // All three new values are computed from the old state before any is stored; updating x in
        // place first would change ny and nz.
        const double nx = x + h * 10.0 * (y - x);
        const double ny = y + h * (x * (rho - z) - y);
        const double nz = z + h * (x * y - 2.6666666666666665 * z);
        x = nx;
        y = ny;
        z = nz;
    }

    // lorenzX reports tanh (x / 16) as both x and value with y scaled by 20; lorenzZ keeps the
    // same x but shows and returns tanh ((z - 24) / 12).
    expectSameBits (chaos (parameters, ChaosFormula::lorenzX, 0, 16), { std::tanh (x / 16.0), std::tanh (y / 20.0), std::tanh (x / 16.0) });
    expectSameBits (chaos (parameters, ChaosFormula::lorenzZ, 0, 16), { std::tanh (x / 16.0), std::tanh ((z - 24.0) / 12.0), std::tanh ((z - 24.0) / 12.0) });
}

// Step k is the orbit k updates further than step 0: the same as starting with
// k more iterations. Rossler counts 30 Euler steps per step and 10 per
// iteration, so one step equals three iterations there.
TEST (ChaosFamily, EachStepWalksFurtherAlongTheSameOrbit)
{
    struct Row
    {
        ChaosFormula formula;
        int step, extraIterations;
    };

    using enum ChaosFormula;

    // Extra iterations equal the step for every map except Rossler, where each step counts as
    // three iterations.
    constexpr Row rows[] {
        { logistic, 5, 5 },     { tent, 3, 3 },         { henonX, 7, 7 },       { henonY, 1, 1 },
        { lorenzX, 2, 2 },      { lorenzY, 4, 4 },      { lorenzZ, 9, 9 },      { ikedaX, 3, 3 },
        { ikedaY, 6, 6 },       { gingerbreadX, 2, 2 }, { gingerbreadY, 8, 8 }, { circleMap, 5, 5 },
        { standardMapX, 1, 1 }, { standardMapY, 3, 3 }, { cliffordX, 4, 4 },    { cliffordY, 2, 2 },
        { sineMap, 6, 6 },      { rosslerX, 1, 3 },     { rosslerY, 2, 6 },     { rosslerZ, 3, 9 },
    };

    RuntimeParameters later;
    RuntimeParameters longer;

    for (const auto& row : rows)
    {
        // later keeps the default iteration count and longer adds the row's extra, so step k of
        // one must equal step 0 of the other.
        longer.chaosIterations = later.chaosIterations + row.extraIterations;
        SCOPED_TRACE (testing::Message() << "formula " << choiceIndex (row.formula));
        expectSameBits (chaos (later, row.formula, row.step, 16),
                        chaos (longer, row.formula, 0, 16));
    }
}

TEST (ChaosFamily, VisitedStepIsTakenModuloTheStepCount)
{
    RuntimeParameters parameters;

    for (int formula = 0; formula < numChaosFormulas; ++formula)
    {
        SCOPED_TRACE (testing::Message() << "formula " << formula);
        // Steps wrap into 0..steps-1 even when negative: -1 in 7 steps maps to 6 and 9 maps to 2.
        // A count of 1 acts as 2, so step 3 maps to 1.
        expectSameBits (chaos (parameters, formula, -1, 7), chaos (parameters, formula, 6, 7));
        expectSameBits (chaos (parameters, formula, 9, 7), chaos (parameters, formula, 2, 7));
        // Fewer than three steps count as two.
        expectSameBits (chaos (parameters, formula, 3, 1), chaos (parameters, formula, 1, 2));
    }
}

TEST (ChaosFamily, EveryOutputStaysFiniteAndWithinUnitRange)
{
    RuntimeParameters parameters;

    for (const auto& settings : rangeSettings)
    {
        // All four fields are set from each row, including the extreme seeds and energies; ASSERT
        // stops at the first non-finite or out-of-range member.
        parameters.chaosSeedX = settings.seedX;
        parameters.chaosSeedY = settings.seedY;
        parameters.chaosEnergy = settings.energy;
        parameters.chaosIterations = settings.iterations;

        for (int formula = 0; formula < numChaosFormulas; ++formula)
            for (const int step : { 0, 1, 17, 63 })
            {
                const auto point = chaos (parameters, formula, step, 64);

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
    RuntimeParameters parameters;
    parameters.chaosEnergy = 9.0f;  // a = 3.45: every orbit escapes

    for (int step = 0; step < 16; ++step)
    {
        // Only finiteness of x and y is checked across the 16 steps, not the values they take.
        const auto point = chaos (parameters, ChaosFormula::henonX, step, 16);
        EXPECT_TRUE (std::isfinite (point.x));
        EXPECT_TRUE (std::isfinite (point.y));
    }
}

TEST (ChaosFamily, ZComponentsPlotXAgainstZAndReturnZ)
{
    RuntimeParameters parameters;

    for (const auto& [xFormula, zFormula] : { std::pair { ChaosFormula::lorenzX, ChaosFormula::lorenzZ },
                                              std::pair { ChaosFormula::rosslerX, ChaosFormula::rosslerZ } })
        for (const int step : { 0, 5, 11 })
        {
            // Each pair shares its horizontal axis: the Z formula must report the X formula's x
            // and return its own y as value.
            const auto horizontal = chaos (parameters, xFormula, step, 16);
            const auto zPoint = chaos (parameters, zFormula, step, 16);
            EXPECT_EQ (bitsOf (zPoint.x), bitsOf (horizontal.x));
            EXPECT_EQ (bitsOf (zPoint.value), bitsOf (zPoint.y));
        }
}

TEST (ChaosFamily, CircleMapPointLiesOnTheUnitCircle)
{
    RuntimeParameters parameters;

    for (int step = 0; step < 16; ++step)
    {
        const auto point = chaos (parameters, ChaosFormula::circleMap, step, 16);
        // The tolerance only allows for rounding in x² + y².
        EXPECT_NEAR (point.x * point.x + point.y * point.y, 1.0, 1.0e-12);
    }
}

TEST (ChaosFamily, FormulaOutsideTheTableGivesOrigin)
{
    RuntimeParameters parameters;

    // Each index here, including one equal to the table size and -1, must give exactly 0.0 in all
    // three members, so even a -0.0 fails.
    for (const int formula : { numChaosFormulas, 21, 1000, -1 })
        expectSameBits (chaos (parameters, formula, 3, 16), { 0.0, 0.0, 0.0 });
}
