/*
 * Checks the bitwise formulas that MathEngine evaluates from four integer settings: shift A, shift
 * B, mask K and stride S. Results are checked against a golden table and against values worked out
 * by hand. Further tests check that out-of-range settings are clamped, that xorFold treats a zero
 * shift as one, that shift B moves the automata generations, and that every output stays within
 * [-1, 1]. Doubles are compared by bit pattern, so a one-ulp difference or a sign of zero fails.
 */
#include <gtest/gtest.h>

#include "math/BitwiseFamily.h"
#include "pattern/MathEngine.h"
#include "math/golden/ChaosBitwiseGolden.inc"

#include <bit>
#include <cmath>
#include <cstdint>

namespace
{
// Raw 64-bit pattern of a double; EXPECT_EQ on these tells 0.0 from -0.0 and catches last-bit
// rounding, which == on doubles would not.
std::uint64_t bitsOf (double v) { return std::bit_cast<std::uint64_t> (v); }

void setBits (RuntimeParameters& parameters, int shiftA, int shiftB, int mask, int stride)
{
    parameters.bitShiftA = shiftA;
    parameters.bitShiftB = shiftB;
    parameters.bitMask = mask;
    parameters.bitStride = stride;
}

// Builds a fresh MathEngine for each evaluation, so no state carries over between calls; the int
// overload lets tests pass indices that lie outside the enum.
double bitwise (const RuntimeParameters& parameters, int formula, int step, int steps)
{
    return MathEngine (parameters).evaluateBitwiseFormula (formula, step, steps);
}

double bitwise (const RuntimeParameters& parameters, BitwiseFormula formula, int step, int steps)
{
    return bitwise (parameters, choiceIndex (formula), step, steps);
}

constexpr int numBitwiseFormulas = static_cast<int> (BitwiseFamily::formulas.size());

// Maps an integer in 0..mask onto [-1, 1]: 0 gives -1 and mask gives 1, e.g. scaled (4, 63) = 8 /
// 63 - 1 ≈ -0.873.
double scaled (int v, int mask) { return 2.0 * v / mask - 1.0; }

} // namespace

TEST (BitwiseFamilyGolden, MatchesReferenceModelBitForBit)
{
    RuntimeParameters parameters;

    for (const auto& c : ChaosBitwiseGolden::bitwiseCases)
    {
        // All four settings are overwritten for every case, so nothing left over from the previous
        // case affects the next one.
        setBits (parameters, c.shiftA, c.shiftB, c.mask, c.stride);
        EXPECT_EQ (bitsOf (bitwise (parameters, c.formula, c.visitedStep, c.stepCount)), bitsOf (c.value))
            << "A " << c.shiftA << " B " << c.shiftB << " K " << c.mask << " S " << c.stride
            << ", formula " << c.formula << ", step " << c.visitedStep << " of " << c.stepCount;
    }
}

// Values worked out by hand: with the defaults (A 5, B 8, K 63, S 5) step 0
// has time 63 + 257 * 5 = 1348.
TEST (BitwiseFamily, HandWorkedValues)
{
    struct Row
    {
        const char* what;
        int shiftA, shiftB, mask, stride;
        BitwiseFormula formula;
        int step, steps;
        double expected;
    };

    using enum BitwiseFormula;

    // The last two rows cast integers outside the enum's range to the enum, expecting 0.0 for a
    // formula index of 20 and of -1.
    const Row rows[] {
        { "saw: 1348 mod 64 = 4", 5, 8, 63, 5, sawModulo, 0, 16, scaled (4, 63) },
        { "gray: (1348 ^ 674) & 63 = 38", 5, 8, 63, 5, grayCode, 0, 16, scaled (38, 63) },
        { "saw reaches the mask", 5, 8, 63, 5, sawModulo, 63, 64, 1.0 },
        { "popcount of the full mask", 5, 8, 63, 5, popcount, 63, 64, 1.0 },
        { "walsh at step 0", 5, 8, 63, 5, walsh, 0, 16, -1.0 },
        { "walsh at step 7 (three bits)", 5, 8, 63, 5, walsh, 7, 16, 1.0 },
        { "dragon turn at step 0", 5, 8, 63, 5, dragonTurn, 0, 16, -1.0 },
        { "sierpinski at step 0", 5, 8, 63, 5, sierpinski, 0, 16, 1.0 },
        // Generation 1 from bit 15 puts bits 14 and 16 up; shifted by 7 only
        // bit 14 lands in the mask, as 0x80.
        { "rule 90, first generation", 7, 0, 255, 5, rule90, 0, 16, scaled (0x80, 255) },
        { "rule 30, first generation", 7, 0, 255, 5, rule30, 0, 16, scaled (0x80, 255) },
        // 1348 & 0xFF = 0x44; rotated by A & 7 = 0 it stays 0x44, & 63 = 4.
        { "rotate by 8 is rotate by 0", 8, 8, 63, 5, bitRotate, 0, 16, scaled (4, 63) },
        // 0x44 rotated left by 2 within eight bits: bit 6 comes round to bit 0.
        { "rotate by 2", 2, 8, 63, 5, bitRotate, 0, 16, scaled (0x11, 63) },
        { "index past the table", 5, 8, 63, 5, static_cast<BitwiseFormula> (20), 0, 16, 0.0 },
        { "negative index", 5, 8, 63, 5, static_cast<BitwiseFormula> (-1), 0, 16, 0.0 },
    };

    RuntimeParameters parameters;

    for (const auto& row : rows)
    {
        setBits (parameters, row.shiftA, row.shiftB, row.mask, row.stride);
        EXPECT_EQ (bitsOf (bitwise (parameters, row.formula, row.step, row.steps)), bitsOf (row.expected)) << row.what;
    }
}

