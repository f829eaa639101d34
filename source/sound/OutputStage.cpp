#include "sound/OutputStage.h"

#include <cmath>

OutputStage::OutputStage (const RuntimeParameters& parameters) noexcept : runtime (parameters) {}

void OutputStage::prepare (double sampleRate) noexcept
{
    lastReverbEnabled = runtime.reverbEnabled;

    gainSmoother.reset (static_cast<int> (std::floor (0.025 * sampleRate)));
    gainSmoother.setCurrentAndTargetValue (targetGain());

    reverb.reset();
    applyReverbParameters();
    peak.store (0.0f, std::memory_order_relaxed);
}

void OutputStage::followSwitch() noexcept
{
    if (! runtime.reverbEnabled && lastReverbEnabled)
        reverb.reset();

    lastReverbEnabled = runtime.reverbEnabled;
}

void OutputStage::reset() noexcept { reverb.reset(); }

void OutputStage::process (juce::AudioBuffer<float>& buffer) noexcept
{
    processReverb (buffer);
    processGain (buffer);
}

//==============================================================================
void OutputStage::applyReverbParameters() noexcept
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

void OutputStage::processReverb (juce::AudioBuffer<float>& buffer) noexcept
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
// The same expression in prepare and every block, bit for bit, or the first
// block after a prepare would start a needless ramp.
float OutputStage::targetGain() const noexcept
{
    return runtime.output <= -100.0f ? 0.0f : std::pow (10.0f, runtime.output / 20.0f);
}

void OutputStage::processGain (juce::AudioBuffer<float>& buffer) noexcept
{
    gainSmoother.setTargetValue (targetGain());

    const int numSamples = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    auto* const* channels = buffer.getArrayOfWritePointers();
    float blockPeak = 0.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        const float gain = gainSmoother.getNextValue();

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const float sample = channels[channel][i] * gain;
            channels[channel][i] = sample;
            blockPeak = juce::jmax (blockPeak, std::abs (sample));
        }
    }

    // The editor only animates from this, so a slow fall per block is enough.
    const float fallen = 0.88f * peak.load (std::memory_order_relaxed);
    peak.store (juce::jmax (blockPeak, fallen), std::memory_order_relaxed);
}
