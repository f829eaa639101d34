/*
 * A header-only scalar voice model that a test script drives alongside the vectorised bank.
 * prepare must come first: it sets the rate, idles every voice and snaps both smoothers.
 * followSettings is meant for each block start, and start, release, releaseKey, silence and
 * setPitchBend change voices between samples. renderSample advances the shared cutoff and
 * polyphony smoothers, then sums renderVoiceSample for each voice, which feeds applyVoiceFilter
 * and processFilterStage. Every step reads the live RuntimeParameters reference, so changes to
 * that record take effect on the very next sample.
 */
#pragma once

#include "parameters/RuntimeParameters.h"
#include "sound/Voice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

// The 24 voices as the instrument computed them one voice and one sample at a
// time, with the C library's sin, pow, tan and tanh, kept here as the
// yardstick the vector lanes are measured against. It keeps its own voice
// records over a parameter record and answers the calls VoiceBank answers, so
// that one script can drive both. Every rule (which voice starts or is
// stolen, how a voice is tuned, released and freed, when the filters start
// clean, how the cutoff and the polyphony gain glide) and every number is
// written out again here. Deliberately a copy: if the engine drifts, this
// does not.
class ScalarVoiceReference
{
public:
    // When all 24 voices are active, start steals one instead of refusing the note.
    static constexpr int size = 24;

    // Reads the parameter record live, as the bank does; it outlives this.
    explicit ScalarVoiceReference (const RuntimeParameters& parameters) : runtime (parameters) {}

    // Clears all voices and resets startCount, so stealing order starts afresh after each prepare.
    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;

        for (auto& voice : voices)
        {
            silence (voice);
            voice.ampEnvelope.setSampleRate (sampleRate);
            voice.filterEnvelope.setSampleRate (sampleRate);
        }

        startCount = 0;
        pitchBend = 0.0f;
        // Recording the current filter settings means the first followSettings clears nothing
        // unless they change after prepare.
        seenFilterEnabled = runtime.filterEnabled;
        seenFilterMode = runtime.filterMode;
        seenSlope24 = runtime.filterSlope;

        // Ramp lengths are floored sample counts: at 48000 Hz the 20 ms cutoff glide is 960
        // samples and the 15 ms gain glide is 720.
        const auto rampLength = [this] (double seconds) { return static_cast<int> (std::floor (seconds * sampleRate)); };
        cutoffSmoother.reset (rampLength (0.020));
        // Snapped unclamped here; the first followSettings targets the value clamped to 20..20000,
        // so an out-of-range cutoff glides into range over the first 20 ms.
        cutoffSmoother.setCurrentAndTargetValue (runtime.filterCutoff);
        smoothedCutoff = runtime.filterCutoff;
        polyphonyGain.reset (rampLength (0.015));
        polyphonyGain.setCurrentAndTargetValue (1.0f);

