/*
 * Looks up each runtime field's parameter once into a pointer array, then reads and converts every
 * field each block by walking the fields in that same order.
 */
#include "core/RuntimeParameterReader.h"

#include "parameters/ParameterValue.h"

#include <cstddef>
#include <limits>
#include <type_traits>

RuntimeParameterReader::RuntimeParameterReader (const juce::AudioProcessorValueTreeState& state)
{
    // Only the indices matter here, so a throwaway record is walked.
    RuntimeParameters unused;
    std::size_t position = 0;
    visitEveryRuntimeField (unused, [this, &state, &position] (ParameterIndex index, auto&)
    {
        sources[position++] = state.getRawParameterValue (idOf (index));
    });
}

void RuntimeParameterReader::read (RuntimeParameters& record) const noexcept
{
    std::size_t position = 0;

    visitEveryRuntimeField (record, [this, &position] (ParameterIndex index, auto& field)
    {
        using Field = std::remove_reference_t<decltype (field)>;

        const auto* source = sources[position++];
        // A field with no parameter reaches the conversion as NaN.
        const double value = source != nullptr ? static_cast<double> (source->load (std::memory_order_relaxed))
                                               : std::numeric_limits<double>::quiet_NaN();
        field = convertParameterValue<Field> (index, value);
    });
}