TEST (BitwiseFamily, XorFoldTreatsAZeroShiftAsOne)
{
    RuntimeParameters zeroShifts, oneShifts;
    setBits (zeroShifts, 0, 0, 255, 7);
    setBits (oneShifts, 1, 1, 255, 7);

    // A shift of 0 must give the same bits as a shift of 1 at every one of the 16 steps.
    for (int step = 0; step < 16; ++step)
        EXPECT_EQ (bitsOf (bitwise (zeroShifts, BitwiseFormula::xorFold, step, 16)),
                   bitsOf (bitwise (oneShifts, BitwiseFormula::xorFold, step, 16)));
}

// With B = 8, step 0 shows generation 9 and step 15 generation 24; step 16
// wraps to generation 1, which B = 0 shows at step 0.
TEST (BitwiseFamily, AutomataGenerationsFollowShiftBAndStep)
{
    RuntimeParameters shifted, unshifted;
    setBits (shifted, 3, 8, 255, 5);
    setBits (unshifted, 3, 0, 255, 5);

    for (const auto formula : { BitwiseFormula::rule30, BitwiseFormula::rule90, BitwiseFormula::rule110 })
    {
        SCOPED_TRACE (testing::Message() << "formula " << choiceIndex (formula));
        // With B = 0, generation g is shown at step g - 1, so generation (9) is the unshifted
        // value at step 8.
        const auto generation = [&] (int g) { return bitsOf (bitwise (unshifted, formula, g - 1, 32)); };

        EXPECT_EQ (bitsOf (bitwise (shifted, formula, 0, 32)), generation (9));
        EXPECT_EQ (bitsOf (bitwise (shifted, formula, 15, 32)), generation (24));
        EXPECT_EQ (bitsOf (bitwise (shifted, formula, 16, 32)), generation (1));
        // Guards against the three equalities above passing only because every generation gives
        // the same output.
        EXPECT_NE (generation (1), generation (9));
    }
}

TEST (BitwiseFamily, ParametersOutsideTheirRangesAreClampedAgain)
{
    RuntimeParameters outside, clamped;
    // Every value is past its range: A -4 clamps to 0, B 99 to 15, mask 1000 to 255 and stride -7
    // to 1, so both records must agree for every formula.
    setBits (outside, -4, 99, 1000, -7);
    setBits (clamped, 0, 15, 255, 1);

    for (int formula = 0; formula < numBitwiseFormulas; ++formula)
        for (const int step : { 0, 3, 10 })
            EXPECT_EQ (bitsOf (bitwise (outside, formula, step, 16)),
                       bitsOf (bitwise (clamped, formula, step, 16)))
                << "formula " << formula << " step " << step;

    // A mask of 0 must behave as a mask of 3; only sawModulo at step 2 is checked.
    setBits (outside, 5, 8, 0, 5);
    setBits (clamped, 5, 8, 3, 5);
    EXPECT_EQ (bitsOf (bitwise (outside, BitwiseFormula::sawModulo, 2, 16)), bitsOf (bitwise (clamped, BitwiseFormula::sawModulo, 2, 16)));
}

TEST (BitwiseFamily, EveryFormulaStaysWithinUnitRange)
{
    RuntimeParameters parameters;

    for (const int mask : { 3, 63, 100, 255 })
        for (const int stride : { 1, 5, 32 })
        {
            // Shift A is set to its maximum of 15, and the masks include 100, which is not one
            // less than a power of two; ASSERT stops the loops at the first value outside [-1, 1].
            setBits (parameters, 15, 0, mask, stride);

            for (int formula = 0; formula < numBitwiseFormulas; ++formula)
                for (int step = 0; step < 64; ++step)
                {
                    const double v = bitwise (parameters, formula, step, 64);
                    ASSERT_GE (v, -1.0);
                    ASSERT_LE (v, 1.0);
                }
        }
}