        followEnvelopesAndTuning();
    }

    // What the engine does at the top of every block.
    void followSettings()
    {
        // A change of enable, mode or slope zeroes both filter stages, so integrator state built
        // up under one setting does not carry into another.
        if (runtime.filterEnabled != seenFilterEnabled || runtime.filterMode != seenFilterMode
            || runtime.filterSlope != seenSlope24)
        {
            for (auto& voice : voices)
                voice.filterStage1 = voice.filterStage2 = FilterStage {};
        }

        seenFilterEnabled = runtime.filterEnabled;
        seenFilterMode = runtime.filterMode;
        seenSlope24 = runtime.filterSlope;

        followEnvelopesAndTuning();

        const float target = std::clamp (runtime.filterCutoff, 20.0f, 20000.0f);
        // Only a changed target starts a new glide; an unchanged target lets the current ramp
        // finish.
        if (target != cutoffSmoother.getTargetValue())
            cutoffSmoother.setTargetValue (target);
    }

    int start (int note, float velocity, bool fromSequencer)
    {
        int index = -1;

        // Takes the lowest-index idle voice; only when none is idle does it steal.
        for (int i = 0; i < size && index < 0; ++i)
            if (! voice (i).active)
                index = i;

        if (index < 0)
        {
            index = 0;

            // Steals the oldest start: startOrder grows with every start, so the smallest value
            // among active voices is the earliest note.
            for (int i = 1; i < size; ++i)
                if (voice (i).startOrder < voice (index).startOrder)
                    index = i;
        }

        auto& v = voices[static_cast<std::size_t> (index)];
        silence (v);
        v.active = true;
        v.fromSequencer = fromSequencer;
        v.note = std::clamp (note, 0, 127);
        // A NaN or infinite velocity becomes 0, and finite values are clamped to 0..1.
        v.velocity = std::isfinite (velocity) ? std::clamp (velocity, 0.0f, 1.0f) : 0.0f;
        // Pre-increment means the first start gets 1, leaving 0 to mark an idle voice.
        v.startOrder = ++startCount;
        v.ampEnvelope.setSampleRate (sampleRate);
        v.filterEnvelope.setSampleRate (sampleRate);

        // Envelope settings are applied before noteOn so the new note starts with the current
        // shape.
        followEnvelopesAndTuning();
        tune (v);

        v.ampEnvelope.noteOn();
        v.filterEnvelope.noteOn();
        return index;
    }

    void release (int index) { release (voices[static_cast<std::size_t> (index)]); }

    // Only voices not started by the sequencer are released, and every matching voice is released,
    // so a note started twice is released twice.
    void releaseKey (int note)
    {
        for (auto& v : voices)
            if (v.active && ! v.fromSequencer && v.note == note)
                release (v);
    }

    void silence (int index) { silence (voices[static_cast<std::size_t> (index)]); }

    void silenceAll()
    {
        for (auto& v : voices)
            silence (v);
    }

    // Applied at once to every active voice; idle voices pick it up when tune runs in start.
    void setPitchBend (float semitones)
    {
        pitchBend = semitones;

        for (auto& v : voices)
            if (v.active)
                tune (v);
    }

    // The scalar voices read the settings on every sample, so a block has no
    // edges for them; these keep one script good for both.
    void beginBlock() {}
    void endBlock() {}

    float renderSample()
    {
        // Advanced once per sample before any voice renders, so every voice filters with the same
        // cutoff.
        smoothedCutoff = cutoffSmoother.getNextValue();

        const auto sounding = std::count_if (voices.begin(), voices.end(), [] (const Voice& v) { return v.active; });
        // Counts voices active before this sample renders, so a voice freed during the sample
        // still counts. With 4 voices sounding the target is 0.5; with 0 or 1 it is 1.
        const float target = sounding >= 2 ? 1.0f / std::sqrt (static_cast<float> (sounding)) : 1.0f;
        if (target != polyphonyGain.getTargetValue())
            polyphonyGain.setTargetValue (target);

        float mix = 0.0f;
        for (auto& v : voices)
            mix += renderVoiceSample (v);

        return mix * polyphonyGain.getNextValue();
    }

    const Voice& voice (int index) const { return voices[static_cast<std::size_t> (index)]; }
    float getSmoothedCutoff() const { return smoothedCutoff; }

    //==============================================================================
    float renderVoiceSample (Voice& v)
    {
        if (! v.active)
            return 0.0f;

        const double secondsPerSample = 1.0 / std::max (sampleRate, 1.0);
        v.secondsSinceStart += secondsPerSample;

        if (v.released)
            v.secondsSinceRelease += secondsPerSample;

        // Both envelopes advance before the activity check, so the sample on which the amp
        // envelope ends frees the voice and contributes 0.
        const float amplitude = v.ampEnvelope.getNextSample();
        const float filterEnvelopeValue = v.filterEnvelope.getNextSample();

        if (! v.ampEnvelope.isActive())
        {
            silence (v);
            return 0.0f;
        }

        const double sine1 = std::sin (v.phase1);
        double mix = sine1;

        if (runtime.osc2Enabled)
        {
            const auto balance = static_cast<double> (runtime.oscBalance);
            // Balance 0 plays only oscillator 1 and balance 1 only oscillator 2.
            mix = sine1 * (1.0 - balance) + std::sin (v.phase2) * balance;
        }

        advancePhase (v.phase1, v.increment1);
        // Phase 2 advances even while oscillator 2 is off, so enabling it mid-note continues from
        // the running phase.
        advancePhase (v.phase2, v.increment2);

        // A response of 0 ignores velocity, while 1 scales by velocity; for example, velocity 0.5
        // with response 0.5 gives 0.75.
        const float velocityGain = 1.0f + (v.velocity - 1.0f) * runtime.velocityResponse;
        const float gain = amplitude * velocityGain;
        // Level is stored clamped to 0..1, but the output uses the unclamped gain.
        v.level = std::clamp (gain, 0.0f, 1.0f);

        // The float literal is widened to double, so the product uses exactly the float value of
        // 0.34.
        const auto output = static_cast<float> (static_cast<double> (gain) * static_cast<double> (0.34f) * mix);

        if (! runtime.filterEnabled)
            return output;

        return applyVoiceFilter (v, output, filterEnvelopeValue);
    }

    float applyVoiceFilter (Voice& v, float input, float envelopeValue)
    {
        float x = input;
        // Drive is mapped from 0..12 to 0..1, so drive 6 gives 0.5 and a curve of 4.5. Dividing by
        // tanh(curve) maps an input of 1 to 1, and drive sets how much of the shaped signal
        // replaces the dry one.
        const float drive = std::clamp (runtime.filterDrive / 12.0f, 0.0f, 1.0f);

        if (drive > 0.0f)
        {
            const float curve = 7.0f * drive + 1.0f;
            x = x + (std::tanh (x * curve) / std::tanh (curve) - x) * drive;
        }

        // Key tracking is measured from note 60: note 72 with key track 1 and no envelope gives 12
        // semitones, a factor of 2 that doubles the cutoff. pow runs only when the semitone value
        // changes.
        const float semitones = (static_cast<float> (v.note) - 60.0f) * runtime.filterKeyTrack
                                + envelopeValue * runtime.filterEnvAmount;
        if (semitones != v.cachedCutoffSemitones)
        {
            v.cachedCutoffSemitones = semitones;
            v.cachedCutoffFactor = std::pow (2.0f, semitones / 12.0f);
        }
        const float cutoff = smoothedCutoff * v.cachedCutoffFactor;

        const float resonance = runtime.filterResonance;
        float y = processFilterStage (v.filterStage1, x, cutoff, resonance);

        // The second stage adds 12 dB of slope with resonance reduced to 0.42 of the first
        // stage's, for the 24 dB setting.
        if (runtime.filterSlope)
            y = processFilterStage (v.filterStage2, y, cutoff, 0.42f * resonance);

        return y;
    }

    float processFilterStage (FilterStage& stage, float input, float cutoff, float resonance) const
    {
        const auto maximumCutoff = static_cast<float> (0.475 * sampleRate);
        // Written as !(x >= limit) so a NaN cutoff falls to 8 Hz and a NaN resonance to 0; the
        // cutoff ceiling is 0.475 of the rate, 22800 Hz at 48000.
        const float clampedCutoff = ! (cutoff >= 8.0f) ? 8.0f : std::min (cutoff, maximumCutoff);
        const float q = ! (resonance >= 0.0f) ? 0.0f : std::min (resonance, 1.0f);

        // Coefficients are recomputed on a rate change, on a cutoff move larger than 0.1% or 0.25
        // Hz, whichever is larger, or on a resonance move over 0.001. At a cached 1000 Hz, a move
        // of up to 1 Hz reuses the old values.
        const bool needsCoefficients = stage.cachedSampleRate != sampleRate
                                       || std::abs (clampedCutoff - stage.cachedCutoff)
                                              > std::max (0.001f * std::abs (stage.cachedCutoff), 0.25f)
                                       || std::abs (q - stage.cachedResonance) > 0.001f;

        if (needsCoefficients)
        {
            // g is the prewarped integrator gain of a trapezoidal state-variable filter; damping k
            // runs from 2 at q = 0 down to 0.16 at q = 1.
            const float g = std::tan (clampedCutoff * juce::MathConstants<float>::pi / static_cast<float> (sampleRate));
            stage.k = 2.0f - 1.84f * q;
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

        // Mode 1 is band-pass, 2 high-pass, 3 notch, and any other value falls back to low-pass.
        switch (runtime.filterMode)
        {
            case 1:  return bandPassOut;
            case 2:  return input - stage.k * bandPassOut - lowPassOut;
            case 3:  return input - stage.k * bandPassOut;
            default: return lowPassOut;
        }
    }

private:
    static void advancePhase (double& phase, double increment)
    {
        phase += increment;

        // A single wrap is enough because foldedFrequency keeps frequency at or below 0.45 of the
        // rate, so each increment is at most 0.9π.
        if (phase >= juce::MathConstants<double>::twoPi)
            phase -= juce::MathConstants<double>::twoPi;
    }

    // 440 Hz at note 69, folded down by octaves above 0.45 of the sample
    // rate; a pitch too high for a double stands still.
    double foldedFrequency (double pitch) const
    {
        double frequency = 440.0 * std::pow (2.0, (pitch - 69.0) / 12.0);

        if (! std::isfinite (frequency))
            return 0.0;

        // At 48000 Hz the limit is 21600 Hz: note 127 at about 12544 Hz passes unchanged, while
        // pitch 140 at roughly 26600 Hz halves to about 13300.
        while (frequency > 0.45 * sampleRate)
            frequency *= 0.5;

        return frequency;
    }

    void tune (Voice& v) const
    {
        static constexpr int intervals[] = { -24, -12, 0, 7, 12, 19, 24 };
        // An interval index outside 0..6 falls back to -24 semitones. Detune is in cents, so index
        // 3 with detune 5 puts oscillator 2 at +7.05 semitones.
        const int interval = runtime.osc2Interval >= 0 && runtime.osc2Interval < 7
                                 ? intervals[static_cast<std::size_t> (runtime.osc2Interval)]
                                 : intervals[0];

        const double pitch1 = static_cast<double> (v.note) + static_cast<double> (pitchBend);
        const double pitch2 = pitch1 + static_cast<double> (interval) + static_cast<double> (runtime.osc2Detune) / 100.0;

        v.increment1 = juce::MathConstants<double>::twoPi * foldedFrequency (pitch1) / sampleRate;
        v.increment2 = juce::MathConstants<double>::twoPi * foldedFrequency (pitch2) / sampleRate;
    }

    // Every voice takes the envelope settings (which may move a releasing
    // envelope on) and every sounding one is retuned, whether or not the
    // tuning inputs moved: retuning from the same inputs changes nothing.
    void followEnvelopesAndTuning()
    {
        for (auto& v : voices)
        {
            v.ampEnvelope.setParameters ({ runtime.attack, runtime.decay, runtime.sustain, runtime.release });
            v.filterEnvelope.setParameters ({ runtime.filterAttack, runtime.filterDecay, runtime.filterSustain, runtime.filterRelease });

            if (v.active)
                tune (v);
        }
    }

    static void release (Voice& v)
    {
        // An idle voice stays idle and untouched.
        if (! v.active)
            return;

        // Only the first release resets the release clock; later releases still send noteOff but
        // keep the count running.
        if (! v.released)
        {
            v.released = true;
            v.secondsSinceRelease = 0.0;
        }

        v.ampEnvelope.noteOff();
        v.filterEnvelope.noteOff();
    }

    // Back to idle; the envelopes keep their sample rate and parameters.
    static void silence (Voice& v)
    {
        v.active = false;
        v.fromSequencer = false;
        v.note = -1;
        v.velocity = 0.0f;
        v.startOrder = 0;
        v.released = false;
        v.secondsSinceStart = 0.0;
        v.secondsSinceRelease = 0.0;
        v.level = 0.0f;
        v.phase1 = v.phase2 = 0.0;
        v.increment1 = v.increment2 = 0.0;
        v.ampEnvelope.reset();
        v.filterEnvelope.reset();
        v.filterStage1 = v.filterStage2 = FilterStage {};
    }

    // Held by reference and read on every sample, so the caller must keep the record alive for as
    // long as this object is used.
    const RuntimeParameters& runtime;
    double sampleRate = 44100.0;
    std::array<Voice, size> voices {};
    // Counts every start since prepare and feeds startOrder, which is why a steal picks the oldest
    // voice.
    std::uint64_t startCount = 0;
    float pitchBend = 0.0f;

    bool seenFilterEnabled = false;
    int seenFilterMode = 0;
    bool seenSlope24 = false;

    // Multiplicative smoothing moves the cutoff by equal ratios, evenly in octaves, and needs a
    // non-zero starting value.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> cutoffSmoother { 1.0f };
    float smoothedCutoff = 0.0f;
    // Linear smoothing glides between 1/sqrt(n) targets over the 15 ms ramp set in prepare.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> polyphonyGain { 0.0f };
};
