#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "displays/StaticLayer.h"

class QuillmereAudioProcessor;

// The filter's response curve, editable by dragging: horizontal movement
// sets the cutoff, vertical movement the resonance. The panel and its grid
// are the static layer; the rest follows the filter's parameters.
class FilterDisplay : public juce::Component,
                      public StaticLayer
{
public:
    explicit FilterDisplay (QuillmereAudioProcessor&);

    void paint (juce::Graphics&) override;
    void paintStaticLayer (juce::Graphics&) const override;

    // One tick of the editor's timer: repaints when a parameter the picture
    // shows has moved (automation, a preset); says whether it did.
    bool followParameters();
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

    struct Inputs
    {
        float cutoff = 0.0f, resonance = 0.0f, normalisedCutoff = 0.0f;
        int mode = 0, slope = 0;
        bool operator== (const Inputs&) const = default;
    };

    Inputs readInputs() const;
    Inputs painted;

    QuillmereAudioProcessor& processor;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterDisplay)
};
