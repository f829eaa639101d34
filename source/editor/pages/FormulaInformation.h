#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "displays/EquationDisplay.h"

class QuillmereAudioProcessor;

// What the family pages tell about the formula that plays: its description,
// its equation with the family's current values, and the family's control
// guide. One instance, taken in by the family page on show; it covers the
// whole page and lets the clicks between its parts through.
class FormulaInformation : public juce::Component
{
public:
    explicit FormulaInformation (QuillmereAudioProcessor&);

    // Rewrites the texts when the active family or formula has changed, and
    // redraws the equation when its text or values have. Says whether the
    // equation was repainted.
    bool update();

private:
    QuillmereAudioProcessor& processor;
    juce::Label description, controlGuide;
    EquationDisplay equation;
    int shownFamily = -1;
    int shownFormula = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FormulaInformation)
};
