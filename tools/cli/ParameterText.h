#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/ParameterTable.h"

// The kind of the host-facing parameter object, and its name in the tool's output.
ParameterKind getParameterKind (const juce::RangedAudioParameter&);
const char* getParameterKindName (ParameterKind);

// The value in the parameter's own units: an index for a choice, 0 or 1 for a switch.
float getParameterValue (const juce::RangedAudioParameter&);

// Reads VALUE of --set ID=VALUE for this parameter; throws UsageError naming
// the parameter and what it accepts.
float parseParameterValue (const juce::RangedAudioParameter&, const juce::String& text);

// Nine significant digits ("%.9g"): always reads back as the same float.
juce::String formatFloat (float);
// The shortest text that reads back as the same float ("0.001", not "0.00100000005").
juce::String formatFloatShortest (float);
juce::String formatDouble (double);  // "%.17g"
