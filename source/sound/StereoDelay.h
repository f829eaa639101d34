#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "parameters/RuntimeParameters.h"

// A stereo delay line of up to four seconds with optional cross feedback
// (ping-pong), its time free or synchronised to the tempo. It works in place
// on the block after the voices; a new time glides over 35 ms.
class StereoDelay
{
public:
    explicit StereoDelay (const RuntimeParameters&) noexcept;

    // Allocates the line (outside the audio thread) and empties it.
    void prepare (double sampleRate, int maximumBlockSize);

    // Memory is dropped when the delay is switched off, so switching it back
    // on never replays what it held before. Once a block.
    void followSwitch() noexcept;

    void process (juce::AudioBuffer<float>&, double bpm) noexcept;
    void clear() noexcept;

    int getLength() const noexcept { return line.getNumSamples(); }
    int getWritePosition() const noexcept { return writePosition; }
    bool isKnownClear() const noexcept { return knownClear; }
    float getCurrentDelaySamples() const noexcept { return delaySamplesSmoother.getCurrentValue(); }
    float getTargetDelaySamples() const noexcept { return delaySamplesSmoother.getTargetValue(); }
    const juce::AudioBuffer<float>& getLine() const noexcept { return line; }

private:
    const RuntimeParameters& runtime;
    double sampleRate = 44100.0;
    juce::AudioBuffer<float> line;
    int writePosition = 0;
    bool knownClear = true;  // skips clearing a line that holds nothing
    bool lastEnabled = false;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> delaySamplesSmoother { 0.0f };
};
