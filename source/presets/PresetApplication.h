#pragma once

#include "presets/Preset.h"

#include <juce_audio_processors/juce_audio_processors.h>

// Moving presets in and out of the host-facing parameters.

// Sets every parameter to the preset's value through the host-notifying
// setter, each inside its own change gesture, so that hosts record the load
// as one edit per parameter and automation follows.
void applyPresetValues (juce::AudioProcessorValueTreeState&, const Preset&);

// Every parameter back to its default, the same way.
void applyDefaultValues (juce::AudioProcessorValueTreeState&);

// The current values, in the parameters' own units.
Preset capturePresetValues (const juce::AudioProcessorValueTreeState&);

// Whether every parameter holds what loading the preset would give it; a
// difference below what the parameter can store is not a change.
bool parametersMatch (const juce::AudioProcessorValueTreeState&, const Preset&);

// The category a saved preset files itself under: the formula family that
// plays, or "Synth" with the math engine off.
std::string soundCategory (const juce::AudioProcessorValueTreeState&);
