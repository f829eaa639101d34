#pragma once

#include "parameters/ParameterTable.h"

#include <array>
#include <string>

// One patch: what a musician sees in the browser (name, category, one line
// of description) and a value for every parameter, in the parameter's own
// units (an index for a choice, 0 or 1 for a switch). A file that leaves a
// parameter out gives it the table's default, so `values` is always complete.
struct Preset
{
    std::string name;
    std::string category;
    std::string description;
    std::array<float, numParameters> values {};

    static Preset withDefaults (std::string name);
};

// The categories in the order the browser lists them: the five formula
// families, then the plain polyphonic synth, then whatever the user saved.
namespace PresetCategories
{
inline constexpr std::array<const char*, 6> factory { "Waves", "Geometry", "Sequences", "Chaos", "Bitwise", "Synth" };
inline constexpr const char* user = "User";

// The position of a factory category in `factory`, or factory.size() for any other.
std::size_t orderOf (const std::string& category) noexcept;
} // namespace PresetCategories
