/*
 * Holds the editor texts and the per-family lookup tables that back FormulaTexts.h. The lists are
 * built lazily as function-local statics, from FormulaNames and each family's formula table. Every
 * family-indexed lookup passes through one of two rules. listIndexForFamily sends any out-of-range
 * family to Waves, and clampedFamily pins it to 0 or 4. getEquationDisplayText chains the pieces:
 * readActiveFamily, then readActiveFormula, then the family's four control IDs read through
 * readValue, then the equation lookup and formatControlValuesLine.
 */
#include "appearance/FormulaTexts.h"

#include "parameters/ParameterAccess.h"
#include "math/FormulaNames.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace FormulaTexts
{
namespace
{
//==============================================================================
// Control guides, one per family, one paragraph per knob in knob order.

constexpr std::array<const char*, numFamilies> controlGuideTexts {
    // Waves
    "FREQUENCY  Sets the base cycle count or harmonic order. Higher values repeat the contour more "
    "often.\n\n"
    "WARP  Bends phase and symmetry. Higher values create stronger curvature and sharper timing "
    "changes.\n\n"
    "DAMPING  Controls decay or attenuation where the selected wave uses it, reducing later "
    "excursions.\n\n"
    "MODULATION  Sets secondary phase, harmonic or fractal depth and increases internal complexity.",
    // Geometry
    "ASPECT  Changes the horizontal-to-vertical proportion. The engine maps it to an exact 0.5x-2x "
    "axis ratio.\n\n"
    "ROTATION  Rotates the complete coordinate system through 0-360 degrees before its Y projection "
    "becomes pitch.\n\n"
    "ORDER / SIDES  Selects polygon sides, petals, winding count or related integer geometry from 2 "
    "to 12.\n\n"
    "SCAN  Chooses how much of the path is traversed, from half a cycle to three complete cycles.",
    // Sequences
    "MODULUS  Folds unbounded integer values into a finite 2-64 range and often determines the exact "
    "loop structure.\n\n"
    "SEED  Sets the starting integer or initial state, producing a different deterministic sequence "
    "without randomness.\n\n"
    "STRIDE  Advances through indices in larger steps, changing sampling density, phase and "
    "repetition length.\n\n"
    "VARIANT  Adjusts formula-specific slope, offset or rule balance when the selected sequence "
    "supports it.",
    // Chaos
    "SEED X  Sets the first initial condition. Tiny changes may lead to a different but fully "
    "repeatable trajectory.\n\n"
    "SEED Y  Sets the coupled second state or coefficient used by two-dimensional and flow-based "
    "systems.\n\n"
    "ENERGY  Changes the system parameter set, moving behaviour from stable cycles toward stronger "
    "chaos.\n\n"
    "ITERATIONS  Sets the settling and integration depth. Higher values reveal a later part of the "
    "attractor.",
    // Bitwise
    "SHIFT A  Selects the first binary time scale by shifting bits right from 0 to 15 positions.\n\n"
    "SHIFT B  Selects a second binary scale used for interference, cellular sampling and nested "
    "timing.\n\n"
    "MASK  Restricts the active low-order bits and sets the normalisation or modulo range from 3 to "
    "255.\n\n"
    "STRIDE  Multiplies the integer time counter, increasing digital speed and changing the repeat "
    "structure."
};

//==============================================================================
constexpr std::array<const char*, numFamilies> formulaParameterIds {
    ParameterIds::waveFormula, ParameterIds::geometryFormula, ParameterIds::sequenceFormula,
    ParameterIds::chaosFormula, ParameterIds::bitwiseFormula
};

// The family's formula choice, read as the sound reads it.
using FormulaReader = int (*) (const juce::AudioProcessorValueTreeState&) noexcept;

// Pointers to the readParameterValue instantiations, in family order. readActiveFormula calls the
// one chosen by the clamped family.
constexpr std::array<FormulaReader, numFamilies> formulaReaders {
    readParameterValue<ParameterIndex::waveFormula>, readParameterValue<ParameterIndex::geometryFormula>,
    readParameterValue<ParameterIndex::sequenceFormula>, readParameterValue<ParameterIndex::chaosFormula>,
    readParameterValue<ParameterIndex::bitwiseFormula>
};

// Each row is in knob order, and that order must match the row of valueFields and the paragraphs
// of controlGuideTexts for the same family.
constexpr std::array<std::array<const char*, 4>, numFamilies> controlParameterIds { {
    { ParameterIds::waveFrequency, ParameterIds::waveWarp, ParameterIds::waveDamping, ParameterIds::waveModulation },
    { ParameterIds::geometryAspect, ParameterIds::geometryRotation, ParameterIds::geometryOrder, ParameterIds::geometryScan },
    { ParameterIds::sequenceModulus, ParameterIds::sequenceSeed, ParameterIds::sequenceStride, ParameterIds::sequenceVariant },
    { ParameterIds::chaosSeedX, ParameterIds::chaosSeedY, ParameterIds::chaosEnergy, ParameterIds::chaosIterations },
    { ParameterIds::bitShiftA, ParameterIds::bitShiftB, ParameterIds::bitMask, ParameterIds::bitStride }
} };

// How one knob appears in the values line: its label (with the separator that
// precedes it) and whether it is written as a whole number.
struct ValueField
{
    // Includes the separator that comes before the knob: three spaces for every field but the
    // first. Plain concatenation therefore yields text such as "f=1   w=0.5".
    const char* label;
    // True writes the value through roundToInt, so 2.6 shows as 3. False writes it through
    // compactNumber with 2 decimals.
    bool isInteger;
};

constexpr std::array<std::array<ValueField, 4>, numFamilies> valueFields { {
    { { { "f=", true }, { "   w=", false }, { "   d=", false }, { "   m=", false } } },
    { { { "aspect=", false }, { "   rotation=", false }, { "   order=", true }, { "   scan=", false } } },
    { { { "M=", true }, { "   seed=", true }, { "   stride=", true }, { "   variant=", false } } },
    { { { "x0=", false }, { "   y0=", false }, { "   energy=", false }, { "   iterations=", true } } },
    { { { "shiftA=", true }, { "   shiftB=", true }, { "   mask=", true }, { "   stride=", true } } }
} };

// Keeps familyNames() at five entries. readActiveFamily clamps to its size minus one, and the
// result indexes the five-entry tables here.
static_assert (FormulaNames::families.size() == numFamilies);

template <size_t size>
juce::StringArray toStringArray (const std::array<const char*, size>& texts)
{
    // The StringArray is built from the pointer array and the count, one string per literal.
    return juce::StringArray (texts.data(), static_cast<int> (size));
}

// The description and equation columns of a family's formula table.
template <typename Row, size_t size>
juce::StringArray descriptionsOf (const std::array<Row, size>& rows)
{
    // textColumn is handed the member pointer, so the column follows the row order of the family's
    // formula table.
    return toStringArray (textColumn (rows, &Row::description));
}

template <typename Row, size_t size>
juce::StringArray equationsOf (const std::array<Row, size>& rows)
{
    return toStringArray (textColumn (rows, &Row::equation));
}

// The rule for text lists: families 1 to 4 pick their own entry, anything
// else falls back to Waves.
int listIndexForFamily (int family) noexcept
{
    // 3 gives 3, while 0, -1 and 5 all give 0. So the two rules disagree for values above 4:
    // family 7 gets the Waves texts but the Bitwise parameter IDs.
    return (family >= 1 && family < numFamilies) ? family : 0;
}

// The rule for parameter IDs: out-of-range families are clamped.
int clampedFamily (int family) noexcept
{
    // -1 gives 0 and 7 gives 4, so an index into the five-entry ID and field tables never goes out
    // of bounds.
    return juce::jlimit (0, numFamilies - 1, family);
}

using ListTable = std::array<const juce::StringArray*, numFamilies>;

// Stores addresses of the function-local statics that the per-family accessors return. Those
// objects live until the program ends, so the pointers stay valid. Each accessor builds its list
// on its first call.
const ListTable& nameLists()
{
    static const ListTable lists { &waveFormulaNames(), &geometryFormulaNames(), &sequenceFormulaNames(),
                                   &chaosFormulaNames(), &bitwiseFormulaNames() };
    return lists;
}

const ListTable& descriptionLists()
{
    static const ListTable lists { &waveFormulaDescriptions(), &geometryFormulaDescriptions(),
                                   &sequenceFormulaDescriptions(), &chaosFormulaDescriptions(),
                                   &bitwiseFormulaDescriptions() };
    return lists;
}

const ListTable& equationLists()
{
    static const ListTable lists { &waveFormulaEquations(), &geometryFormulaEquations(), &sequenceFormulaEquations(),
                                   &chaosFormulaEquations(), &bitwiseFormulaEquations() };
    return lists;
}

// The pointer index always falls in 0..4, because listIndexForFamily maps anything else to 0.
const juce::StringArray& pickList (int family, const ListTable& lists)
{
    return *lists[static_cast<size_t> (listIndexForFamily (family))];
}

juce::String entryOrEmpty (const juce::StringArray& list, int index)
{
    // Negative indexes and indexes at or past the end give an empty string. For example, formula
    // 14 on a 14-name list is rejected.
    return juce::isPositiveAndBelow (index, list.size()) ? list[index] : juce::String();
}

// A knob's value as the host holds it, in its own units; 0 when it is missing
// or not finite.
float readValue (const juce::AudioProcessorValueTreeState& state, const char* parameterId)
{
    // getRawParameterValue returns a null pointer for an unknown ID, so a missing parameter falls
    // through to 0.
    if (auto* raw = state.getRawParameterValue (parameterId))
    {
        const auto value = raw->load();

        // NaN and infinities also become 0, so the formatting below never writes them.
        if (std::isfinite (value))
            return value;
    }

    return 0.0f;
}
} // namespace

//==============================================================================
const juce::StringArray& familyNames()
{
    static const auto names = toStringArray (FormulaNames::families);
    return names;
}

// Built from the FormulaNames tables, so the order here is the order of the formula choice
// parameters.
const juce::StringArray& waveFormulaNames()
{
    static const auto names = toStringArray (FormulaNames::waves);
    return names;
}

const juce::StringArray& geometryFormulaNames()
{
    static const auto names = toStringArray (FormulaNames::geometry);
    return names;
}

const juce::StringArray& sequenceFormulaNames()
{
    static const auto names = toStringArray (FormulaNames::sequences);
    return names;
}

const juce::StringArray& chaosFormulaNames()
{
    static const auto names = toStringArray (FormulaNames::chaos);
    return names;
}

const juce::StringArray& bitwiseFormulaNames()
{
    static const auto names = toStringArray (FormulaNames::bitwise);
    return names;
}

// Each description list has one entry per row of the family's formula table, in the same order as
// the name list.
const juce::StringArray& waveFormulaDescriptions()
{
    static const auto texts = descriptionsOf (WavesFamily::formulas);
    return texts;
}

const juce::StringArray& geometryFormulaDescriptions()
{
    static const auto texts = descriptionsOf (GeometryFamily::formulas);
    return texts;
}

const juce::StringArray& sequenceFormulaDescriptions()
{
    static const auto texts = descriptionsOf (SequencesFamily::formulas);
    return texts;
}

const juce::StringArray& chaosFormulaDescriptions()
{
    static const auto texts = descriptionsOf (ChaosFamily::formulas);
    return texts;
}

const juce::StringArray& bitwiseFormulaDescriptions()
{
    static const auto texts = descriptionsOf (BitwiseFamily::formulas);
    return texts;
}

const juce::StringArray& waveFormulaEquations()
{
    static const auto texts = equationsOf (WavesFamily::formulas);
    return texts;
}

const juce::StringArray& geometryFormulaEquations()
{
    static const auto texts = equationsOf (GeometryFamily::formulas);
    return texts;
}

const juce::StringArray& sequenceFormulaEquations()
{
    static const auto texts = equationsOf (SequencesFamily::formulas);
    return texts;
}

const juce::StringArray& chaosFormulaEquations()
{
    static const auto texts = equationsOf (ChaosFamily::formulas);
    return texts;
}

const juce::StringArray& bitwiseFormulaEquations()
{
    static const auto texts = equationsOf (BitwiseFamily::formulas);
    return texts;
}

//==============================================================================
const juce::StringArray& getFormulaNamesForFamily (int family)
{
    // Goes through pickList, so a family of 5 or -1 returns the Waves names.
    return pickList (family, nameLists());
}

const juce::StringArray& getFormulaDescriptionsForFamily (int family)
{
    return pickList (family, descriptionLists());
}

const juce::StringArray& getFormulaEquationsForFamily (int family)
{
    return pickList (family, equationLists());
}

const juce::String& getControlGuideForFamily (int family)
{
    // Built once. getReference returns a reference into this static, so the caller may keep it.
    static const auto guides = toStringArray (controlGuideTexts);
    return guides.getReference (listIndexForFamily (family));
}

juce::String getFormulaDescription (int family, int formula)
{
    // Family and formula are checked separately. The family falls back to Waves, and a formula
    // outside that list gives an empty string.
    return entryOrEmpty (getFormulaDescriptionsForFamily (family), formula);
}

juce::String getFormulaEquation (int family, int formula)
{
    return entryOrEmpty (getFormulaEquationsForFamily (family), formula);
}

const char* getFormulaParameterIdForFamily (int family) noexcept
{
    // The clamp keeps the index in range, and the returned pointer is to a string literal.
    return formulaParameterIds[static_cast<size_t> (clampedFamily (family))];
}

const std::array<const char*, 4>& getControlParameterIdsForFamily (int family) noexcept
{
    return controlParameterIds[static_cast<size_t> (clampedFamily (family))];
}

//==============================================================================
int readActiveFamily (const juce::AudioProcessorValueTreeState& state)
{
    // The upper bound comes from familyNames().size() - 1, which is 4 given the static_assert
    // above.
    return juce::jlimit (0, familyNames().size() - 1, readParameterValue<ParameterIndex::mathFamily> (state));
}

int readActiveFormula (const juce::AudioProcessorValueTreeState& state, int family)
{
    // The list comes from the list rule and the reader from the clamp rule. For families 0..4 the
    // two agree.
    const auto& names = getFormulaNamesForFamily (family);
    const auto formula = formulaReaders[static_cast<size_t> (clampedFamily (family))] (state);
    // jmax keeps the upper bound at 0 or more, so an empty name list still clamps to 0 instead of
    // giving jlimit an inverted range.
    return juce::jlimit (0, juce::jmax (0, names.size() - 1), formula);
}

juce::String compactNumber (float value, int decimals)
{
    // With no decimals the value is rounded instead of trimmed, so 2.5 gives an integer string
    // instead of "2.".
    if (decimals <= 0)
        return juce::String (juce::roundToInt (value));

    // Only digits after the point are stripped; "10.00" becomes "10".
    return juce::String (static_cast<double> (value), decimals)
        .trimCharactersAtEnd ("0")
        .trimCharactersAtEnd (".");
}

juce::String formatControlValues (int family, const std::array<float, 4>& values)
{
    // The family is clamped, so the labels match getControlParameterIdsForFamily for the same
    // family.
    const auto& fields = valueFields[static_cast<size_t> (clampedFamily (family))];
    juce::String text;

    // Fields and values are paired by position. Waves with values {1, 0, 0.25, 0.3} gives "f=1
    // w=0   d=0.25   m=0.3".
    for (size_t i = 0; i < fields.size(); ++i)
    {
        text << fields[i].label;

        if (fields[i].isInteger)
            text << juce::roundToInt (values[i]);
        else
            text << compactNumber (values[i], 2);
    }

    return text;
}

juce::String formatControlValuesLine (int family, const std::array<float, 4>& values)
{
    return "CURRENT VALUES  /  " + formatControlValues (family, values);
}

EquationDisplayText getEquationDisplayText (const juce::AudioProcessorValueTreeState& state)
{
    // The family is already clamped to 0..4 here, so the later lookups all use the same row.
    const auto family = readActiveFamily (state);
    const auto formula = readActiveFormula (state, family);

    std::array<float, 4> values {};
    const auto& ids = getControlParameterIdsForFamily (family);

    // Each knob value is read in the family's knob order, which is the order formatControlValues
    // expects.
    for (size_t i = 0; i < ids.size(); ++i)
        values[i] = readValue (state, ids[i]);

    // An out-of-range formula gives an empty equation, while the values line is still written.
    return { getFormulaEquation (family, formula), formatControlValuesLine (family, values) };
}
} // namespace FormulaTexts
