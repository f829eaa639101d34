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

    // Empties the delay in constant time, whatever the line's length: the
    // samples it held are not zeroed but no longer read (see heldSamples), so
    // an engine reset costs nothing here even at 192 kHz.
    void clear() noexcept;

    int getLength() const noexcept { return line.getNumSamples(); }
    int getWritePosition() const noexcept { return writePosition; }
    bool isKnownClear() const noexcept { return heldSamples == 0; }
    float getCurrentDelaySamples() const noexcept { return delaySamplesSmoother.getCurrentValue(); }
    float getTargetDelaySamples() const noexcept { return delaySamplesSmoother.getTargetValue(); }

    // The largest magnitude the delay holds and could still play back.
    float getHeldMagnitude() const noexcept;

    // The line as stored: after a clear it may still hold samples that are
    // never read again.
    const juce::AudioBuffer<float>& getLine() const noexcept { return line; }

private:
    const RuntimeParameters& runtime;
    double sampleRate = 44100.0;
    juce::AudioBuffer<float> line;
    int writePosition = 0;

    // The line is written from index 0 on after a clear, so the samples
    // [0, heldSamples) are what it holds; a tap on any other index reads
    // silence, exactly as if the line had been zeroed. Once the line has
    // wrapped, heldSamples is its length and every index is read.
    int heldSamples = 0;
    bool lastEnabled = false;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> delaySamplesSmoother { 0.0f };
};
