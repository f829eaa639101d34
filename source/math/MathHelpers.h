#pragma once

#include <cmath>
#include <cstdint>

// Arithmetic conventions every formula family shares. Each is written out so
// that the sequencer, the editor and the MIDI export compute identical bits.
namespace MathHelpers
{
// The double nearest (1 + sqrt 5) / 2.
inline constexpr double phi = 1.618033988749895;
inline constexpr double pi = 3.141592653589793;
inline constexpr double twoPi = 6.283185307179586;

// Patterns need at least two steps to have a direction.
constexpr int effectiveStepCount (int steps) noexcept { return steps >= 3 ? steps : 2; }

// The remainder in 0 ... m - 1, also for negative a.
constexpr int positiveModulo (int a, int m) noexcept
{
    const int r = a % m;
    return r < 0 ? r + m : r;
}

// Round to nearest, ties to even, independent of the FPU's rounding mode.
inline double roundHalfEven (double x) noexcept
{
    const double lower = std::floor (x);
    const double difference = x - lower;

    if (difference > 0.5)
        return lower + 1.0;

    if (difference < 0.5)
        return lower;

    return std::fmod (lower, 2.0) == 0.0 ? lower : lower + 1.0;
}

inline int roundHalfEvenToInt (double x) noexcept { return static_cast<int> (roundHalfEven (x)); }

inline double frac (double x) noexcept { return x - std::floor (x); }

inline bool isFinite (double x) noexcept { return std::isfinite (x); }
} // namespace MathHelpers
