#pragma once

#include "displays/OscilloscopeDisplay.h"
#include "editor/pages/EditorPage.h"

// OSCILLOSCOPE: the engine and timing in one column, the math scope, and the
// scope's trace settings.
class OscilloscopePage : public EditorPage
{
public:
    explicit OscilloscopePage (QuillmereAudioProcessor&);

    void adoptSharedViews (SharedViews&) override;
    bool refreshFromProcessor (bool shown) override;
    void paintStaticLayer (juce::Graphics&) const override;
    std::uint64_t getStaticLayerKey() const override;

private:
    OscilloscopeDisplay scope;
    std::uint64_t paintedKey = ~std::uint64_t { 0 };
};
