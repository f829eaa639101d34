#include "core/PluginProcessor.h"

#include <array>
#include <cmath>

// The stages after the voice mix: a stereo delay with optional cross feedback,
// the framework's reverb and the output gain. Everything here runs on the audio
// thread (or in prepareToPlay) and works in place on the block.

namespace
{
// Delay note lengths in quarter notes, in the order of the "delayDivision" items:
// 1/2, 1/4, 1/8, 1/16, 1/4 D, 1/8 D, 1/4 T, 1/8 T.
constexpr std::array<double, 8> delayQuarterLengths { 2.0, 1.0, 0.5, 0.25, 1.5, 0.75, 2.0 / 3.0, 1.0 / 3.0 };

// A host tempo outside 20 ... 400 bpm is held at the nearest end; a tempo that is
// not a number falls to the slow end rather than poisoning the delay time.
double secondsPerQuarterNote (double bpm) noexcept
{
    if (! (bpm >= 20.0))
        return 3.0;

    return 60.0 / juce::jmin (bpm, 400.0);
}
} // namespace

//==============================================================================
void QuillmereAudioProcessor::handleEffectSwitches() noexcept
{
    // Memory is dropped on the way out, so switching an effect back on never
    // replays what it held before.
    if (! runtime.delayEnabled && lastDelayEnabled)
        clearDelay();

    lastDelayEnabled = runtime.delayEnabled;

    if (! runtime.reverbEnabled && lastReverbEnabled)
        reverb.reset();

    lastReverbEnabled = runtime.reverbEnabled;
}

void QuillmereAudioProcessor::clearDelay() noexcept
{
    // Four seconds of silence are not worth clearing twice. The buffer's own
    // flag also notices writes that bypassed processDelay.
    if (! delayBufferClear || ! delayBuffer.hasBeenCleared())
        delayBuffer.clear();

    delayWritePosition = 0;
    delayBufferClear = true;
}

//==============================================================================
void QuillmereAudioProcessor::processDelay (juce::AudioBuffer<float>& buffer, double bpm) noexcept
{
    const double seconds = runtime.delaySync
                             ? secondsPerQuarterNote (bpm) * delayQuarterLengths[(size_t) juce::jlimit (0, 7, runtime.delayDivision)]
                             : (double) runtime.delayTime;

    const int length = delayBuffer.getNumSamples();

    auto targetSamples = static_cast<float> (seconds * sampleRate);

    // A few samples of headroom keep the longest tap and its interpolation
    // partner clear of the sample being overwritten.
    if (targetSamples < 1.0f)
        targetSamples = 1.0f;
    else if (targetSamples > static_cast<float> (length - 3))
        targetSamples = static_cast<float> (length - 3);

    // Called every block: an unchanged target leaves a running glide alone, so a
    // new time bends the echoes' pitch over 35 ms instead of jumping.
    delaySamplesSmoother.setTargetValue (targetSamples);

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();

    if (numSamples <= 0 || numChannels <= 0 || length < 4 || delayBuffer.getNumChannels() < 2)
        return;

    const float theta = runtime.delayMix * juce::MathConstants<float>::halfPi;
    const float wet = std::sin (theta);
    const float dry = std::cos (theta);
    const float feedback = runtime.delayFeedback;
    const bool crossFeedback = runtime.delayPingPong;

    auto* line0 = delayBuffer.getWritePointer (0);
    auto* line1 = delayBuffer.getWritePointer (1);
    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : left;

    int writePosition = delayWritePosition;

    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];

        const float delaySamples = delaySamplesSmoother.getNextValue();

        // Double precision keeps a fine fractional tap even four seconds into a
        // line, where a float would only resolve 1/64 of a sample.
        double readPosition = (double) writePosition - (double) delaySamples;

        while (readPosition < 0.0)
            readPosition += (double) length;

        const auto i0 = static_cast<int> (readPosition);
        const int i1 = i0 + 1 < length ? i0 + 1 : 0;
        const auto fraction = static_cast<float> (readPosition - (double) i0);

        const float tapL = line0[i0] + fraction * (line0[i1] - line0[i0]);
        const float tapR = line1[i0] + fraction * (line1[i1] - line1[i0]);

        // Crossing the taps makes each echo change sides; with the same signal
        // in both lines this is inaudible, which is what a mono voice mix gives.
        line0[writePosition] = inL + (crossFeedback ? tapR : tapL) * feedback;
        line1[writePosition] = inR + (crossFeedback ? tapL : tapR) * feedback;

        // For a mono buffer both pointers are the same channel and the right
        // result is the one that stays.
        left[i] = dry * inL + wet * tapL;
        right[i] = dry * inR + wet * tapR;

        writePosition = writePosition + 1 < length ? writePosition + 1 : 0;
    }

    delayWritePosition = writePosition;
    delayBufferClear = false;
}

//==============================================================================
void QuillmereAudioProcessor::applyReverbParameters() noexcept
{
    // Equal-power crossfade between the dry and the reverberated signal. Off,
    // the mix collapses to dry only, so the parameters keep following the
    // controls while the reverb is bypassed.
    const float theta = runtime.reverbEnabled ? juce::jlimit (0.0f, 1.0f, runtime.reverbMix) * juce::MathConstants<float>::halfPi
                                              : 0.0f;

    juce::Reverb::Parameters parameters;
    parameters.roomSize = runtime.reverbSize;
    parameters.damping = runtime.reverbDamping;
    parameters.wetLevel = std::sin (theta);
    parameters.dryLevel = std::cos (theta);
    parameters.width = runtime.reverbWidth;
    parameters.freezeMode = 0.0f;
    reverb.setParameters (parameters);
}

void QuillmereAudioProcessor::processReverb (juce::AudioBuffer<float>& buffer) noexcept
{
    applyReverbParameters();

    if (! runtime.reverbEnabled)
        return;

    const int numSamples = buffer.getNumSamples();

    // The reverb keeps the tuning it was built with (44100 Hz); it is never told
    // the host rate, so its rooms are slightly smaller at higher rates.
    if (buffer.getNumChannels() >= 2)
        reverb.processStereo (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
    else if (buffer.getNumChannels() == 1)
        reverb.processMono (buffer.getWritePointer (0), numSamples);
}

//==============================================================================
void QuillmereAudioProcessor::processOutputStage (juce::AudioBuffer<float>& buffer) noexcept
{
    // Must match prepareToPlay's expression bit for bit, or the first block
    // after a prepare would start a needless ramp.
    outputGainSmoother.setTargetValue (runtime.output <= -100.0f ? 0.0f : std::pow (10.0f, runtime.output / 20.0f));

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();
    float blockPeak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float gain = outputGainSmoother.getNextValue();

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const float sample = channels[channel][i] * gain;
            channels[channel][i] = sample;
            blockPeak = juce::jmax (blockPeak, std::abs (sample));
        }
    }

    // The editor only animates from this, so a slow fall per block is enough.
    const float fallen = 0.88f * outputPeak.load (std::memory_order_relaxed);
    outputPeak.store (juce::jmax (blockPeak, fallen), std::memory_order_relaxed);
}
