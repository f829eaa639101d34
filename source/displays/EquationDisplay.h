#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuillmereAudioProcessor;

// The active formula's equation and its family's four current values, read
// from the parameters at every paint.
class EquationDisplay : public juce::Component
{
public:
    explicit EquationDisplay (QuillmereAudioProcessor&);
    void paint (juce::Graphics&) override;

    // One tick of the editor's timer: repaints when the texts changed; says
    // whether they did.
    bool followParameters();

private:
    QuillmereAudioProcessor& processor;
    juce::String paintedEquation, paintedValues;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EquationDisplay)
};
