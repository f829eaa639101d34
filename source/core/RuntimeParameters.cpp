#include "core/PluginProcessor.h"

#include "math/MathHelpers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace
{
const RuntimeParameters runtimeDefaults;

// Rounds to nearest with ties to even and clamps, both in double precision so
// that even absurd host values land on the nearer end of the range.
int roundAndClamp (double value, int minimum, int maximum) noexcept
{
    const double rounded = MathHelpers::roundHalfEven (value);
    return static_cast<int> (std::clamp (rounded, static_cast<double> (minimum), static_cast<double> (maximum)));
}
} // namespace

void QuillmereAudioProcessor::updateRuntimeParameters() noexcept
{
    std::size_t index = 0;

    visitRuntimeFields (runtime, runtimeDefaults, [this, &index] (const char*, auto& field, const auto& fallback, auto... range)
    {
        using Field = std::remove_reference_t<decltype (field)>;

        const auto* source = runtimeParameterSources[index++];
        const double value = source != nullptr ? static_cast<double> (source->load (std::memory_order_relaxed))
                                               : std::numeric_limits<double>::quiet_NaN();

        if (! std::isfinite (value))
        {
            field = fallback;
            return;
        }

        if constexpr (sizeof... (range) == 1)  // the int-backed slope flag
            field = MathHelpers::roundHalfEven (value) > 0.0;
        else if constexpr (std::is_same_v<Field, bool>)
            field = value >= 0.5;
        else if constexpr (std::is_same_v<Field, int>)
            field = roundAndClamp (value, range...);
        else
            field = static_cast<Field> (value);
    });
}
