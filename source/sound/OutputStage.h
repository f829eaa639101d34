#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "parameters/RuntimeParameters.h"

#include <atomic>

// The last stages of the block: the framework's reverb, crossfaded with the
// dry signal, then the output gain, which also measures the block's peak for
// the editor's animation.
class OutputStage
{
public:
    explicit OutputStage (const RuntimeParameters&) noexcept;

    void prepare (double sampleRate) noexcept;

    // The reverb's memory is dropped when it is switched off. Once a block.
    void followSwitch() noexcept;

    void process (juce::AudioBuffer<float>&) noexcept;
    void processReverb (juce::AudioBuffer<float>&) noexcept;
    void processGain (juce::AudioBuffer<float>&) noexcept;
    void reset() noexcept;

    // Any thread: the falling peak of the last blocks.
    float getPeak() const noexcept { return peak.load (std::memory_order_relaxed); }
    const juce::Reverb::Parameters& getReverbParameters() const noexcept { return reverb.getParameters(); }
    float getCurrentGain() const noexcept { return gainSmoother.getCurrentValue(); }

private:
    void applyReverbParameters() noexcept;
    float targetGain() const noexcept;

    const RuntimeParameters& runtime;
    juce::Reverb reverb;
    bool lastReverbEnabled = false;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gainSmoother { 0.0f };
    std::atomic<float> peak { 0.0f };  // written by the audio thread, animates the editor
};
