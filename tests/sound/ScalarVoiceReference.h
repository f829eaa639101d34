#pragma once

#include "core/PluginProcessor.h"

#include <algorithm>
#include <cmath>

// The voice as the instrument computed it one voice and one sample at a time,
// with the C library's sin, pow, tan and tanh, kept here as the yardstick the
// vector lanes are measured against. It works on a processor's own voice
// records and settings, and frees a voice through the processor, so the
// rules of when a voice starts, releases and ends stay the product's.
// Deliberately a copy: if the engine's maths drifts, this does not.
struct ScalarVoiceReference
{
    using Processor = QuillmereAudioProcessor;
    using Voice = Processor::Voice;
    using FilterStage = Processor::FilterStage;

    static float renderVoiceSample (Processor& p, Voice& voice)
    {
        if (! voice.active)
            return 0.0f;

        const double secondsPerSample = 1.0 / std::max (p.sampleRate, 1.0);
        voice.secondsSinceStart += secondsPerSample;

        if (voice.released)
            voice.secondsSinceRelease += secondsPerSample;

        const float amplitude = voice.ampEnvelope.getNextSample();
        const float filterEnvelopeValue = voice.filterEnvelope.getNextSample();

        if (! voice.ampEnvelope.isActive())
        {
            p.hardResetVoice (voice);
            return 0.0f;
        }

        const double sine1 = std::sin (voice.phase1);
        double mix = sine1;

        if (p.runtime.osc2Enabled)
        {
            const auto balance = static_cast<double> (p.runtime.oscBalance);
            mix = sine1 * (1.0 - balance) + std::sin (voice.phase2) * balance;
        }

        advancePhase (voice.phase1, voice.increment1);
        advancePhase (voice.phase2, voice.increment2);

        const float velocityGain = 1.0f + (voice.velocity - 1.0f) * p.runtime.velocityResponse;
        const float gain = amplitude * velocityGain;
        voice.level = std::clamp (gain, 0.0f, 1.0f);

        const auto output = static_cast<float> (static_cast<double> (gain) * static_cast<double> (0.34f) * mix);

        if (! p.runtime.filterEnabled)
            return output;

        return applyVoiceFilter (p, voice, output, filterEnvelopeValue);
    }

    static float applyVoiceFilter (Processor& p, Voice& voice, float input, float envelopeValue)
    {
        float x = input;
        const float drive = std::clamp (p.runtime.filterDrive / 12.0f, 0.0f, 1.0f);

        if (drive > 0.0f)
        {
            const float curve = 7.0f * drive + 1.0f;
            x = x + (std::tanh (x * curve) / std::tanh (curve) - x) * drive;
        }

        const float semitones = (static_cast<float> (voice.note) - 60.0f) * p.runtime.filterKeyTrack
                                + envelopeValue * p.runtime.filterEnvAmount;
        if (semitones != voice.cachedCutoffSemitones)
        {
            voice.cachedCutoffSemitones = semitones;
            voice.cachedCutoffFactor = std::pow (2.0f, semitones / 12.0f);
        }
        const float cutoff = p.smoothedCutoff * voice.cachedCutoffFactor;

        const float resonance = p.runtime.filterResonance;
        float y = processFilterStage (p, voice.filterStage1, x, cutoff, resonance);

        if (p.runtime.filterSlope)
            y = processFilterStage (p, voice.filterStage2, y, cutoff, 0.42f * resonance);

        return y;
    }

    static float processFilterStage (const Processor& p, FilterStage& stage, float input, float cutoff, float resonance)
    {
        const auto maximumCutoff = static_cast<float> (0.475 * p.sampleRate);
        const float clampedCutoff = ! (cutoff >= 8.0f) ? 8.0f : std::min (cutoff, maximumCutoff);
        const float q = ! (resonance >= 0.0f) ? 0.0f : std::min (resonance, 1.0f);

        const bool needsCoefficients = stage.cachedSampleRate != p.sampleRate
                                       || std::abs (clampedCutoff - stage.cachedCutoff)
                                              > std::max (0.001f * std::abs (stage.cachedCutoff), 0.25f)
                                       || std::abs (q - stage.cachedResonance) > 0.001f;

        if (needsCoefficients)
        {
            const float g = std::tan (clampedCutoff * juce::MathConstants<float>::pi / static_cast<float> (p.sampleRate));
            stage.k = 2.0f - 1.84f * q;
            stage.a1 = 1.0f / (1.0f + g * (g + stage.k));
            stage.a2 = g * stage.a1;
            stage.a3 = g * stage.a2;
            stage.cachedCutoff = clampedCutoff;
            stage.cachedResonance = q;
            stage.cachedSampleRate = p.sampleRate;
        }

        const float v3 = input - stage.ic2;
        const float bandPassOut = stage.a1 * stage.ic1 + stage.a2 * v3;
        const float lowPassOut = stage.ic2 + stage.a2 * stage.ic1 + stage.a3 * v3;
        stage.ic1 = 2.0f * bandPassOut - stage.ic1;
        stage.ic2 = 2.0f * lowPassOut - stage.ic2;

        switch (p.runtime.filterMode)
        {
            case 1:  return bandPassOut;
            case 2:  return input - stage.k * bandPassOut - lowPassOut;
            case 3:  return input - stage.k * bandPassOut;
            default: return lowPassOut;
        }
    }

    static void advancePhase (double& phase, double increment)
    {
        phase += increment;

        if (phase >= juce::MathConstants<double>::twoPi)
            phase -= juce::MathConstants<double>::twoPi;
    }
};
