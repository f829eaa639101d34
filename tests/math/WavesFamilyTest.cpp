/*
 * Checks the waves formulas as evaluated through MathEngine: bit-exact agreement with golden
 * cases, hand-derived values for a few shapes, and properties such as step folding, out-of-range
 * formula indices and output bounds. Every test sets the four wave controls on the fixture's
 * RuntimeParameters and then evaluates through the engine built on those parameters. The tests
 * expect each evaluation to reflect the most recent setControls call.
 */
#include <gtest/gtest.h>

#include "math/WavesFamily.h"
#include "pattern/MathEngine.h"
#include "golden/WavesGeometrySequencesGolden.h"

#include <array>
#include <cmath>

namespace
{
namespace golden = WavesGeometrySequencesGolden;

// The number of formulas in the family; it serves both as the loop bound over all formulas and as
// the first index outside the family.
constexpr int numWaveFormulas = static_cast<int> (WavesFamily::formulas.size());

class WavesFamilyTest : public ::testing::Test
{
protected:
    void setControls (int frequency, float warp, float damping, float modulation)
    {
        parameters.waveFrequency = frequency;
        parameters.waveWarp = warp;
        parameters.waveDamping = damping;
        parameters.waveModulation = modulation;
    }

    double wave (int formula, int step, int stepCount) const
    {
        return engine.evaluateWaveFormula (formula, step, stepCount);
    }

    // Converts the enum with choiceIndex, so typed tests and raw-index tests go through one
    // evaluation path.
    double wave (WaveFormula formula, int step, int stepCount) const
    {
        return wave (choiceIndex (formula), step, stepCount);
    }

