#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuillmereAudioProcessor;

// The two oscillators as traces over two cycles of oscillator 1, animated by
// the output level through `phase`.
class SineDisplay : public juce::Component
{
public:
    explicit SineDisplay (QuillmereAudioProcessor&);
    void paint (juce::Graphics&) override;

    float phase = 0.0f;

private:
    QuillmereAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SineDisplay)
};
