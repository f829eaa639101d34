#pragma once

#include "parameters/ParameterAccess.h"

#include <algorithm>

// A continuous parameter as the views draw it: read as the sound reads it and
// held within the table's range, so that a value a host pushed past either
// end draws at that end.
template <ParameterIndex index>
float readParameterWithinRange (const juce::AudioProcessorValueTreeState& state) noexcept
{
    static_assert (specOf (index).kind == ParameterKind::continuous);

    const auto& spec = specOf (index);
    const float value = readParameterValue<index> (state);
    return value < spec.minimum ? spec.minimum : std::min (value, spec.maximum);
}

// A choice item as the editor writes it in capitals, for example "PING PONG".
inline juce::String upperCaseChoice (ParameterIndex index, int item)
{
    return juce::String (specOf (index).choices[static_cast<size_t> (item)]).toUpperCase();
}
