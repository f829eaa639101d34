#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace juce
{
class AudioProcessorValueTreeState;
}

// The editor's fixed texts: family and formula names, the formula
// descriptions and control guides of the family pages, the equation texts of
// the equation view, and the small rules that pick a family's list or
// parameter. Names, descriptions and equations are read from each family's
// formula table (math/WavesFamily.h and its siblings). Every list is built
// once, on first use, and is never changed or reallocated afterwards; the
// accessors only hand out references to it.
//
// Family index: 0 Waves, 1 Geometry, 2 Sequences, 3 Chaos, 4 Bitwise.
// Formula index: the position in the family's list, which is the order of the
// family's formula choice parameter.
namespace FormulaTexts
{
inline constexpr int numFamilies = 5;

// "Waves", "Geometry", "Sequences", "Chaos", "Bitwise".
const juce::StringArray& familyNames();

// The formula names of each family (14, 20, 20, 20 and 20), as the formula
// choice parameters list them.
const juce::StringArray& waveFormulaNames();
const juce::StringArray& geometryFormulaNames();
const juce::StringArray& sequenceFormulaNames();
const juce::StringArray& chaosFormulaNames();
const juce::StringArray& bitwiseFormulaNames();

// One text per formula: a short definition, a blank line, then a paragraph
// beginning "MUSICAL USE: ".
const juce::StringArray& waveFormulaDescriptions();
const juce::StringArray& geometryFormulaDescriptions();
const juce::StringArray& sequenceFormulaDescriptions();
const juce::StringArray& chaosFormulaDescriptions();
const juce::StringArray& bitwiseFormulaDescriptions();

// One equation per formula, as the equation view shows it.
const juce::StringArray& waveFormulaEquations();
const juce::StringArray& geometryFormulaEquations();
const juce::StringArray& sequenceFormulaEquations();
const juce::StringArray& chaosFormulaEquations();
const juce::StringArray& bitwiseFormulaEquations();

// A family's list: families 1 to 4 give the Geometry to Bitwise lists, any
// other value (0, negative or too large) gives the Waves list.
const juce::StringArray& getFormulaNamesForFamily (int family);
const juce::StringArray& getFormulaDescriptionsForFamily (int family);
const juce::StringArray& getFormulaEquationsForFamily (int family);

// The family's control guide: four paragraphs, one per knob in knob order,
// each starting with the knob's caption and two spaces. Same family rule as
// the lists above.
const juce::String& getControlGuideForFamily (int family);

// Entry `formula` of the family's list, or an empty string when the index is
// outside the list.
juce::String getFormulaDescription (int family, int formula);
juce::String getFormulaEquation (int family, int formula);

// "waveFormula", "geometryFormula", "sequenceFormula", "chaosFormula" or
// "bitwiseFormula"; a family below 0 gives the first, above 4 the last. The
// pointer is to a string literal, so it can be kept and passed on freely.
const char* getFormulaParameterIdForFamily (int family) noexcept;

// The IDs of the family's four knob parameters in knob order (for Waves:
// "waveFrequency", "waveWarp", "waveDamping", "waveModulation"). Same family
// rule as getFormulaParameterIdForFamily.
const std::array<const char*, 4>& getControlParameterIdsForFamily (int family) noexcept;

// The family that sounds: "mathFamily" rounded and clamped to 0..4 (0 when the
// parameter is missing or not finite).
int readActiveFamily (const juce::AudioProcessorValueTreeState& state);

// The formula the family's choice parameter selects, rounded and clamped to
// the family's name list (0 when the parameter is missing or not finite).
int readActiveFormula (const juce::AudioProcessorValueTreeState& state, int family);

// The value with a fixed number of decimals, then stripped of trailing zeros
// and of a trailing point: with 2 decimals 0.5 gives "0.5", 1 gives "1" and
// 0.001 gives "0".
juce::String compactNumber (float value, int decimals);

// The family's four knob values written as the equation view shows them, for
// example "f=1   w=0   d=0.2   m=0.3" for Waves. Integer knobs are rounded,
// the others written with compactNumber (value, 2). The values are in the
// parameters' own units and in knob order (see getControlParameterIdsForFamily);
// the family is clamped to 0..4 as there.
juce::String formatControlValues (int family, const std::array<float, 4>& values);

// "CURRENT VALUES  /  " followed by formatControlValues.
juce::String formatControlValuesLine (int family, const std::array<float, 4>& values);

// Both lines of the equation view for the parameters as they are now: the
// active formula's equation and the values line of the active family.
struct EquationDisplayText
{
    juce::String equation;
    juce::String values;
};

EquationDisplayText getEquationDisplayText (const juce::AudioProcessorValueTreeState& state);
} // namespace FormulaTexts
