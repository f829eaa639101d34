#pragma once

#include "math/ChoiceIndex.h"

#include <array>
#include <cstddef>

// The five formula families, in the order of the "mathFamily" choice; the
// index is what saved projects store.
enum class MathFamily
{
    waves, geometry, sequences, chaos, bitwise
};

// The choice items, one per enumerator in enumerator order.
inline constexpr std::array<const char*, 5> mathFamilyNames { "Waves", "Geometry", "Sequences", "Chaos", "Bitwise" };

static_assert (static_cast<std::size_t> (MathFamily::bitwise) + 1 == mathFamilyNames.size());
