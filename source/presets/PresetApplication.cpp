#include "presets/PresetApplication.h"

#include "parameters/ParameterAccess.h"
#include "parameters/SavedState.h"

#include <cmath>

namespace
{
juce::RangedAudioParameter& parameterAt (const juce::AudioProcessorValueTreeState& state, std::size_t index)
{
    auto* parameter = state.getParameter (parameterTable[index].id);
    jassert (parameter != nullptr);
    return *parameter;
}

void setWithGesture (juce::RangedAudioParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

// Below half of the finest step any parameter stores in the normalised range
// (0.01 semitones of the filter envelope's 144), far above float rounding.
constexpr float matchTolerance = 0.00002f;
} // namespace

void applyPresetValues (juce::AudioProcessorValueTreeState& state, const Preset& preset)
{
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
    {
        // The value a save and restore leaves where it is, as the defaults
        // are: otherwise a project saved right after loading a preset would
        // come back a unit in the last place away from it.
        auto& parameter = parameterAt (state, i);
        const auto settled = settleOnRoundTrip (parameter.getNormalisableRange(), preset.values[i]);
        setWithGesture (parameter, parameter.convertTo0to1 (settled));
    }
}

void applyDefaultValues (juce::AudioProcessorValueTreeState& state)
{
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
    {
        auto& parameter = parameterAt (state, i);
        setWithGesture (parameter, parameter.getDefaultValue());
    }
}

Preset capturePresetValues (const juce::AudioProcessorValueTreeState& state)
{
    Preset preset;
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& parameter = parameterAt (state, i);
        preset.values[i] = parameter.convertFrom0to1 (parameter.getValue());
    }
    return preset;
}

bool parametersMatch (const juce::AudioProcessorValueTreeState& state, const Preset& preset)
{
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& parameter = parameterAt (state, i);
        if (std::abs (parameter.getValue() - parameter.convertTo0to1 (preset.values[i])) > matchTolerance)
            return false;
    }
    return true;
}

std::string soundCategory (const juce::AudioProcessorValueTreeState& state)
{
    if (! readParameterValue<ParameterIndex::mathEnabled> (state))
        return PresetCategories::factory.back();
    return ParameterChoices::families[static_cast<std::size_t> (readParameterValue<ParameterIndex::mathFamily> (state))];
}
