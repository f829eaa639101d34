/*
 * Refreshes the processor's runtime record from cached parameter sources, walking fields in the
 * order the cache was filled; a missing source converts from NaN.
 */
#include "core/PluginProcessor.h"

#include "core/ParameterValue.h"

#include <limits>
#include <type_traits>

void QuillmereAudioProcessor::updateRuntimeParameters() noexcept
{
    std::size_t position = 0;

    visitRuntimeFields (runtime, [this, &position] (ParameterIndex index, auto& field)
    {
        using Field = std::remove_reference_t<decltype (field)>;

        const auto* source = runtimeParameterSources[position++];
        const double value = source != nullptr ? static_cast<double> (source->load (std::memory_order_relaxed))
                                               : std::numeric_limits<double>::quiet_NaN();
        field = convertParameterValue<Field> (index, value);
    });
}
