/*
 * Checks the sequences family as MathEngine reaches it. The fixture keeps one RuntimeParameters
 * record and an engine built over it; setControls writes modulus, seed, stride and variant, and
 * sequence reads one formula's value at one step. Golden cases are compared bit for bit with
 * stored reference values, and hand-worked runs compare seven steps with terms of each named
 * sequence, scaled onto -1 ... 1 by scaled. Further tests cover small indices, single formulas,
 * out-of-range formulas and parameters, step folding, and the range and grid of every output.
 */
#include <gtest/gtest.h>

#include "math/SequencesFamily.h"
#include "pattern/MathEngine.h"
#include "golden/WavesGeometrySequencesGolden.h"

#include <array>
#include <cmath>
#include <vector>

namespace
{
namespace golden = WavesGeometrySequencesGolden;

// Formula count: the loop bound, and as an index the first value past the family.
constexpr int numSequenceFormulas = static_cast<int> (SequencesFamily::formulas.size());

class SequencesFamilyTest : public ::testing::Test
{
protected:
    void setControls (int modulus, int seed, int stride, float variant)
    {
        parameters.sequenceModulus = modulus;
        parameters.sequenceSeed = seed;
        parameters.sequenceStride = stride;
        parameters.sequenceVariant = variant;
    }

    double sequence (int formula, int step, int stepCount) const
    {
        return engine.evaluateSequenceFormula (formula, step, stepCount);
    }

    double sequence (SequenceFormula formula, int step, int stepCount) const
    {
        return sequence (choiceIndex (formula), step, stepCount);
    }

    // Residue r of modulus m as the family scales it.
    static double scaled (int r, int m) { return 2.0 * r / (m - 1) - 1.0; }

