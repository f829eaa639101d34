#pragma once

#include "displays/SineDisplay.h"
#include "editor/pages/EditorPage.h"
#include "editor/pages/TuningPanel.h"

// SYNTH / FX: the two oscillators with their picture, the tempo delay, the
// reverb and the tuning.
class SynthFxPage : public EditorPage
{
public:
    explicit SynthFxPage (QuillmereAudioProcessor&);

    bool refreshFromProcessor (bool shown) override;
    void paintStaticLayer (juce::Graphics&) const override;

private:
    void applyOscillator2Enablement();

    SineDisplay sine;
    TuningPanel tuning;
};
