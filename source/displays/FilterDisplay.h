#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuillmereAudioProcessor;

// The filter's response curve, editable by dragging: horizontal movement
// sets the cutoff, vertical movement the resonance.
class FilterDisplay : public juce::Component
{
public:
    explicit FilterDisplay (QuillmereAudioProcessor&);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // Height of the drawn response at horizontal position t (0 ... 1 across
    // the plot), as a fraction of the plot height.
    static float responseHeight (float t, float normalisedCutoff, float resonance, int mode, int slope) noexcept;
    static juce::String formatCutoff (float hertz);
    static juce::String readoutText (float cutoffHertz, float resonance);

private:
    void updateFromMouse (juce::Point<float>);

    QuillmereAudioProcessor& processor;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterDisplay)
};
