#pragma once

#include "math/ChoiceIndex.h"

#include <array>
#include <cstddef>

// The choices that turn a formula's values into steps: the order steps are
// visited in, how a value is brought into range, what sets the pitch, the
// gate and the velocity. Each enumerator's index is what its choice parameter
// stores, and each name list, in enumerator order, gives that choice's items.

enum class Traversal { forward, reverse, pingPong, goldenJump, primeJump, bitReverse };
inline constexpr std::array<const char*, 6> traversalNames { "Forward", "Reverse", "Ping Pong", "Golden Jump", "Prime Jump", "Bit Reverse" };

enum class ValueWrap { clamp, wrap, fold, soft };
inline constexpr std::array<const char*, 4> valueWrapNames { "Clamp", "Wrap", "Fold", "Soft" };

enum class PitchSource { value, absolute, delta, alternating };
inline constexpr std::array<const char*, 4> pitchSourceNames { "Value", "Absolute", "Delta", "Alternating" };

enum class GateSource { fixed, positive, threshold, fibonacciWord, thueMorse, prime, sierpinski, magnitude };
inline constexpr std::array<const char*, 8> gateSourceNames { "Fixed", "Positive", "Threshold", "Fibonacci Word",
                                                              "Thue-Morse", "Prime", "Sierpinski", "Magnitude" };

enum class VelocitySource { fixed, magnitude, height, golden, logistic };
inline constexpr std::array<const char*, 5> velocitySourceNames { "Fixed", "Magnitude", "Height", "Golden", "Logistic" };

static_assert (static_cast<std::size_t> (Traversal::bitReverse) + 1 == traversalNames.size());
static_assert (static_cast<std::size_t> (ValueWrap::soft) + 1 == valueWrapNames.size());
static_assert (static_cast<std::size_t> (PitchSource::alternating) + 1 == pitchSourceNames.size());
static_assert (static_cast<std::size_t> (GateSource::magnitude) + 1 == gateSourceNames.size());
static_assert (static_cast<std::size_t> (VelocitySource::logistic) + 1 == velocitySourceNames.size());
