#include "sound/StereoDelay.h"

#include "sound/Tempo.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
// Delay note lengths in quarter notes, in the order of the "delayDivision" items:
// 1/2, 1/4, 1/8, 1/16, 1/4 D, 1/8 D, 1/4 T, 1/8 T.
constexpr std::array<double, 8> delayQuarterLengths { 2.0, 1.0, 0.5, 0.25, 1.5, 0.75, 2.0 / 3.0, 1.0 / 3.0 };
} // namespace

StereoDelay::StereoDelay (const RuntimeParameters& parameters) noexcept : runtime (parameters) {}

void StereoDelay::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;

    // Four seconds of echo at any rate, plus room for one block and the
    // interpolation taps.
    const int length = static_cast<int> (std::ceil (4.0 * sampleRate)) + maximumBlockSize + 4;
    if (line.getNumChannels() != 2 || line.getNumSamples() != length)
        line.setSize (2, length);
    line.clear();
    clear();

    lastEnabled = runtime.delayEnabled;
    delaySamplesSmoother.reset (static_cast<int> (std::floor (0.035 * sampleRate)));
    delaySamplesSmoother.setCurrentAndTargetValue (runtime.delayTime * static_cast<float> (sampleRate));
}

void StereoDelay::followSwitch() noexcept
{
    if (! runtime.delayEnabled && lastEnabled)
        clear();

    lastEnabled = runtime.delayEnabled;
}

void StereoDelay::clear() noexcept
{
    writePosition = 0;
    heldSamples = 0;
}

float StereoDelay::getHeldMagnitude() const noexcept
{
    return heldSamples > 0 ? line.getMagnitude (0, heldSamples) : 0.0f;
}

void StereoDelay::process (juce::AudioBuffer<float>& buffer, double bpm) noexcept
{
    const double seconds = runtime.delaySync
                             ? Tempo::secondsPerQuarterNote (bpm) * delayQuarterLengths[(size_t) juce::jlimit (0, 7, runtime.delayDivision)]
                             : (double) runtime.delayTime;

    const int length = line.getNumSamples();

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

    if (numSamples <= 0 || numChannels <= 0 || length < 4 || line.getNumChannels() < 2)
        return;

    const float theta = runtime.delayMix * juce::MathConstants<float>::halfPi;
    const float wet = std::sin (theta);
    const float dry = std::cos (theta);
    const float feedback = runtime.delayFeedback;
    const bool crossFeedback = runtime.delayPingPong;

    auto* line0 = line.getWritePointer (0);
    auto* line1 = line.getWritePointer (1);
    auto* left = buffer.getWritePointer (0);
    auto* right = numChannels > 1 ? buffer.getWritePointer (1) : left;

    int position = writePosition;
    int held = heldSamples;

    for (int i = 0; i < numSamples; ++i)
    {
        const float inL = left[i];
        const float inR = right[i];

        const float delaySamples = delaySamplesSmoother.getNextValue();

        // Double precision keeps a fine fractional tap even four seconds into a
        // line, where a float would only resolve 1/64 of a sample.
        double readPosition = (double) position - (double) delaySamples;

        while (readPosition < 0.0)
            readPosition += (double) length;

        const auto i0 = static_cast<int> (readPosition);
        const int i1 = i0 + 1 < length ? i0 + 1 : 0;
        const auto fraction = static_cast<float> (readPosition - (double) i0);

        // An index the line has not been written at since it was cleared
        // holds silence.
        const bool held0 = i0 < held, held1 = i1 < held;
        const float l0 = held0 ? line0[i0] : 0.0f, l1 = held1 ? line0[i1] : 0.0f;
        const float r0 = held0 ? line1[i0] : 0.0f, r1 = held1 ? line1[i1] : 0.0f;

        const float tapL = l0 + fraction * (l1 - l0);
        const float tapR = r0 + fraction * (r1 - r0);

        // Crossing the taps makes each echo change sides; with the same signal
        // in both lines this is inaudible, which is what a mono voice mix gives.
        line0[position] = inL + (crossFeedback ? tapR : tapL) * feedback;
        line1[position] = inR + (crossFeedback ? tapL : tapR) * feedback;

        // For a mono buffer both pointers are the same channel and the right
        // result is the one that stays.
        left[i] = dry * inL + wet * tapL;
        right[i] = dry * inR + wet * tapR;

        // Until the line wraps, the write position is the count held.
        held = std::max (held, position + 1);
        position = position + 1 < length ? position + 1 : 0;
    }

    writePosition = position;
    heldSamples = held;
}
