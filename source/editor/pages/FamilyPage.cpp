/*
 * Holds the five family entries and builds one page from an entry. The page passes no panels to
 * EditorPage and instead paints its own background from the entry's word and accent. Its controls
 * are a caption and selector for the family's formula parameter, plus one knob per variable in a
 * single row. When shown, it takes in the shared pattern view and formula information, so the five
 * pages use a single instance of each.
 */
#include "editor/pages/FamilyPage.h"

#include "core/PluginProcessor.h"
#include "appearance/Palette.h"
#include "editor/pages/SharedViews.h"

// A function-local static, so the entries live for the whole program. The pages keep a reference
// to their entry.
const std::array<FamilyPage::Family, 5>& FamilyPage::families()
{
    using P = ParameterIndex;
    namespace Accent = Palette::FamilyPages;

    static const std::array<Family, 5> table {
        Family { "WAVE", Accent::waves, "WAVE FORMULA", P::waveFormula,
                 { { { "FREQUENCY", Accent::waveFrequency, P::waveFrequency },
                     { "WARP", Accent::waveWarp, P::waveWarp },
                     { "DAMPING", Accent::waveDamping, P::waveDamping },
                     { "MODULATION", Accent::waveModulation, P::waveModulation } } } },
        Family { "GEOMETRY", Accent::geometry, "GEOMETRIC FORMULA", P::geometryFormula,
                 { { { "ASPECT", Accent::geometryAspect, P::geometryAspect },
                     { "ROTATION", Accent::geometryRotation, P::geometryRotation },
                     { "ORDER / SIDES", Accent::geometryOrder, P::geometryOrder },
                     { "SCAN", Accent::geometryScan, P::geometryScan } } } },
        Family { "SEQUENCE", Accent::sequences, "SEQUENCE FORMULA", P::sequenceFormula,
                 { { { "MODULUS", Accent::sequenceModulus, P::sequenceModulus },
                     { "SEED", Accent::sequenceSeed, P::sequenceSeed },
                     { "STRIDE", Accent::sequenceStride, P::sequenceStride },
                     { "VARIANT", Accent::sequenceVariant, P::sequenceVariant } } } },
        Family { "CHAOS", Accent::chaos, "CHAOTIC SYSTEM", P::chaosFormula,
                 { { { "SEED X", Accent::chaosSeedX, P::chaosSeedX },
                     { "SEED Y", Accent::chaosSeedY, P::chaosSeedY },
                     { "ENERGY", Accent::chaosEnergy, P::chaosEnergy },
                     { "ITERATIONS", Accent::chaosIterations, P::chaosIterations } } } },
        Family { "BITWISE", Accent::bitwise, "BITWISE FORMULA", P::bitwiseFormula,
                 { { { "SHIFT A", Accent::bitShiftA, P::bitShiftA },
                     { "SHIFT B", Accent::bitShiftB, P::bitShiftB },
                     { "MASK", Accent::bitMask, P::bitMask },
                     { "STRIDE", Accent::bitStride, P::bitStride } } } },
    };
    return table;
}

// The panel list is empty because paintStaticLayer below draws the family layout itself.
FamilyPage::FamilyPage (QuillmereAudioProcessor& p, const Family& f) : EditorPage (p, {}), family (f)
{
    using namespace ControlRows;

    controls.add (caption (family.formulaCaption, { 56, 154, 212, 16 }, family.formula));
    controls.add (choice (family.formula, { 56, 174, 212, 34 }));

    // Knob k sits at x 326 + 108k: k = 0 gives 326 and k = 3 gives 650, ending at 754. That leaves
    // a 4 px gap between knobs and stays left of the guide rule at x 774.
    for (size_t k = 0; k < family.variables.size(); ++k)
    {
        const auto& variable = family.variables[k];
        controls.add (knob (variable.caption, variable.accent, variable.parameter,
                            { 326 + 108 * static_cast<int> (k), 516, 104, 124 }));
    }
}

void FamilyPage::adoptSharedViews (SharedViews& shared)
{
    addAndMakeVisible (shared.pattern);
    // Inset 16 px into the equation view panel (308 + 16 = 324, with 808 wide ending at 1132, 16
    // short of 1148).
    shared.pattern.setBounds (324, 128, 808, 212);

    addAndMakeVisible (shared.formulaInformation);
    // Given the whole page, because its labels and equation carry their own page coordinates.
    shared.formulaInformation.setBounds (getLocalBounds());
}

void FamilyPage::paintStaticLayer (juce::Graphics& g) const
{
    // The base panels are not drawn, since this page has none.
    PagePanels::drawFamilyPage (g, family.word, family.accent);
}
