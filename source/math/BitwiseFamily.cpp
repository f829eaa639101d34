#include "core/PluginProcessor.h"
#include "math/MathHelpers.h"

#include <algorithm>
#include <bit>
#include <cstdint>

// The Bitwise family: one-line integer expressions of a step-derived time value,
// masked and scaled to -1 ... 1, and three one-dimensional cellular automata.
// All arithmetic is on 32-bit unsigned integers: shifts are logical and
// products wrap modulo 2^32.

namespace
{
using namespace MathHelpers;
using u32 = std::uint32_t;

struct BitSettings
{
    u32 shiftA;  // "bitShiftA", 0 ... 15
    u32 shiftB;  // "bitShiftB", 0 ... 15
    u32 mask;    // "bitMask", 3 ... 255
    u32 stride;  // "bitStride", at least 1
    u32 step;    // visited step mod n
    u32 time;    // mask + 257 * stride * (step + 1)
    int shiftBPlusStep;
};

double scaled (u32 v, u32 mask) noexcept
{
    return 2.0 * static_cast<double> (v) / static_cast<double> (mask) - 1.0;
}

double sign (bool positive) noexcept { return positive ? 1.0 : -1.0; }

u32 roofModulo (const BitSettings& s) noexcept
{
    const u32 period = 2u * s.mask;
    const u32 p = s.time % period;
    return (p <= s.mask ? p : period - p) & s.mask;
}

u32 xorInterference (const BitSettings& s) noexcept
{
    const u32 m = s.mask + 1u;
    return ((s.time % m) ^ ((s.stride * s.time) % m)) & s.mask;
}

u32 reversedTime (const BitSettings& s) noexcept
{
    const auto width = static_cast<int> (std::bit_width (s.mask));
    u32 reversed = 0;

    for (int i = 0; i < width; ++i)
        if ((s.time >> i) & 1u)
            reversed |= 1u << (width - 1 - i);

    return reversed & s.mask;
}

u32 rotatedLowByte (const BitSettings& s) noexcept
{
    const u32 b = s.time & 0xFFu;
    const u32 r = s.shiftA & 7u;

    if (r == 0)
        return b & s.mask;

    return (((b << r) | (b >> (8u - r))) & 0xFFu) & s.mask;
}

u32 mortonInterleave (const BitSettings& s) noexcept
{
    const u32 a = s.stride * s.step;
    const u32 b = s.time >> s.shiftA;
    u32 word = 0;

    for (u32 bit = 0; bit < 4; ++bit)
    {
        word |= ((a >> bit) & 1u) << (2u * bit);
        word |= ((b >> bit) & 1u) << (2u * bit + 1u);
    }

    return word & s.mask;
}

u32 xorFold (const BitSettings& s) noexcept
{
    const u32 a = std::max (s.shiftA, 1u);
    const u32 b = std::max (s.shiftB, 1u);
    return (s.time ^ (s.time >> a) ^ (s.time >> b) ^ (s.time >> 16)) & s.mask;
}

//==============================================================================
// Cellular automata: a 32-bit row started from bit 15 and run for
// ((B + step) mod 24) + 1 generations.

int generationsOf (const BitSettings& s) noexcept
{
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

u32 rule30 (u32 row) noexcept { return (row << 1) ^ (row | (row >> 1)); }

u32 rule90 (u32 row) noexcept { return (row << 1) ^ (row >> 1); }

// Cells 1 ... 30 look up their three-cell neighbourhood in the rule number; the
// edge cells 0 and 31 die.
u32 rule110 (u32 row) noexcept
{
    constexpr u32 ruleNumber = 110;
    u32 next = 0;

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

//==============================================================================
double popcountLevel (const BitSettings& s) noexcept
{
    const int maskBits = std::max (std::popcount (s.mask), 1);
    return 2.0 * static_cast<double> (std::popcount (s.time & s.mask)) / static_cast<double> (maskBits) - 1.0;
}

bool dragonTurnsRight (const BitSettings& s) noexcept
{
    const u32 m = s.stride * s.step + 1u;
    const u32 lowestBit = m & (0u - m);
    return ((2u * lowestBit) & m) != 0;
}
} // namespace

double QuillmereAudioProcessor::evaluateBitwiseFormula (int formulaIndex, int visitedStep, int stepCount) const noexcept
{
    const int n = effectiveStepCount (stepCount);
    const int k = positiveModulo (visitedStep, n);

    const auto shiftA = static_cast<u32> (std::clamp (runtime.bitShiftA, 0, 15));
    const auto shiftB = static_cast<u32> (std::clamp (runtime.bitShiftB, 0, 15));
    const auto mask = static_cast<u32> (std::clamp (runtime.bitMask, 3, 255));
    const auto stride = static_cast<u32> (std::max (runtime.bitStride, 1));
    const auto step = static_cast<u32> (k);

    const BitSettings s { shiftA, shiftB, mask, stride, step,
                          mask + 257u * stride * (step + 1u),
                          static_cast<int> (shiftB) + k };
    const u32 t = s.time;

    switch (formulaIndex)
    {
        case 0:  return scaled (t % (mask + 1u), mask);
        case 1:  return scaled (roofModulo (s), mask);
        case 2:  return scaled (xorInterference (s), mask);
        case 3:  return scaled ((stride * t) & (t >> shiftA) & mask, mask);
        case 4:  return scaled (((stride * t) | (t >> shiftB)) & mask, mask);
        case 5:  return scaled ((5u * t) & (t >> shiftB) & mask, mask);
        case 6:  return scaled ((t * ((t >> shiftA) | (t >> shiftB))) & mask, mask);
        case 7:  return scaled (((t >> shiftA) * (t & stride)) & mask, mask);
        case 8:  return scaled (reversedTime (s), mask);
        case 9:  return sign (((stride * step + shiftA + 1u) & step & mask) == 0);
        case 10: return scaled ((t ^ (t >> 1)) & mask, mask);
        case 11: return scaled (shiftedRow (s, runAutomaton (s, rule30)), mask);
        case 12: return scaled (shiftedRow (s, runAutomaton (s, rule90)), mask);
        case 13: return popcountLevel (s);
        case 14: return scaled (rotatedLowByte (s), mask);
        case 15: return sign ((std::popcount (step & mask) & 1) != 0);
        case 16: return scaled (foldedRow (s, runAutomaton (s, rule110)), mask);
        case 17: return scaled (mortonInterleave (s), mask);
        case 18: return scaled (xorFold (s), mask);
        case 19: return sign (dragonTurnsRight (s));
        default: return 0.0;
    }
}
