/*
 * Declares the Bitwise family's formula table and its entry point. Each row pairs an enumerator
 * with a display name, an evaluator taking BitSettings, a short formula text and a help text.
 * names collects the display names at compile time. A caller hands evaluate the knobs as Knobs,
 * with a formula index, a visited step and a step count. evaluate clamps the knobs, builds one
 * BitSettings and calls that row's evaluator. The static_assert after the table ties the rows to
 * the enumeration at compile time.
 */
#pragma once

#include "math/FormulaRow.h"

#include <array>
#include <cstdint>

// The Bitwise family: one-line integer expressions of a step-derived time value,
// masked and scaled to -1 ... 1, and three one-dimensional cellular automata.
// All arithmetic is on 32-bit unsigned integers: shifts are logical and
// products wrap modulo 2^32.
enum class BitwiseFormula
{
    // Listed in the same order as the rows of formulas. The static_assert that names dragonTurn
    // checks the rows against this order, so a new formula needs an enumerator and a row in
    // matching positions.
    sawModulo, roofModulo, xorInterference, andShift, orShift, visionary, robotArp, skaBeat,
    bitReverse, sierpinski, grayCode, rule30, rule90, popcount, bitRotate, walsh, rule110,
    mortonInterleave, xorFold, dragonTurn
};

