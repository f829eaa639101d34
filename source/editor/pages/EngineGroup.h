#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/pages/ControlSet.h"

class QuillmereAudioProcessor;

// The engine and timing controls that CORE and OSCILLOSCOPE both show: one
// set of controls, taken in by whichever of the two pages is on show and laid
// out for it. The group covers the whole page and lets the clicks between its
// controls through.
class EngineGroup : public juce::Component
{
public:
    enum class Layout { core, oscilloscope };

    explicit EngineGroup (QuillmereAudioProcessor&);

    void layOutFor (Layout);

    // Fills the formula selector with the active family's formulas and
    // selects the active one. The list is rebuilt only when the family
    // changes, so that a tick never disturbs an open pop-up.
    void syncActiveFormulaSelector();

private:
    void handleActiveFormulaChange();

    QuillmereAudioProcessor& processor;
    ControlSet controls;
    juce::ComboBox* formulaSelector = nullptr;
    bool updatingFormulaSelector = false;
    int selectorFamily = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineGroup)
};
