#include "core/PluginProcessor.h"
#include "sound/OscillatorIntervals.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

// The 24 voices: two sine oscillators each, a linear amplitude envelope, the
// note's velocity and, when the filter is on, the drive and filter of
// VoiceFilter.cpp. Everything here runs on the audio thread (or in
// prepareToPlay), allocates nothing and keeps no state outside the processor.

namespace
{
// Leaves headroom for a handful of loud voices before the polyphony gain and
// the output stage take over.
constexpr float voiceOutputScale = 0.34f;

constexpr double referenceFrequency = 440.0;
constexpr double referenceNote = 69.0;

// Above this fraction of the sample rate a sine would alias; such a pitch
// drops by octaves instead.
constexpr double frequencyCeilingRatio = 0.45;

int oscillator2Offset (int intervalIndex) noexcept
{
    if (intervalIndex < 0 || intervalIndex >= static_cast<int> (oscillator2SemitoneOffsets.size()))
        return oscillator2SemitoneOffsets.front();

    return oscillator2SemitoneOffsets[static_cast<std::size_t> (intervalIndex)];
}

// Equal temperament, then folded down by octaves under the ceiling. An
// absurd detune stored by a host can overflow to infinity, which no halving
// would ever bring down, so such an oscillator stands still instead of
// hanging the audio thread.
double foldedFrequency (double pitch, double ceiling) noexcept
{
    double frequency = referenceFrequency * std::pow (2.0, (pitch - referenceNote) / 12.0);

    if (! std::isfinite (frequency))
        return 0.0;

    while (frequency > ceiling)
        frequency *= 0.5;

    return frequency;
}

void advancePhase (double& phase, double increment) noexcept
{
    phase += increment;

    if (phase >= juce::MathConstants<double>::twoPi)
        phase -= juce::MathConstants<double>::twoPi;
}
} // namespace

//==============================================================================
void QuillmereAudioProcessor::tuneVoice (Voice& voice) noexcept
{
    const double pitch1 = static_cast<double> (voice.note) + static_cast<double> (pitchBendSemitones);
    const double pitch2 = pitch1 + static_cast<double> (oscillator2Offset (runtime.osc2Interval))
                          + static_cast<double> (runtime.osc2Detune) / 100.0;

    const double ceiling = frequencyCeilingRatio * sampleRate;
    const double frequency1 = foldedFrequency (pitch1, ceiling);
    const double frequency2 = foldedFrequency (pitch2, ceiling);

    // Phases stay where they are, so re-tuning a sounding voice never clicks.
    voice.increment1 = juce::MathConstants<double>::twoPi * frequency1 / sampleRate;
    voice.increment2 = juce::MathConstants<double>::twoPi * frequency2 / sampleRate;
}

void QuillmereAudioProcessor::updateEnvelopeParameters() noexcept
{
    for (auto& voice : voices)
    {
        // juce::ADSR recomputes its rates here and may move a running envelope
        // on: a releasing voice continues with sustain / release as its rate,
        // so with sustain 0 it falls silent at once.
        voice.ampEnvelope.setParameters ({ runtime.attack, runtime.decay, runtime.sustain, runtime.release });
        voice.filterEnvelope.setParameters ({ runtime.filterAttack, runtime.filterDecay, runtime.filterSustain, runtime.filterRelease });

        // Interval and detune changes reach notes that are already sounding.
        if (voice.active)
            tuneVoice (voice);
    }
}

