#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/ParameterValue.h"

#include <limits>

// The one way code on the message thread reads a parameter's current value:
// typed by its kind, converted as the sound converts it, and falling back to
// the table's default when the host has sent something that is not a number.
template <ParameterIndex index>
ParameterValueType<index> readParameterValue (const juce::AudioProcessorValueTreeState& state) noexcept
{
    const auto* raw = state.getRawParameterValue (idOf (index));
    const double value = raw != nullptr ? static_cast<double> (raw->load (std::memory_order_relaxed))
                                        : std::numeric_limits<double>::quiet_NaN();
    return convertParameterValue<ParameterValueType<index>> (index, value);
}

// The host-facing parameter object of a table row; never null for a row of the table.
inline juce::RangedAudioParameter& parameterObject (const juce::AudioProcessorValueTreeState& state, ParameterIndex index)
{
    auto* parameter = state.getParameter (idOf (index));
    jassert (parameter != nullptr);
    return *parameter;
}

// A continuous row's range as the framework takes it.
juce::NormalisableRange<float> makeNormalisableRange (const ParameterSpec&);

// The host's parameters, one per row of the table in the table's order.
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