    RuntimeParameters parameters;
    // Declared after parameters, so parameters is already initialised when the engine is
    // constructed from it.
    const MathEngine engine { parameters };
};

TEST_F (WavesFamilyTest, MatchesReferenceBitForBit)
{
    for (const auto& c : golden::waveGoldenCases)
    {
        setControls (c.frequency, c.warp, c.damping, c.modulation);
        const double actual = wave (c.formula, c.step, c.stepCount);

        // Comparing bit patterns makes any last-bit difference or a sign-of-zero mismatch fail,
        // which equality of doubles would not catch.
        EXPECT_EQ (golden::bitsOf (actual), c.valueBits)
            << "formula " << c.formula << ", step " << c.step << " of " << c.stepCount
            << ", f " << c.frequency << ", w " << c.warp << ", d " << c.damping << ", m " << c.modulation
            << ": got " << actual << ", expected " << golden::doubleFromBits (c.valueBits);
    }
}

TEST_F (WavesFamilyTest, SineOverFourStepsVisitsTheQuarterPoints)
{
    // With warp 0 the steps land on u = 0, 0.25, 0.5 and 0.75, so sine gives 0, 1, about 0 and -1
    // whatever damping and modulation are.
    setControls (1, 0.0f, 0.2f, 0.3f);

    EXPECT_EQ (wave (WaveFormula::sine, 0, 4), 0.0);
    EXPECT_EQ (wave (WaveFormula::sine, 1, 4), 1.0);
    // sin of the double nearest pi is about 1.2e-16 rather than zero, hence the tolerance.
    EXPECT_NEAR (wave (WaveFormula::sine, 2, 4), 0.0, 1.0e-15);
    EXPECT_EQ (wave (WaveFormula::sine, 3, 4), -1.0);
}

TEST_F (WavesFamilyTest, TriangleOverFourStepsRisesAndFalls)
{
    setControls (1, 0.0f, 0.2f, 0.3f);

    // The triangle starts at its minimum at u = 0 and peaks at u = 0.5.
    const std::array<double, 4> expected { -1.0, 0.0, 1.0, 0.0 };

    for (int step = 0; step < 4; ++step)
        EXPECT_EQ (wave (WaveFormula::triangle, step, 4), expected[(size_t) step]) << "step " << step;
}

TEST_F (WavesFamilyTest, SincIsExactlyOneAtTheCentreStep)
{
    for (int frequency : { 1, 5, 12 })
    {
        setControls (frequency, 0.0f, 0.2f, 0.3f);

        // stepCount / 2 is the centre step, for example 5 of 10. The result must be exactly 1.0 at
        // every frequency.
        for (int stepCount : { 4, 10, 16, 64 })
            EXPECT_EQ (wave (WaveFormula::sinc, stepCount / 2, stepCount), 1.0) << "f " << frequency << ", n " << stepCount;
    }
}

// 7 * 0.5 = 3.5 rounds to 4 (ties to even), so the modulator runs at ratio 5.
TEST_F (WavesFamilyTest, FmRatioRoundsHalfToEven)
{
    const float warp = 0.5f;
    const float modulation = 0.6f;
    setControls (2, warp, 0.2f, modulation);

    const double u = 0.25; // step 1 of 4
    // The warped time here is 0.25 + 0.18 * 0.5 * sin(pi / 2) = 0.34.
    const double tw = u + 0.18 * (double) warp * std::sin (6.283185307179586 * u);
    const double carrier = 6.283185307179586 * 2.0 * tw;

    auto withRatio = [&] (double ratio)
    {
        // The modulation index is 9 * 0.6 = 5.4.
        return std::sin (carrier + 9.0 * (double) modulation * std::sin (6.283185307179586 * ratio * tw));
    };

    const double actual = wave (WaveFormula::fmSine, 1, 4);
    EXPECT_NEAR (actual, withRatio (5.0), 1.0e-12);
    // Checks that ratio 4 gives a clearly different value, so the test really tells the two
    // roundings apart.
    EXPECT_GT (std::abs (actual - withRatio (4.0)), 0.1);
}

TEST_F (WavesFamilyTest, ChebyshevOfOrderOneFollowsTheSine)
{
    // With modulation at zero, chebyshev must follow sine to 1e-12 under the same nonzero warp.
    setControls (3, 0.4f, 0.2f, 0.0f);

    for (int step = 0; step < 16; ++step)
        EXPECT_NEAR (wave (WaveFormula::chebyshev, step, 16), wave (WaveFormula::sine, step, 16), 1.0e-12) << "step " << step;
}

TEST_F (WavesFamilyTest, GoldenQuasiperiodicStartsFromTheModulationAlone)
{
    setControls (1, 0.0f, 0.2f, 0.3f);

    // 0.3f is widened from float as the engine receives it. z is about 6.31, so the expected value
    // is about 2 * 0.31 - 1, roughly -0.38.
    const double z = 13.0 * (double) 0.3f * 1.618033988749895;
    EXPECT_EQ (wave (WaveFormula::goldenQuasiperiodic, 0, 16), 2.0 * (z - std::floor (z)) - 1.0);
}

TEST_F (WavesFamilyTest, GoldenQuasiperiodicIgnoresTheStepCount)
{
    setControls (5, 0.37f, 0.45f, 0.85f);

    for (int step = 0; step < 4; ++step)
    {
        const double reference = wave (WaveFormula::goldenQuasiperiodic, step, 4);

        for (int stepCount : { 7, 16, 64 })
            EXPECT_EQ (golden::bitsOf (wave (WaveFormula::goldenQuasiperiodic, step, stepCount)), golden::bitsOf (reference))
                << "step " << step << " of " << stepCount;
    }
}

TEST_F (WavesFamilyTest, FormulaIndexOutsideTheFamilyGivesZero)
{
    setControls (3, 0.5f, 0.7f, 0.25f);

    // -1, the family size and 100 are all outside the family, and each must give +0.0 bit for bit.
    for (int formula : { -1, numWaveFormulas, 100 })
        for (int step = 0; step < 7; ++step)
            EXPECT_EQ (golden::bitsOf (wave (formula, step, 7)), golden::bitsOf (0.0)) << "formula " << formula;
}

// The visited step is folded into the pattern, and fewer than three steps
// behave like two.
TEST_F (WavesFamilyTest, StepsFoldIntoThePattern)
{
    setControls (5, 0.37f, 0.45f, 0.85f);

    for (int formula = 0; formula < numWaveFormulas; ++formula)
    {
        for (int step = 0; step < 7; ++step)
        {
            const auto inside = golden::bitsOf (wave (formula, step, 7));
            // A step one period later, and one two periods earlier (negative), must fold back to
            // the same value.
            EXPECT_EQ (golden::bitsOf (wave (formula, step + 7, 7)), inside) << "formula " << formula;
            EXPECT_EQ (golden::bitsOf (wave (formula, step - 14, 7)), inside) << "formula " << formula;
        }

        // Counts of -3, 0 and 1 must match a count of 2 for steps 0 and 1.
        for (int shortCount : { -3, 0, 1 })
            for (int step = 0; step < 2; ++step)
                EXPECT_EQ (golden::bitsOf (wave (formula, step, shortCount)), golden::bitsOf (wave (formula, step, 2)))
                    << "formula " << formula << ", count " << shortCount;
    }
}

TEST_F (WavesFamilyTest, EveryFormulaStaysWithinItsRange)
{
    constexpr std::array<float, 4> controlValues { 0.0f, 0.33f, 0.5f, 1.0f };

    for (int frequency : { 1, 4, 12 })
        for (float w : controlValues)
            for (float dm : controlValues)
            {
                // Modulation is tied to 1 - damping, giving 3 frequencies times 16 warp/damping
                // pairs.
                setControls (frequency, w, dm, 1.0f - dm);

                for (int formula = 0; formula < numWaveFormulas; ++formula)
                    for (int stepCount : { 5, 16, 64 })
                        for (int step = 0; step < stepCount; ++step)
                        {
                            const double y = wave (formula, step, stepCount);
                            ASSERT_TRUE (std::isfinite (y)) << "formula " << formula;
                            ASSERT_LE (std::abs (y), 1.0) << "formula " << formula;

                            if (formula == choiceIndex (WaveFormula::sinc))
                            {
                                // The bound sits just below the deepest negative lobe of sin(x)/x,
                                // about -0.2172.
                                ASSERT_GT (y, -0.2173) << "step " << step;
                            }
                        }
            }
}
} // namespace
