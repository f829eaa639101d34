/*
 * Editor methods for the formula area. syncActiveFormulaSelector mirrors the active family and
 * formula into the combo box, and handleActiveFormulaChange sends a user's pick back to that
 * family's formula parameter; the updatingFormulaSelector flag, set during a sync, makes the
 * second ignore changes caused by the first. updateFormulaInformation caches the shown family and
 * formula in infoFamily and infoFormula, so the labels are set only when one of them changes.
 * drawFamilyPage paints the fixed panel frames of a family page.
 */
#include "editor/PluginEditor.h"

#include "editor/FormulaTexts.h"

// The formula selector that follows the active family, the description and
// control guide of the active formula, and the panels of a family page.

void QuillmereAudioProcessorEditor::syncActiveFormulaSelector()
{
    const int family = getActiveFamily();
    const int formula = getActiveFormula (family);
    const auto& names = FormulaTexts::getFormulaNamesForFamily (family);

    // Raised before the combo is touched, so handleActiveFormulaChange ignores any change it
    // receives while this sync runs.
    updatingFormulaSelector = true;

    // Rebuilt only when the family changes, so that a tick never disturbs an
    // open pop-up.
    if (family != selectorFamily || activeFormulaCombo.getNumItems() != names.size())
    {
        activeFormulaCombo.clear (juce::dontSendNotification);
        activeFormulaCombo.addItemList (names, 1);
        selectorFamily = family;
    }

    // Item IDs start at 1, so formula 3 selects ID 4. An index past the list selects ID 0, which
    // shows no item.
    activeFormulaCombo.setSelectedId (formula < activeFormulaCombo.getNumItems() ? formula + 1 : 0, juce::dontSendNotification);
    updatingFormulaSelector = false;
}

void QuillmereAudioProcessorEditor::handleActiveFormulaChange()
{
    if (updatingFormulaSelector)
        return;

    auto* parameter = processorRef.valueTreeState.getParameter (FormulaTexts::getFormulaParameterIdForFamily (getActiveFamily()));
    if (parameter == nullptr)
        return;

    const int choices = parameter->getNumSteps();
    // The pick is clamped to the parameter's step count, and an empty selection (index -1) becomes
    // 0. A parameter with fewer than 2 steps always gets index 0.
    const int index = choices < 2 ? 0 : juce::jlimit (0, choices - 1, activeFormulaCombo.getSelectedItemIndex());
    const float target = parameter->convertTo0to1 (static_cast<float> (index));

    // Skips the gesture when the parameter already holds the target, so a selection equal to the
    // current value sends nothing to the host.
    if (std::abs (target - parameter->getValue()) > 0.0001f)
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (target);
        parameter->endChangeGesture();
    }
}

void QuillmereAudioProcessorEditor::updateFormulaInformation()
{
    const int family = getActiveFamily();
    const int formula = getActiveFormula (family);

    if (family != infoFamily || formula != infoFormula)
    {
        formulaDescriptionLabel.setText (FormulaTexts::getFormulaDescription (family, formula), juce::dontSendNotification);
        controlGuideLabel.setText (FormulaTexts::getControlGuideForFamily (family), juce::dontSendNotification);
        infoFamily = family;
        infoFormula = formula;
    }

    equationDisplay.repaint();
}

void QuillmereAudioProcessorEditor::drawFamilyPage (juce::Graphics& g, const juce::String& familyWord, juce::Colour accent) const
{
    drawModule (g, { 32, 112, 260, 592 }, familyWord + " FORMULAS", accent);
    drawModule (g, { 308, 112, 840, 242 }, "EQUATION VIEW", accent.brighter (0.2f));
    drawModule (g, { 308, 370, 840, 100 }, "EQUATION", accent.interpolatedWith (juce::Colour (0xff96b2ff), 0.28f));
    drawModule (g, { 308, 486, 840, 218 }, "VARIABLES", accent.interpolatedWith (juce::Colour (0xfff65ec2), 0.32f));

    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x24)));
    g.fillRect (774.0f, 514.0f, 1.0f, 180.0f);

    g.setFont (juce::Font (11.0f));
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xa8)));
    g.drawText ("CONTROL GUIDE", 790, 500, 328, 16, juce::Justification::centredLeft, true);
}