namespace BitwiseFamily
{
// Everything an evaluator reads, built once per evaluation by evaluate from the clamped knobs and
// the wrapped step. Each evaluator reads only some of the fields; the help texts name the knobs it
// ignores.
struct BitSettings
{
    std::uint32_t shiftA;  // "bitShiftA", 0 ... 15
    std::uint32_t shiftB;  // "bitShiftB", 0 ... 15
    std::uint32_t mask;    // "bitMask", 3 ... 255
    std::uint32_t stride;  // "bitStride", at least 1
    std::uint32_t step;    // visited step mod n
    std::uint32_t time;    // mask + 257 * stride * (step + 1)
    // Shift B plus the wrapped step, kept signed. Only the three automata read it, running (value
    // mod 24) + 1 generations. With Shift B 23 that is 24 generations at step 0 and 1 at step 1.
    int shiftBPlusStep;
};

using Evaluator = double (*) (const BitSettings&) noexcept;

// The expressions, defined in BitwiseFamily.cpp; each gives a value in -1 ... 1.
double sawModulo (const BitSettings&) noexcept;
double roofModulo (const BitSettings&) noexcept;
double xorInterference (const BitSettings&) noexcept;
double andShift (const BitSettings&) noexcept;
double orShift (const BitSettings&) noexcept;
double visionary (const BitSettings&) noexcept;
// The product wraps modulo 2^32 before the mask, so only its low bits, as many as the mask keeps,
// reach the output.
double robotArp (const BitSettings&) noexcept;
double skaBeat (const BitSettings&) noexcept;
// Reverses bit_width(mask) bits, so a mask like 5 still reverses three bits before the mask clears
// bit 1.
double bitReverse (const BitSettings&) noexcept;
// Returns only +1 or -1, giving a two-note line, and so do walsh and dragonTurn.
double sierpinski (const BitSettings&) noexcept;
double grayCode (const BitSettings&) noexcept;
// Rule 30 and Rule 90 narrow the row by shifting it right by Shift A mod 8; rule110 instead
// XOR-folds the row's four bytes.
double rule30 (const BitSettings&) noexcept;
double rule90 (const BitSettings&) noexcept;
// Moves in units of 2 / popcount(mask): mask 7 has three bits, so the only values are -1, -1/3,
// 1/3 and 1.
double popcount (const BitSettings&) noexcept;
// Only the time counter's low byte is rotated, and Shift A 8 ... 15 rotate like 0 ... 7. With
// Shift A 3, byte 1000 0001 becomes 0000 1100.
double bitRotate (const BitSettings&) noexcept;
// Reads only step and mask, so a step gives the same sign whatever Stride and the shifts are.
double walsh (const BitSettings&) noexcept;
double rule110 (const BitSettings&) noexcept;
// Takes four bits from each operand, so the interleaved word fits in one byte, 0 ... 255, before
// the mask.
double mortonInterleave (const BitSettings&) noexcept;
// Shifts of 0 are raised to 1 inside, so Shift A or Shift B 0 and 1 sound alike.
double xorFold (const BitSettings&) noexcept;
// Reads only step and stride; the mask and both shifts have no effect on it.
double dragonTurn (const BitSettings&) noexcept;

// clang-format off
inline constexpr std::array<FormulaRow<BitwiseFormula, Evaluator>, 20> formulas { {
    { BitwiseFormula::sawModulo, "Saw Modulo", sawModulo,
      "y = ((time mod (mask+1))/mask)*2 - 1",
      "The time counter T = Mask + 257*Stride*(step + 1) taken mod Mask + 1: a sawtooth that moves "
      "257*Stride per step and wraps at Mask.\n\n"
      "MUSICAL USE: With Mask 63 or 255, 257 wraps to 1 and the saw climbs exactly Stride per step; "
      "other masks make it leap. Shift A and Shift B are unused." },
    { BitwiseFormula::roofModulo, "Roof Modulo", roofModulo,
      "p = time mod (2*mask); y = triangle(p,mask)",
      "The time counter folded into a triangle: p = T mod (2*Mask) rises to Mask and mirrors back down, "
      "then is ANDed with Mask. Each step moves 257*Stride.\n\n"
      "MUSICAL USE: Masks of all ones, like 7 or 255, leave the fold intact; other masks knock bits out "
      "and roughen it. Stride sets the step along the roof." },
    { BitwiseFormula::xorInterference, "XOR Interference", xorInterference,
      "y = ((time mod M) XOR ((time*stride) mod M)) AND mask",
      "Two ramps, T and Stride*T, each taken mod Mask + 1 and combined with XOR, so their bit patterns "
      "interfere like two gears of different sizes.\n\n"
      "MUSICAL USE: Stride sets the ratio of the ramps: at 1 they cancel to the lowest note, other "
      "values give lattice-like figures. The shifts are ignored." },
    { BitwiseFormula::andShift, "AND Shift", andShift,
      "y = ((time*stride) AND (time >> shiftA)) AND mask",
      "Stride*T ANDed with T shifted right by Shift A, then masked: a bit survives only where both the "
      "fast multiplied counter and the slow shifted one have it.\n\n"
      "MUSICAL USE: AND clears bits, so the line leans low. Shift A sets the slow layer's tempo, Stride "
      "the fast one's. Shift B has no part in it." },
    { BitwiseFormula::orShift, "OR Shift", orShift,
      "y = ((time*stride) OR (time >> shiftB)) AND mask",
      "Stride*T ORed with T shifted right by Shift B, then masked: a bit is set wherever the multiplied "
      "counter or the slow shifted one has it.\n\n"
      "MUSICAL USE: OR fills bits in, so the line leans towards the top of the range. A larger Shift B "
      "slows the second layer, Stride speeds the first. Shift A is unused." },
    { BitwiseFormula::visionary, "Visionary", visionary,
      "y = ((5*time) AND (time >> shiftB)) AND mask",
      "(5*T) AND (T >> Shift B), masked: in the style of one-line bytebeat music, five times the "
      "counter is gated by a slower copy of itself.\n\n"
      "MUSICAL USE: Shift B sets the gating layer's tempo and Stride the counter's step, giving "
      "stuttering figures that lean low; Mask sets the range. Shift A is not involved." },
    { BitwiseFormula::robotArp, "Robot Arp", robotArp,
      "y = time * ((time >> shiftA) OR (time >> shiftB)) AND mask",
      "T times ((T >> Shift A) OR (T >> Shift B)), masked: the counter multiplied by two slower copies "
      "of itself, giving stepped, arpeggio-like cycles.\n\n"
      "MUSICAL USE: Shift A and Shift B act like two clock dividers whose OR scales the counter; "
      "setting them equal leaves one. Stride sets the step, Mask the range." },
    { BitwiseFormula::skaBeat, "Ska Beat", skaBeat,
      "y = (time >> shiftA) * (time AND stride) AND mask",
      "(T >> Shift A) times (T AND Stride), masked: a slow counter multiplied by the low time bits that "
      "Stride lets through, which switch on and off.\n\n"
      "MUSICAL USE: Stride works twice, as time step and as gate: a power-of-two Stride gives an on/off "
      "pattern that drops to the lowest note. Shift B is unused." },
    { BitwiseFormula::bitReverse, "Bit Reverse", bitReverse,
      "y = reverseBits(time,width) AND mask",
      "The low bits of the time counter in reverse order, as many as Mask has: the fastest-changing bit "
      "becomes the most significant, as in van der Corput.\n\n"
      "MUSICAL USE: An odd Stride flips the top bit every step, so the line alternates high and low "
      "halves. Mask sets the resolution; the shifts are unused." },
    { BitwiseFormula::sierpinski, "Sierpinski", sierpinski,
      "y = +1 if (step AND yCoord)==0, else -1",
      "A Sierpinski test: +1 when step AND (Stride*step + Shift A + 1) AND Mask is zero, else -1, "
      "sampling Pascal's triangle mod 2 along a line.\n\n"
      "MUSICAL USE: A two-note rhythm with self-similar gaps. Stride and Shift A tilt and offset the "
      "line through the triangle; Mask ignores high bits. Shift B is not read." },
    { BitwiseFormula::grayCode, "Gray Code", grayCode,
      "g = time XOR (time >> 1); y = g AND mask",
      "The reflected binary Gray code of the time counter, T XOR (T >> 1), then masked. Consecutive "
      "Gray codes differ in a single bit.\n\n"
      "MUSICAL USE: A stepped, mirror-patterned line: Mask chooses how many bits are heard and Stride "
      "how far the counter moves each step. Neither shift is used." },
    { BitwiseFormula::rule30, "Rule 30", rule30,
      "state(n+1) = Rule30(state(n)); y = shifted state AND mask",
      "Wolfram's Rule 30 grown from one live cell: step k shows generation Shift B + k + 1, wrapping "
      "after 24, shifted right by Shift A (mod 8) and masked.\n\n"
      "MUSICAL USE: Chaotic growth gives irregular but repeatable lines: Shift B picks where the growth "
      "starts, Shift A which cells are heard." },
    { BitwiseFormula::rule90, "Rule 90", rule90,
      "state(n+1) = left XOR right; y = shifted state AND mask",
      "Rule 90, each cell the XOR of its neighbours, grows Pascal's triangle mod 2 from one cell; step "
      "k plays generation (Shift B + k) mod 24, plus one.\n\n"
      "MUSICAL USE: Nested triangles that thin out and fill in again. Shift B sets the first "
      "generation, Shift A (mod 8) the window, Mask the range." },
    { BitwiseFormula::popcount, "Popcount", popcount,
      "y = 2*popcount(time AND mask)/popcount(mask) - 1",
      "Counts how many of Mask's bits are also set in the time counter, divided by the number of bits "
      "in Mask: -1 when none are set, +1 when all are.\n\n"
      "MUSICAL USE: A Mask with few bits gives a coarse ladder of few notes, one with many bits a finer "
      "one; Stride changes how the bits turn over." },
    { BitwiseFormula::bitRotate, "Bit Rotate", bitRotate,
      "y = rotateLeft8(time,shiftA) AND mask",
      "The low byte of the time counter rotated left by Shift A (mod 8) within 8 bits, then masked: the "
      "bits keep their pattern but fast bits move up.\n\n"
      "MUSICAL USE: Shift A 0 or 8 leaves the byte alone; other values lift the fastest bits, trading "
      "smooth runs for wide leaps. Mask filters, Stride sets the speed." },
    { BitwiseFormula::walsh, "Walsh", walsh,
      "y = (-1)^(popcount(step AND mask))",
      "A Walsh function of the step number: +1 when step AND Mask has an odd number of ones, -1 when "
      "even. Mask alone decides which Walsh function plays.\n\n"
      "MUSICAL USE: Square-wave rhythms of two notes shaped only by Mask's low bits; Mask 3 repeats a "
      "low, high, high, low figure. Stride and both shifts are unused." },
    { BitwiseFormula::rule110, "Rule 110", rule110,
      "state(n+1) = Rule110(state(n)); y = folded state AND mask",
      "Rule 110, a Turing-complete automaton, grown from one cell and read at generation Shift B + k + "
      "1 for step k, wrapping after 24, XOR-folded to a byte.\n\n"
      "MUSICAL USE: Structures creep sideways as generations pass, mixing order and surprise. Shift B "
      "sets the first generation; Shift A and Stride do nothing." },
    { BitwiseFormula::mortonInterleave, "Morton Interleave", mortonInterleave,
      "y = interleaveBits(step*stride, time >> shiftA) AND mask",
      "A Morton (Z-order) code: the low four bits of Stride*step and of T >> Shift A interleaved into "
      "one byte, step bits even and time bits odd, then masked.\n\n"
      "MUSICAL USE: The odd positions weigh more, so the shifted time counter shapes the broad contour "
      "and the step count the detail. Shift B has no effect." },
    { BitwiseFormula::xorFold, "XOR Fold", xorFold,
      "y = time XOR (time>>shiftA) XOR (time>>shiftB) XOR (time>>16)",
      "The time counter XORed with itself shifted right by Shift A, Shift B and 16 (a shift of 0 counts "
      "as 1), then masked, folding slow and fast bits together.\n\n"
      "MUSICAL USE: Each shift adds a layer at its own tempo, like a clock divider, and equal shifts "
      "cancel their layers. Stride sets the speed." },
    { BitwiseFormula::dragonTurn, "Dragon Turn", dragonTurn,
      "n=step*stride+1; lowbit=n AND (-n); y = dragonTurn(n)",
      "The dragon curve's turns at m = Stride*step + 1: +1 when the bit above the lowest set bit of m "
      "is 1, else -1, as in regular paperfolding.\n\n"
      "MUSICAL USE: Stride 1 plays the full aperiodic sequence, Stride 2 a plain alternation and "
      "multiples of 4 a single note. Shift A, Shift B and Mask are unused." }
} };
// clang-format on

static_assert (isInEnumeratorOrder (formulas, BitwiseFormula::dragonTurn));

// The display names in the rows' order, extracted at compile time from each row's name field.
inline constexpr auto names = textColumn (formulas, &FormulaRow<BitwiseFormula, Evaluator>::name);

// The family's knobs as the parameter record holds them (same names and
// types), so that the family needs nothing but these four values.
struct Knobs
{
    // Held unclamped as the parameter record gives it; evaluate clamps both shifts to 0 ... 15.
    int bitShiftA {};
    int bitShiftB {};
    // evaluate clamps this to 3 ... 255, which keeps scaled from dividing by zero.
    int bitMask {};
    // evaluate raises this to at least 1 and sets no upper limit, so a large stride makes the time
    // counter wrap modulo 2^32.
    int bitStride {};
};

// Formula `formulaIndex` (0 for an index outside the table) at a visited step
// of an n-step pattern, with the knobs as `parameters` holds them.
double evaluate (const Knobs& parameters, int formulaIndex, int visitedStep, int stepCount) noexcept;
} // namespace BitwiseFamily
