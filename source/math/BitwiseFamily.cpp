/*
 * Evaluates the Bitwise formulas. evaluate clamps the four knobs and wraps the visited step. It
 * packs them, with a derived time counter, into one BitSettings that the chosen row's function
 * reads. Each formula either masks an unsigned 32-bit expression and maps it to -1 ... 1 through
 * scaled, or returns only +1 or -1 through sign. The three automata share runAutomaton, which
 * starts from one live cell and runs a number of generations taken from Shift B plus the step.
 * They then narrow the 32-bit row to the mask, by shifting it or by folding its bytes together.
 */
#include "math/BitwiseFamily.h"

#include "math/MathHelpers.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace
{
using namespace MathHelpers;
using BitwiseFamily::BitSettings;
using u32 = std::uint32_t;

// Maps 0 ... mask linearly onto -1 ... 1: with mask 7, v 0 gives -1, v 7 gives 1 and v 3 gives
// -1/7. Callers mask v first, so the result stays in range. After evaluate's clamp the mask is at
// least 3, so the division is never by zero.
double scaled (u32 v, u32 mask) noexcept
{
    return 2.0 * static_cast<double> (v) / static_cast<double> (mask) - 1.0;
}

double sign (bool positive) noexcept { return positive ? 1.0 : -1.0; }

//==============================================================================
// Cellular automata: a 32-bit row started from bit 15 and run for
// ((B + step) mod 24) + 1 generations.

int generationsOf (const BitSettings& s) noexcept
{
    // Always 1 ... 24: with Shift B 3 at step 22, 25 mod 24 is 1, so two generations run.
    return positiveModulo (s.shiftBPlusStep, 24) + 1;
}

template <typename Rule>
u32 runAutomaton (const BitSettings& s, Rule rule) noexcept
{
    u32 row = 0x8000u;
    const int generations = generationsOf (s);

    for (int i = 0; i < generations; ++i)
        row = rule (row);

    return row;
}

u32 nextRowOfRule30 (u32 row) noexcept { return (row << 1) ^ (row | (row >> 1)); }

u32 nextRowOfRule90 (u32 row) noexcept { return (row << 1) ^ (row >> 1); }

// Cells 1 ... 30 look up their three-cell neighbourhood in the rule number; the
// edge cells 0 and 31 die.
u32 nextRowOfRule110 (u32 row) noexcept
{
    constexpr u32 ruleNumber = 110;
    u32 next = 0;

    // (row >> (i - 1)) & 7 reads cells i-1, i and i+1 as a number 0 ... 7, and cell i lives when
    // that bit of 110 is set. From the single cell 15, cells 14, 15 and 16 see 4, 2 and 1. Since
    // 110 has bits 1 and 2 set but not bit 4, cells 14 and 15 live.
    for (u32 i = 1; i <= 30; ++i)
        if ((ruleNumber >> ((row >> (i - 1)) & 7u)) & 1u)
            next |= 1u << i;

    return next;
}

u32 shiftedRow (const BitSettings& s, u32 row) noexcept
{
    return (row >> (s.shiftA & 7u)) & s.mask;
}

u32 foldedRow (const BitSettings& s, u32 row) noexcept
{
    return (row ^ (row >> 8) ^ (row >> 16) ^ (row >> 24)) & s.mask;
}
} // namespace

