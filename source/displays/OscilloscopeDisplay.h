#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "core/PluginProcessor.h"

#include <array>
#include <cstdint>

// The XY math scope: a round phosphor screen plotting each played step's
// scope coordinate, with a fading trail of the latest steps and a head-up
// display.
class OscilloscopeDisplay : public juce::Component
{
public:
    static constexpr int trailCapacity = 128;

    struct TrailPoint
    {
        int step = -1;
        int note = -1;
        float x = 0.0f, y = 0.0f;
        bool valid = false;
    };

    explicit OscilloscopeDisplay (QuillmereAudioProcessor&);
    void paint (juce::Graphics&) override;

    QuillmereAudioProcessor::MathDisplaySnapshot snapshot;
    std::array<TrailPoint, trailCapacity> trail {};
    int trailHead = -1;
    int trailCount = 0;
    int lastTrailStep = -1;
    std::uint64_t trailSignature = 0;

private:
    QuillmereAudioProcessor& processor;
};
