/*
 * Shows the active formula's description, the family's control guide and the equation display,
 * each at fixed page coordinates. update is polled from outside. It rewrites the two labels only
 * when the family or formula differs from what it last wrote, and it always lets the equation
 * follow the parameters.
 */
#include "editor/pages/FormulaInformation.h"

#include "core/PluginProcessor.h"
#include "appearance/FormulaTexts.h"
#include "appearance/Palette.h"

FormulaInformation::FormulaInformation (QuillmereAudioProcessor& p) : processor (p), equation (p)
{
    setInterceptsMouseClicks (false, true);

    // Both labels let every click through, so the page's controls underneath stay usable.
    const auto style = [this] (juce::Label& label, float fontHeight, juce::Colour colour, float minimumScale,
                               juce::Rectangle<int> bounds)
    {
        label.setJustificationType (juce::Justification::topLeft);
        label.setFont (juce::Font (fontHeight));
        label.setColour (juce::Label::textColourId, colour);
        label.setMinimumHorizontalScale (minimumScale);
        label.setInterceptsMouseClicks (false, false);
        label.setBounds (bounds);
        addAndMakeVisible (label);
    };
    style (description, 13.2f, Palette::Controls::formulaDescription, 1.0f, { 50, 220, 224, 470 });
    // A minimum scale below 1 lets long guide text squeeze horizontally before it is cut.
    style (controlGuide, 11.6f, Palette::Controls::controlGuide, 0.94f, { 790, 520, 328, 174 });

    equation.setBounds (324, 400, 808, 58);
    addAndMakeVisible (equation);
}

bool FormulaInformation::update()
{
    const int family = FormulaTexts::readActiveFamily (processor.getValueTreeState());
    const int formula = FormulaTexts::readActiveFormula (processor.getValueTreeState(), family);

    // shownFamily and shownFormula start at -1, so the first call always writes both texts.
    if (family != shownFamily || formula != shownFormula)
    {
        description.setText (FormulaTexts::getFormulaDescription (family, formula), juce::dontSendNotification);
        controlGuide.setText (FormulaTexts::getControlGuideForFamily (family), juce::dontSendNotification);
        shownFamily = family;
        shownFormula = formula;
    }

    // The return reports only the equation; label rewrites above repaint themselves and are not
    // counted.
    return equation.followParameters();
}