namespace BitwiseFamily
{
double sawModulo (const BitSettings& s) noexcept
{
    return scaled (s.time % (s.mask + 1u), s.mask);
}

double roofModulo (const BitSettings& s) noexcept
{
    // p runs 0 ... 2*mask - 1 and is mirrored above mask: with mask 7, p 10 becomes 14 - 10 = 4.
    const u32 period = 2u * s.mask;
    const u32 p = s.time % period;
    return scaled ((p <= s.mask ? p : period - p) & s.mask, s.mask);
}

double xorInterference (const BitSettings& s) noexcept
{
    const u32 m = s.mask + 1u;
    return scaled (((s.time % m) ^ ((s.stride * s.time) % m)) & s.mask, s.mask);
}

double andShift (const BitSettings& s) noexcept
{
    const u32 t = s.time;
    return scaled ((s.stride * t) & (t >> s.shiftA) & s.mask, s.mask);
}

double orShift (const BitSettings& s) noexcept
{
    const u32 t = s.time;
    return scaled (((s.stride * t) | (t >> s.shiftB)) & s.mask, s.mask);
}

double visionary (const BitSettings& s) noexcept
{
    const u32 t = s.time;
    return scaled ((5u * t) & (t >> s.shiftB) & s.mask, s.mask);
}

double robotArp (const BitSettings& s) noexcept
{
    const u32 t = s.time;
    return scaled ((t * ((t >> s.shiftA) | (t >> s.shiftB))) & s.mask, s.mask);
}

double skaBeat (const BitSettings& s) noexcept
{
    const u32 t = s.time;
    return scaled (((t >> s.shiftA) * (t & s.stride)) & s.mask, s.mask);
}

// The time value's low bits, as many as the mask has, in reverse order.
double bitReverse (const BitSettings& s) noexcept
{
    // width counts the bits up to the mask's highest set bit. Mask 5 gives 3, so time bits 0 ... 2
    // are mirrored: low bits 001 become 100, that is 4.
    const auto width = static_cast<int> (std::bit_width (s.mask));
    u32 reversed = 0;

    for (int i = 0; i < width; ++i)
        if ((s.time >> i) & 1u)
            reversed |= 1u << (width - 1 - i);

    return scaled (reversed & s.mask, s.mask);
}

double sierpinski (const BitSettings& s) noexcept
{
    return sign (((s.stride * s.step + s.shiftA + 1u) & s.step & s.mask) == 0);
}

double grayCode (const BitSettings& s) noexcept
{
    const u32 t = s.time;
    return scaled ((t ^ (t >> 1)) & s.mask, s.mask);
}

double rule30 (const BitSettings& s) noexcept
{
    return scaled (shiftedRow (s, runAutomaton (s, nextRowOfRule30)), s.mask);
}

double rule90 (const BitSettings& s) noexcept
{
    return scaled (shiftedRow (s, runAutomaton (s, nextRowOfRule90)), s.mask);
}

double popcount (const BitSettings& s) noexcept
{
    // With mask 3 and one of its two bits set in time, the result is 2 * 1 / 2 - 1 = 0; the max
    // only matters for a zero mask.
    const int maskBits = std::max (std::popcount (s.mask), 1);
    return 2.0 * static_cast<double> (std::popcount (s.time & s.mask)) / static_cast<double> (maskBits) - 1.0;
}

double bitRotate (const BitSettings& s) noexcept
{
    const u32 b = s.time & 0xFFu;
    const u32 r = s.shiftA & 7u;

    if (r == 0)
        return scaled (b & s.mask, s.mask);

    return scaled ((((b << r) | (b >> (8u - r))) & 0xFFu) & s.mask, s.mask);
}

double walsh (const BitSettings& s) noexcept
{
    return sign ((std::popcount (s.step & s.mask) & 1) != 0);
}

double rule110 (const BitSettings& s) noexcept
{
    return scaled (foldedRow (s, runAutomaton (s, nextRowOfRule110)), s.mask);
}

double mortonInterleave (const BitSettings& s) noexcept
{
    const u32 a = s.stride * s.step;
    const u32 b = s.time >> s.shiftA;
    u32 word = 0;

    for (u32 bit = 0; bit < 4; ++bit)
    {
        word |= ((a >> bit) & 1u) << (2u * bit);
        word |= ((b >> bit) & 1u) << (2u * bit + 1u);
    }

    return scaled (word & s.mask, s.mask);
}

double xorFold (const BitSettings& s) noexcept
{
    // A shift of 0 would XOR time with itself and cancel it, so each shift is raised to at least
    // 1.
    const u32 a = std::max (s.shiftA, 1u);
    const u32 b = std::max (s.shiftB, 1u);
    return scaled ((s.time ^ (s.time >> a) ^ (s.time >> b) ^ (s.time >> 16)) & s.mask, s.mask);
}

double dragonTurn (const BitSettings& s) noexcept
{
    // m & (0 - m) isolates m's lowest set bit, and the result is +1 when the next bit up is also
    // set. With stride 1 at step 2, m is 3 and its lowest bit is 1; bit 1 is set, so +1.
    const u32 m = s.stride * s.step + 1u;
    const u32 lowestBit = m & (0u - m);
    return sign (((2u * lowestBit) & m) != 0);
}

double evaluate (const Knobs& parameters, int formulaIndex, int visitedStep, int stepCount) noexcept
{
    const auto* row = findRow (formulas, formulaIndex);

    if (row == nullptr)
        return 0.0;

    const int n = effectiveStepCount (stepCount);
    const int k = positiveModulo (visitedStep, n);

    const auto shiftA = static_cast<u32> (std::clamp (parameters.bitShiftA, 0, 15));
    const auto shiftB = static_cast<u32> (std::clamp (parameters.bitShiftB, 0, 15));
    const auto mask = static_cast<u32> (std::clamp (parameters.bitMask, 3, 255));
    const auto stride = static_cast<u32> (std::max (parameters.bitStride, 1));
    const auto step = static_cast<u32> (k);

    // The time counter wraps modulo 2^32. With mask 255, stride 1 and step 0 it is 255 + 257 =
    // 512, and each further step adds 257 * stride.
    const BitSettings s { shiftA, shiftB, mask, stride, step,
                          mask + 257u * stride * (step + 1u),
                          static_cast<int> (shiftB) + k };

    return row->evaluate (s);
}
} // namespace BitwiseFamily
