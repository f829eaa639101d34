#pragma once

#include "math/BitwiseFamily.h"
#include "math/ChaosFamily.h"
#include "math/GeometryFamily.h"
#include "math/MathFamily.h"
#include "math/SequencesFamily.h"
#include "math/WavesFamily.h"

// The family names and each family's formula names, in index order, read from
// the families' tables. The index is what the family's formula parameter
// stores, so this order is part of saved state.
namespace FormulaNames
{
inline constexpr auto& families = mathFamilyNames;
inline constexpr auto& waves = WavesFamily::names;
inline constexpr auto& geometry = GeometryFamily::names;
inline constexpr auto& sequences = SequencesFamily::names;
inline constexpr auto& chaos = ChaosFamily::names;
inline constexpr auto& bitwise = BitwiseFamily::names;
} // namespace FormulaNames
