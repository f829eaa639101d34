#pragma once

#include "parameters/ParameterTable.h"
#include "math/MathHelpers.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

// Turns the value a host has set (in the parameter's own units, possibly out
// of range or not a number at all) into what the instrument acts on. The audio
// thread's per-block snapshot and every view read values through this one
// rule, so the editor never shows something the sound does not do.
template <typename Value>
Value convertParameterValue (ParameterIndex index, double value) noexcept
{
    const auto& spec = specOf (index);

    if (! std::isfinite (value))
        return defaultValueAs<Value> (index);

    if constexpr (std::is_same_v<Value, bool>)
    {
        // A two-item choice read as a flag is on from its second item.
        if (spec.kind == ParameterKind::toggle)
            return value >= 0.5;
        return MathHelpers::roundHalfEven (value) > 0.0;
    }
    else if constexpr (std::is_same_v<Value, int>)
    {
        // Rounded and clamped in double precision, so that even absurd host
        // values land on the nearer end of the range.
        const double rounded = MathHelpers::roundHalfEven (value);
        return static_cast<int> (std::clamp (rounded, static_cast<double> (spec.minimum), static_cast<double> (spec.maximum)));
    }
    else
    {
        return static_cast<Value> (value);
    }
}
