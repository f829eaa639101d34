#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "parameters/RuntimeParameters.h"
#include "sound/Voice.h"
#include "sound/VoiceLanes.h"
#include "tuning/KeyboardTuning.h"

#include <array>
#include <cstdint>
#include <limits>

// The 24 voices, addressed by index, with what they share: the smoothed
// cutoff, the polyphony gain, the pitch wheel and the vector lanes they render
// in. A voice's record describes it between blocks; while a block renders, the
// lanes hold the per-sample state of the sounding voices, and a record is
// brought up to date before anything reads or changes it. Audio thread only
// (or prepare, which the host calls while no block runs); allocates nothing.
class VoiceBank
{
public:
    static constexpr int size = VoiceLanes::capacity;

    // The bank reads the engine's parameter record and tuning, which outlive it.
    VoiceBank (const RuntimeParameters&, const KeyboardTuning&) noexcept;
    // A bank that plays twelve equal steps, for code that never loads a tuning.
    explicit VoiceBank (const RuntimeParameters&) noexcept;

    // Silences every voice and takes the sample rate and the current
    // settings as the smoothers' starting points.
    void prepare (double sampleRate) noexcept;

    // Once a block, before its first sample: a switched filter topology
    // starts clean, envelopes and tuning follow the settings, the cutoff
    // glides towards its knob.
    void followSettings() noexcept;

    // The lowest free voice, or the oldest when none is free; returns its
    // index, or -1 for a key the tuning leaves unmapped, which is silent.
    int start (int note, float velocity, bool fromSequencer) noexcept;
    // Enters the release of voice `index`, if it sounds.
    void release (int index) noexcept;
    // Releases the voices a key started (not the pattern's) on `note`.
    void releaseKey (int note) noexcept;
    // Releases every voice a key started.
    void releaseKeys() noexcept;
    // Silences voice `index` at once.
    void silence (int index) noexcept;
    void silenceAll() noexcept;

    // Sounding and releasing voices follow the wheel at once.
    void setPitchBend (float semitones) noexcept;
    // The tuning changed: sounding voices take their key's new pitch at once,
    // and those whose key it leaves unmapped are released.
    void followTuning() noexcept;
    float getPitchBend() const noexcept { return pitchBendSemitones; }

    // One block: begin, one call per sample (the mono mix after the polyphony
    // gain), end before the block returns.
    void beginBlock() noexcept;
    float renderSample() noexcept;
    void endBlock() noexcept;

    // Between blocks (or after endBlock) the records are whole.
    const Voice& voice (int index) const noexcept { return voices[static_cast<std::size_t> (index)]; }
    int countSounding() const noexcept;
    // Notes started since prepare, stolen voices included.
    std::uint64_t getStartCount() const noexcept { return voiceStartCounter; }
    float getSmoothedCutoff() const noexcept { return smoothedCutoff; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    void hardReset (Voice&) noexcept;
    void tune (Voice&) noexcept;
    void releaseVoice (Voice&) noexcept;
    void updateEnvelopeParameters() noexcept;
    void resetFiltersOnTopologyChange() noexcept;
    void updateCutoffTarget() noexcept;
    void updatePolyphonyGain() noexcept;

    void takeFromLanes (int index) noexcept;
    void takeAllFromLanes() noexcept;
    void loadLane (int index) noexcept;
    void storeLane (int index) noexcept;

    const RuntimeParameters& runtime;
    const KeyboardTuning& tuning;
    double sampleRate = 44100.0;

    std::array<Voice, size> voices {};
    std::uint64_t voiceStartCounter = 0;
    float pitchBendSemitones = 0.0f;

    // What the previous block saw, so that a switch is noticed once.
    bool lastFilterEnabled = false;
    int lastFilterMode = 0;
    bool lastFilterSlope24 = false;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> cutoffSmoother { 1.0f };
    float smoothedCutoff = 0.0f;
    float cachedDriveCurve = std::numeric_limits<float>::quiet_NaN();  // and tanh of it, which
    float cachedDriveNormaliser = 1.0f;                                // changes only with the drive
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> polyphonyGainSmoother { 0.0f };

    VoiceLanes lanes;
    VoiceLanes::Settings laneSettings;
    bool lanesNeedLoading = false;

    // The pitch inputs the sounding voices were last retuned from, all at once.
    float tunedPitchBend = std::numeric_limits<float>::quiet_NaN();
    int tunedInterval = -1;
    float tunedDetune = std::numeric_limits<float>::quiet_NaN();
    double tunedSampleRate = 0.0;
};
