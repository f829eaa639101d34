#include "displays/EquationDisplay.h"
#include "core/PluginProcessor.h"

#include "appearance/FormulaTexts.h"
#include "appearance/Palette.h"

// The equation of the formula that plays now, and its family's four values,
// read from the parameters at every paint; the editor's timer repaints it only
// when they read differently.

EquationDisplay::EquationDisplay (QuillmereAudioProcessor& p) : processor (p) {}

bool EquationDisplay::followParameters()
{
    const auto text = FormulaTexts::getEquationDisplayText (processor.getValueTreeState());
    if (text.equation == paintedEquation && text.values == paintedValues)
        return false;

    repaint();
    return true;
}

void EquationDisplay::paint (juce::Graphics& g)
{
    const auto text = FormulaTexts::getEquationDisplayText (processor.getValueTreeState());
    paintedEquation = text.equation;
    paintedValues = text.values;

    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const float topHeight = std::min (height, 0.62f * height);

    g.setFont (juce::Font (14.0f));
    g.setColour (Palette::Equation::equation);
    g.drawFittedText (text.equation, juce::Rectangle<float> (0.0f, 0.0f, width, topHeight).toNearestInt(),
                      juce::Justification::centred, 2, 0.82f);

    g.setFont (juce::Font (11.0f));
    g.setColour (Palette::Equation::values);
    g.drawFittedText (text.values, juce::Rectangle<float> (0.0f, topHeight, width, height - topHeight).toNearestInt(),
                      juce::Justification::centred, 1, 0.82f);
}