//==============================================================================
int QuillmereAudioProcessor::startVoice (int note, float velocity, bool fromSequencer) noexcept
{
    note = juce::jlimit (0, 127, note);

    // The lowest free voice; with none free, the one started longest ago,
    // even if its key is still down. Ties go to the lower index.
    int index = -1;

    for (int i = 0; i < numVoices; ++i)
    {
        if (! voices[static_cast<std::size_t> (i)].active)
        {
            index = i;
            break;
        }
    }

    if (index < 0)
    {
        index = 0;

        for (int i = 1; i < numVoices; ++i)
            if (voices[static_cast<std::size_t> (i)].startOrder < voices[static_cast<std::size_t> (index)].startOrder)
                index = i;
    }

    auto& voice = voices[static_cast<std::size_t> (index)];

    // A stolen voice is taken over without a release: it starts from silence
    // like a free one.
    voice.ampEnvelope.reset();
    voice.filterEnvelope.reset();
    voice.phase1 = voice.phase2 = 0.0;
    voice.increment1 = voice.increment2 = 0.0;
    resetFilterStage (voice.filterStage1);
    resetFilterStage (voice.filterStage2);

    voice.active = true;
    voice.fromSequencer = fromSequencer;
    voice.note = note;
    voice.velocity = std::isfinite (velocity) ? juce::jlimit (0.0f, 1.0f, velocity) : 0.0f;
    voice.startOrder = ++voiceStartCounter;
    voice.released = false;
    voice.secondsSinceStart = 0.0;
    voice.secondsSinceRelease = 0.0;
    voice.level = 0.0f;
    voice.ampEnvelope.setSampleRate (sampleRate);
    voice.filterEnvelope.setSampleRate (sampleRate);

    updateEnvelopeParameters();
    tuneVoice (voice);

    voice.ampEnvelope.noteOn();
    voice.filterEnvelope.noteOn();

    return index;
}

float QuillmereAudioProcessor::renderVoiceSample (Voice& voice) noexcept
{
    if (! voice.active)
        return 0.0f;

    const double secondsPerSample = 1.0 / std::max (sampleRate, 1.0);
    voice.secondsSinceStart += secondsPerSample;

    if (voice.released)
        voice.secondsSinceRelease += secondsPerSample;

    // Both envelopes move on every rendered sample, so the filter envelope
    // stays in step with the note even while the filter is switched off.
    const float amplitude = voice.ampEnvelope.getNextSample();
    const float filterEnvelopeValue = voice.filterEnvelope.getNextSample();

    if (! voice.ampEnvelope.isActive())
    {
        hardResetVoice (voice);
        return 0.0f;
    }

    const double sine1 = std::sin (voice.phase1);
    double mix = sine1;

    if (runtime.osc2Enabled)
    {
        const double balance = static_cast<double> (runtime.oscBalance);
        mix = sine1 * (1.0 - balance) + std::sin (voice.phase2) * balance;
    }

    // Oscillator 2 keeps running while it is switched off, so switching it on
    // mid-note does not restart its phase.
    advancePhase (voice.phase1, voice.increment1);
    advancePhase (voice.phase2, voice.increment2);

    // Response 0 ignores velocity; response 1 plays at the velocity itself.
    const float velocityGain = 1.0f + (voice.velocity - 1.0f) * runtime.velocityResponse;
    const float gain = amplitude * velocityGain;

    voice.level = juce::jlimit (0.0f, 1.0f, gain);

    const auto output = static_cast<float> (static_cast<double> (gain) * static_cast<double> (voiceOutputScale) * mix);

    if (! runtime.filterEnabled)
        return output;

    return applyVoiceFilter (voice, output, filterEnvelopeValue);
}

void QuillmereAudioProcessor::releaseVoice (Voice& voice) noexcept
{
    // An idle record has nothing to release and must keep its idle values.
    if (! voice.active)
        return;

    // A repeated note-off must not restart the release clock of the editor's
    // envelope view.
    if (! voice.released)
    {
        voice.released = true;
        voice.secondsSinceRelease = 0.0;
    }

    voice.ampEnvelope.noteOff();
    voice.filterEnvelope.noteOff();
}

void QuillmereAudioProcessor::hardResetVoice (Voice& voice) noexcept
{
    voice.active = false;
    voice.fromSequencer = false;
    voice.note = -1;
    voice.velocity = 0.0f;
    voice.startOrder = 0;
    voice.released = false;
    voice.secondsSinceStart = 0.0;
    voice.secondsSinceRelease = 0.0;
    voice.level = 0.0f;
    voice.phase1 = voice.phase2 = 0.0;
    voice.increment1 = voice.increment2 = 0.0;

    // The envelopes keep their sample rate and parameters; only their
    // position is cleared.
    voice.ampEnvelope.reset();
    voice.filterEnvelope.reset();

    resetFilterStage (voice.filterStage1);
    resetFilterStage (voice.filterStage2);
}
