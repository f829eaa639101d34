#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "displays/StaticLayer.h"
#include "parameters/ParameterTable.h"

// The editor's one rotary control: caption, dial and value read-out. The
// slider takes the mouse; the dial is painted by the knob itself. The body,
// its scale and the cap are the static layer; a value change repaints only
// the arc and the pointer over them.
class Knob : public juce::Component,
             public StaticLayer
{
public:
    // How the value reads under the dial; the parameter table names it for
    // every parameter a knob can show.
    using ValueKind = ValueText;

    Knob (const juce::String& caption, juce::Colour accent, ValueKind kind);
    ~Knob() override;

    void paint (juce::Graphics&) override;
    void paintStaticLayer (juce::Graphics&) const override;
    std::uint64_t getStaticLayerKey() const override;
    void resized() override;

    juce::String formatValue (double value) const;

    const juce::String caption;
    const juce::Colour accentColour;
    const ValueKind kind;
    juce::Slider slider;
    juce::Label captionLabel;
    juce::Label valueLabel;
    bool stepped = false;
    int stepCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
};
