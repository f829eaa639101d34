#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "displays/StaticLayer.h"

class QuillmereAudioProcessor;

// The two oscillators as traces over two cycles of oscillator 1, turned by
// the output level. The panel, grid and scale are its static layer.
class SineDisplay : public juce::Component,
                    public StaticLayer
{
public:
    explicit SineDisplay (QuillmereAudioProcessor&);
    void paint (juce::Graphics&) override;
    void paintStaticLayer (juce::Graphics&) const override;

    // One tick of the editor's timer: while the instrument sounds the traces
    // turn, faster the louder it is; in silence they stand still. Repaints
    // only when the picture changed, and says whether it did.
    bool followProcessor();

    // The traces' phase in radians, 0 to 2 pi.
    float getPhase() const noexcept { return phase; }
    void setPhase (float radians) noexcept { phase = radians; }

private:
    struct Inputs
    {
        bool osc2On = false;
        float balance = 0.0f, detune = 0.0f;
        int interval = 0;
        float phase = 0.0f;
        bool operator== (const Inputs&) const = default;
    };

    Inputs readInputs() const;

    QuillmereAudioProcessor& processor;
    float phase = 0.0f;
    Inputs painted;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SineDisplay)
};