    // Declared before engine, so it is initialised first and exists when engine is built over it.
    RuntimeParameters parameters;
    const MathEngine engine { parameters };
};

TEST_F (SequencesFamilyTest, MatchesReferenceBitForBit)
{
    for (const auto& c : golden::sequenceGoldenCases)
    {
        setControls (c.modulus, c.seed, c.stride, c.variant);
        const double actual = sequence (c.formula, c.step, c.stepCount);

        // Compares bits, so even a last-bit difference fails; the message prints both values as
        // well as every control.
        EXPECT_EQ (golden::bitsOf (actual), c.valueBits)
            << "formula " << c.formula << ", step " << c.step << " of " << c.stepCount
            << ", M " << c.modulus << ", seed " << c.seed << ", stride " << c.stride << ", V " << c.variant
            << ": got " << actual << ", expected " << golden::doubleFromBits (c.valueBits);
    }
}

// Defaults M = 12, seed 7, stride 5: step 0 reads index 7.
TEST_F (SequencesFamilyTest, DefaultsAtStepZeroReadIndexSeven)
{
    setControls (12, 7, 5, 0.35f);

    // 13 mod 12 is 1, and 2 * 1 / 11 - 1 gives the -0.818 checked next.
    EXPECT_EQ (sequence (SequenceFormula::fibonacci, 0, 16), scaled (1, 12)); // F(7) = 13
    EXPECT_NEAR (sequence (SequenceFormula::fibonacci, 0, 16), -0.818, 0.001);
    // 7 mod 12 stays 7, and 2 * 7 / 11 - 1 = 0.273.
    EXPECT_EQ (sequence (SequenceFormula::modulo, 0, 16), scaled (7, 12));
    EXPECT_NEAR (sequence (SequenceFormula::modulo, 0, 16), 0.273, 0.001);
    EXPECT_EQ (sequence (SequenceFormula::gcd, 0, 16), -1.0); // gcd (7, 12) = 1
    EXPECT_EQ (sequence (SequenceFormula::thueMorse, 0, 16), 1.0); // 7 has three 1 bits
}

// Each row: formula, seed, stride, modulus, and the values of steps 0 ... 6
// (pattern of 16 steps), taken from the sequences' definitions.
struct KnownRun
{
    SequenceFormula formula;
    int seed;
    int stride;
    int modulus;
    std::array<double, 7> values;
};

TEST_F (SequencesFamilyTest, RunsFollowTheirSequences)
{
    const double a = -1.0; // shorthand for the two signs
    const double b = 1.0;

    // Step k reads index seed + k * stride, as the default test's index 7 and the prime walk's 7,
    // 12, 17, 22 show. With modulus 2 the residue grid is just -1 and 1: Lucas terms mod 2 give 1,
    // 1, 0, 1, 1, 0, 1, hence b, b, a, b, b, a, b. Pell's 70 and 169 wrap to 6 and 41, and van der
    // Corput's 1/2 becomes 2 * 0.5 - 1 = 0.
    const std::vector<KnownRun> runs {
        // Lucas 1, 3, 4, 7, 11, 18, 29 mod 2 from index 1.
        { SequenceFormula::lucas, 1, 1, 2, { b, b, a, b, b, a, b } },
        // Tribonacci 1, 1, 2, 4, 7, 13, 24 from index 2, mod 64.
        { SequenceFormula::tribonacci, 2, 1, 64, { scaled (1, 64), scaled (1, 64), scaled (2, 64), scaled (4, 64),
                                  scaled (7, 64), scaled (13, 64), scaled (24, 64) } },
        // Pell 1, 2, 5, 12, 29, 70, 169 from index 1, mod 64.
        { SequenceFormula::pell, 1, 1, 64, { scaled (1, 64), scaled (2, 64), scaled (5, 64), scaled (12, 64),
                            scaled (29, 64), scaled (70 % 64, 64), scaled (169 % 64, 64) } },
        // Jacobsthal 1, 1, 3, 5, 11, 21, 43 from index 1.
        { SequenceFormula::jacobsthal, 1, 1, 64, { scaled (1, 64), scaled (1, 64), scaled (3, 64), scaled (5, 64),
                                  scaled (11, 64), scaled (21, 64), scaled (43, 64) } },
        // Recaman from 1 with jumps 1, 2, 3, ...: 1, 2, 4, 7, 3, 8, 14.
        { SequenceFormula::recaman, 1, 1, 64, { scaled (1, 64), scaled (2, 64), scaled (4, 64), scaled (7, 64),
                               scaled (3, 64), scaled (8, 64), scaled (14, 64) } },
        // Stern's diatomic s(1 ... 7) = 1, 1, 2, 1, 3, 2, 3.
        { SequenceFormula::sternDiatomic, 1, 1, 64, { scaled (1, 64), scaled (1, 64), scaled (2, 64), scaled (1, 64),
                                     scaled (3, 64), scaled (2, 64), scaled (3, 64) } },
        // Trailing zeros of 1 ... 7: 0, 1, 0, 2, 0, 1, 0.
        { SequenceFormula::ruler, 1, 1, 64, { scaled (0, 64), scaled (1, 64), scaled (0, 64), scaled (2, 64),
                             scaled (0, 64), scaled (1, 64), scaled (0, 64) } },
        // Squares of 3, 5, 7, ... mod 8 are all 1.
        { SequenceFormula::quadraticResidues, 3, 2, 8, { scaled (1, 8), scaled (1, 8), scaled (1, 8), scaled (1, 8),
                                        scaled (1, 8), scaled (1, 8), scaled (1, 8) } },
        // Popcounts of 1 ... 7: 1, 1, 2, 1, 2, 2, 3.
        { SequenceFormula::thueMorse, 1, 1, 12, { b, b, a, b, a, a, b } },
        // Regular paperfolding 1, 1, -1, 1, 1, -1, -1 for 1 ... 7.
        { SequenceFormula::paperfolding, 1, 1, 12, { b, b, a, b, b, a, a } },
        // Gaps between floor ((j + 1) phi) and floor ((j + 2) phi) for j = 1 ... 7:
        // 1, 2, 2, 1, 2, 1, 2.
        { SequenceFormula::fibonacciWord, 1, 1, 12, { b, a, a, b, a, b, a } },
        // Van der Corput of 1 ... 7: 1/2, 1/4, 3/4, 1/8, 5/8, 3/8, 7/8.
        { SequenceFormula::vanDerCorput, 1, 1, 12, { 0.0, -0.5, 0.5, -0.75, 0.25, -0.25, 0.75 } },
    };

    // In the sign rows, an odd popcount, a paperfolding +1 and a Fibonacci-word gap of 1 read as
    // b, and the opposite cases as a.
    for (const auto& run : runs)
    {
        setControls (run.modulus, run.seed, run.stride, 0.35f);

        for (int step = 0; step < 7; ++step)
            EXPECT_EQ (sequence (run.formula, step, 16), run.values[(size_t) step])
                << "formula " << choiceIndex (run.formula) << ", step " << step;
    }
}

TEST_F (SequencesFamilyTest, SmallIndicesOfTheRecurrences)
{
    setControls (12, 2, 1, 0.35f); // step 0 reads index 2
    // Tribonacci's index 2 is 1, as in the run above, so it scales to the same residue as
    // Fibonacci's 13 mod 12.
    EXPECT_EQ (sequence (SequenceFormula::tribonacci, 0, 16), scaled (1, 12));

    setControls (12, 1, 1, 0.35f); // index 1: F(1) = 1, L(1) = 1, T(1) = 0
    EXPECT_EQ (sequence (SequenceFormula::fibonacci, 0, 16), scaled (1, 12));
    EXPECT_EQ (sequence (SequenceFormula::lucas, 0, 16), scaled (1, 12));
    EXPECT_EQ (sequence (SequenceFormula::tribonacci, 0, 16), -1.0);
}

TEST_F (SequencesFamilyTest, ThueMorseFollowsTheParityOfOneBits)
{
    setControls (12, 7, 5, 0.35f);
    // 7 = 111 in binary has an odd count of 1 bits and gives 1; 3 = 11 has an even count and gives
    // -1.
    EXPECT_EQ (sequence (SequenceFormula::thueMorse, 0, 16), 1.0);

    setControls (12, 3, 5, 0.35f);
    EXPECT_EQ (sequence (SequenceFormula::thueMorse, 0, 16), -1.0);
}

TEST_F (SequencesFamilyTest, PascalParityIsOddInColumnZero)
{
    for (int seed : { 1, 6, 7, 100, 127 })
    {
        setControls (12, seed, 13, 0.35f);
        // Step 0 is expected to read column 0, where every row of Pascal's triangle holds 1, which
        // is odd, so the seed makes no difference.
        EXPECT_EQ (sequence (SequenceFormula::pascalParity, 0, 16), 1.0) << "seed " << seed;
    }
}

TEST_F (SequencesFamilyTest, PaperfoldingReadsTheOddPart)
{
    setControls (12, 6, 5, 0.35f);
    // 6 = 2 * 3 has odd part 3, which is 3 mod 4 and gives -1; 5 is 1 mod 4 and gives 1, matching
    // the paperfolding run above.
    EXPECT_EQ (sequence (SequenceFormula::paperfolding, 0, 16), -1.0);

    setControls (12, 5, 5, 0.35f);
    EXPECT_EQ (sequence (SequenceFormula::paperfolding, 0, 16), 1.0);
}

// With no variant the walk starts at the seed and only log2 of where it
// ends matters: from 1, one step reaches 4; from 8, one step reaches 4 too.
TEST_F (SequencesFamilyTest, CollatzWithoutVariantStartsAtTheSeed)
{
    // From either seed the walk ends at 4: log2 4 = 2, times 0.11 gives 0.22, and 2 * 0.22 - 1 =
    // -0.56.
    const double expected = 2.0 * (2.0 * 0.11) - 1.0;

    for (int seed : { 1, 8 })
    {
        setControls (12, seed, 3, 0.0f);
        EXPECT_EQ (sequence (SequenceFormula::collatz, 0, 16), expected) << "seed " << seed;
    }

    // From 3 with stride 1, step 2 takes three steps: 3, 10, 5, 16.
    setControls (12, 3, 1, 0.0f);
    // The walk ends at 16: log2 16 = 4 gives 0.44, and 2 * 0.44 - 1 = -0.12.
    EXPECT_EQ (sequence (SequenceFormula::collatz, 2, 16), 2.0 * (4.0 * 0.11) - 1.0);
}

TEST_F (SequencesFamilyTest, PrimeWalkStartsWithOneStepUpForAPrimeSeed)
{
    setControls (12, 7, 5, 0.35f);

    // One step up over a pattern of 16 is scaled by 1 / sqrt (16) = 0.25 before tanh; the next
    // line shows the same with 7 steps.
    EXPECT_EQ (sequence (SequenceFormula::primeWalk, 0, 16), std::tanh (0.25));
    EXPECT_EQ (sequence (SequenceFormula::primeWalk, 0, 7), std::tanh (1.0 / std::sqrt (7.0)));

    // 7, 12, 17, 22: +1 -1 +1 -1, so the walk is back at 0.
    EXPECT_EQ (sequence (SequenceFormula::primeWalk, 3, 16), 0.0);
}

TEST_F (SequencesFamilyTest, FormulaIndexOutsideTheFamilyGivesZero)
{
    setControls (12, 7, 5, 0.35f);

    // Compares bits with +0.0, so a -0.0 result would not pass.
    for (int formula : { -1, numSequenceFormulas, 99 })
        for (int step = 0; step < 4; ++step)
            EXPECT_EQ (golden::bitsOf (sequence (formula, step, 4)), golden::bitsOf (0.0)) << "formula " << formula;
}

// Values below the parameters' ranges are raised to their minimum.
TEST_F (SequencesFamilyTest, ParametersBelowTheirRangesAreRaised)
{
    for (int formula = 0; formula < numSequenceFormulas; ++formula)
        for (int step = 0; step < 7; ++step)
        {
            // The lowest settings inside the ranges: modulus 2, seed 1, stride 1.
            setControls (2, 1, 1, 0.35f);
            const auto inside = golden::bitsOf (sequence (formula, step, 7));
            // Each control is below its range; the value must share bits with the one above for
            // every formula and step, with the variant unchanged.
            setControls (-4, 0, -2, 0.35f);
            EXPECT_EQ (golden::bitsOf (sequence (formula, step, 7)), inside) << "formula " << formula << ", step " << step;
        }
}

TEST_F (SequencesFamilyTest, StepsFoldIntoThePattern)
{
    // Odd modulus 7 and a seed far past the pattern length; step + 14 is two patterns later and
    // step - 7 one earlier.
    setControls (7, 40, 3, 0.72f);

    for (int formula = 0; formula < numSequenceFormulas; ++formula)
        for (int step = 0; step < 7; ++step)
        {
            const auto inside = golden::bitsOf (sequence (formula, step, 7));
            EXPECT_EQ (golden::bitsOf (sequence (formula, step + 14, 7)), inside) << "formula " << formula;
            EXPECT_EQ (golden::bitsOf (sequence (formula, step - 7, 7)), inside) << "formula " << formula;
        }
}

// Residue formulas land on the grid 2r / (M - 1) - 1, sign formulas on +-1,
// and everything stays in -1 ... 1, over the whole parameter range.
TEST_F (SequencesFamilyTest, EveryValueIsInRangeAndOnItsGrid)
{
    using enum SequenceFormula;
    // Formulas whose output is a residue r scaled as 2r / (M - 1) - 1; the rest of these checks
    // need only exactly 1 or -1.
    constexpr std::array<SequenceFormula, 11> residueFormulas { fibonacci, lucas, tribonacci, gcd, modulo, recaman,
                                                                ruler, beatty, quadraticResidues, pell, jacobsthal };
    constexpr std::array<SequenceFormula, 4> signFormulas { fibonacciWord, thueMorse, pascalParity, paperfolding };

    // Modulus 2 is the smallest, where the residue grid has only -1 and 1.
    for (int modulus : { 2, 3, 12, 64 })
        for (int seed : { 1, 64, 127 })
            for (int stride : { 1, 7, 32 })
                for (float variant : { 0.0f, 0.5f, 1.0f })
                {
                    setControls (modulus, seed, stride, variant);

                    for (int step = 0; step < 64; ++step)
                    {
                        for (int formula = 0; formula < numSequenceFormulas; ++formula)
                        {
                            const double y = sequence (formula, step, 64);
                            ASSERT_TRUE (std::isfinite (y)) << "formula " << formula;
                            ASSERT_LE (std::abs (y), 1.0) << "formula " << formula;
                        }

                        for (const auto formula : residueFormulas)
                        {
                            // Inverts the scaling to r = (y + 1)(M - 1) / 2; with M = 12 and y =
                            // 0.273 this gives 7, so r must land within 1e-9 of an integer.
                            const double r = (sequence (formula, step, 64) + 1.0) * (modulus - 1) / 2.0;
                            ASSERT_NEAR (r, std::round (r), 1.0e-9) << "formula " << choiceIndex (formula);
                        }

                        for (const auto formula : signFormulas)
                            ASSERT_EQ (std::abs (sequence (formula, step, 64)), 1.0) << "formula " << choiceIndex (formula);
                    }
                }
}
} // namespace
