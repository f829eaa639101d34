#include "core/PluginProcessor.h"
#include "sound/VoiceConstants.h"

#include <algorithm>
#include <cmath>

// The per-voice filter path: a tanh drive, then one or two trapezoidal
// (zero-delay-feedback) state-variable stages whose cutoff follows the
// smoothed cutoff, the voice's filter envelope and its key. Single precision
// throughout, as the stages' states are floats.

using namespace VoiceConstants;

namespace
{
constexpr float minimumCutoffTarget = 20.0f;
constexpr float maximumCutoffTarget = 20000.0f;
} // namespace

//==============================================================================
float QuillmereAudioProcessor::applyVoiceFilter (Voice& voice, float input, float envelopeValue) noexcept
{
    float x = input;

    // Blends towards a tanh curve normalised to pass full scale unchanged,
    // so more drive adds harmonics rather than level.
    const float drive = juce::jlimit (0.0f, 1.0f, runtime.filterDrive / driveFullScaleDecibels);

    if (drive > 0.0f)
    {
        const float curve = driveCurveFactor * drive + 1.0f;
        if (curve != cachedDriveCurve)
        {
            cachedDriveCurve = curve;
            cachedDriveNormaliser = std::tanh (curve);
        }
        x = x + (std::tanh (x * curve) / cachedDriveNormaliser - x) * drive;
    }

    // Key tracking uses the played note without pitch bend, so bending does
    // not sweep the filter.
    const float semitones = (static_cast<float> (voice.note) - keyTrackingCentreNote) * runtime.filterKeyTrack
                            + envelopeValue * runtime.filterEnvAmount;
    if (semitones != voice.cachedCutoffSemitones)
    {
        voice.cachedCutoffSemitones = semitones;
        voice.cachedCutoffFactor = std::pow (2.0f, semitones / 12.0f);
    }
    const float cutoff = smoothedCutoff * voice.cachedCutoffFactor;

    const float resonance = runtime.filterResonance;
    float y = processFilterStage (voice.filterStage1, x, cutoff, resonance);

    if (runtime.filterSlope)
        y = processFilterStage (voice.filterStage2, y, cutoff, secondStageResonanceFactor * resonance);

    return y;
}

float QuillmereAudioProcessor::processFilterStage (FilterStage& stage, float input, float cutoff, float resonance) noexcept
{
    // Written so that a cutoff or resonance that is not a number lands on the
    // lower limit instead of poisoning the stage's state for good.
    const auto maximumCutoff = static_cast<float> (maximumCutoffRatio * sampleRate);
    const float clampedCutoff = ! (cutoff >= minimumCutoff) ? minimumCutoff : std::min (cutoff, maximumCutoff);
    const float q = ! (resonance >= 0.0f) ? 0.0f : std::min (resonance, 1.0f);

    const bool needsCoefficients = stage.cachedSampleRate != sampleRate
                                   || std::abs (clampedCutoff - stage.cachedCutoff)
                                          > std::max (cutoffRelativeTolerance * std::abs (stage.cachedCutoff), cutoffAbsoluteTolerance)
                                   || std::abs (q - stage.cachedResonance) > resonanceTolerance;

    if (needsCoefficients)
    {
        const float g = std::tan (clampedCutoff * juce::MathConstants<float>::pi / static_cast<float> (sampleRate));
        stage.k = dampingAtZeroResonance - dampingPerResonance * q;
        stage.a1 = 1.0f / (1.0f + g * (g + stage.k));
        stage.a2 = g * stage.a1;
        stage.a3 = g * stage.a2;
        stage.cachedCutoff = clampedCutoff;
        stage.cachedResonance = q;
        stage.cachedSampleRate = sampleRate;
    }

    const float v3 = input - stage.ic2;
    const float bandPassOut = stage.a1 * stage.ic1 + stage.a2 * v3;
    const float lowPassOut = stage.ic2 + stage.a2 * stage.ic1 + stage.a3 * v3;
    stage.ic1 = 2.0f * bandPassOut - stage.ic1;
    stage.ic2 = 2.0f * lowPassOut - stage.ic2;

    switch (runtime.filterMode)
    {
        case bandPass: return bandPassOut;
        case highPass: return input - stage.k * bandPassOut - lowPassOut;
        case notch:    return input - stage.k * bandPassOut;
        case lowPass:
        default:       return lowPassOut;
    }
}

void QuillmereAudioProcessor::resetFilterStage (FilterStage& stage) noexcept
{
    // The reset values force fresh coefficients on the next sample.
    stage = FilterStage {};
}

//==============================================================================
void QuillmereAudioProcessor::detectFilterChanges() noexcept
{
    takeAllVoicesFromLanes();

    // States built up for one topology would ring or jump in another, so
    // every voice's filter starts clean; the envelopes carry on.
    if (runtime.filterEnabled != lastFilterEnabled
        || runtime.filterMode != lastFilterMode
        || runtime.filterSlope != lastFilterSlope24)
    {
        for (auto& voice : voices)
        {
            resetFilterStage (voice.filterStage1);
            resetFilterStage (voice.filterStage2);
        }
    }

    lastFilterEnabled = runtime.filterEnabled;
    lastFilterMode = runtime.filterMode;
    lastFilterSlope24 = runtime.filterSlope;
}

void QuillmereAudioProcessor::updateCutoffTarget() noexcept
{
    const float target = juce::jlimit (minimumCutoffTarget, maximumCutoffTarget, runtime.filterCutoff);

    // An unchanged knob must never restart a glide that is under way.
    if (target != cutoffSmoother.getTargetValue())
        cutoffSmoother.setTargetValue (target);
}
