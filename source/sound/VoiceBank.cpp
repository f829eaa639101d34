#include "sound/VoiceBank.h"

#include "sound/OscillatorIntervals.h"
#include "sound/VoiceConstants.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// The voices: two sine oscillators each, a linear amplitude envelope, the
// note's velocity and, when the filter is on, a tanh drive and one or two
// trapezoidal state-variable stages. The rules of a voice (which one starts,
// how it is tuned, released, stolen or reset) are here; its per-sample
// arithmetic is the lanes' (VoiceLanes.cpp).

using namespace VoiceConstants;

namespace
{
constexpr double referenceFrequency = 440.0;
constexpr double referenceNote = 69.0;

// Above this fraction of the sample rate a sine would alias; such a pitch
// drops by octaves instead.
constexpr double frequencyCeilingRatio = 0.45;

constexpr float minimumCutoffTarget = 20.0f;
constexpr float maximumCutoffTarget = 20000.0f;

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

const KeyboardTuning twelveEqualSteps;

// The reset values force fresh coefficients on the next sample.
void resetFilterStage (FilterStage& stage) noexcept { stage = FilterStage {}; }
} // namespace

VoiceBank::VoiceBank (const RuntimeParameters& parameters, const KeyboardTuning& keyboardTuning) noexcept
    : runtime (parameters), tuning (keyboardTuning)
{
}

VoiceBank::VoiceBank (const RuntimeParameters& parameters) noexcept : VoiceBank (parameters, twelveEqualSteps) {}

//==============================================================================
void VoiceBank::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;

    for (auto& voice : voices)
    {
        hardReset (voice);
        voice.ampEnvelope.setSampleRate (sampleRate);
        voice.filterEnvelope.setSampleRate (sampleRate);
    }

    voiceStartCounter = 0;

    lastFilterEnabled = runtime.filterEnabled;
    lastFilterMode = runtime.filterMode;
    lastFilterSlope24 = runtime.filterSlope;

    const auto rampSamples = [this] (double seconds) { return static_cast<int> (std::floor (seconds * sampleRate)); };

    cutoffSmoother.reset (rampSamples (0.020));
    cutoffSmoother.setCurrentAndTargetValue (runtime.filterCutoff);
    smoothedCutoff = runtime.filterCutoff;

    polyphonyGainSmoother.reset (rampSamples (0.015));
    polyphonyGainSmoother.setCurrentAndTargetValue (1.0f);

    updateEnvelopeParameters();
    pitchBendSemitones = 0.0f;
}

void VoiceBank::followSettings() noexcept
{
    resetFiltersOnTopologyChange();
    updateEnvelopeParameters();
    updateCutoffTarget();
}

//==============================================================================
void VoiceBank::tune (Voice& voice) noexcept
{
    // The key's pitch in the tuning (its note number with none loaded); the
    // wheel, interval and detune stay in semitones and cents on top of it.
    const double pitch1 = tuning.pitchOf (voice.note) + static_cast<double> (pitchBendSemitones);
    const double pitch2 = pitch1 + static_cast<double> (oscillator2Offset (runtime.osc2Interval))
                          + static_cast<double> (runtime.osc2Detune) / 100.0;

    const double ceiling = frequencyCeilingRatio * sampleRate;
    const double frequency1 = foldedFrequency (pitch1, ceiling);
    const double frequency2 = foldedFrequency (pitch2, ceiling);

    // Phases stay where they are, so re-tuning a sounding voice never clicks.
    voice.increment1 = juce::MathConstants<double>::twoPi * frequency1 / sampleRate;
    voice.increment2 = juce::MathConstants<double>::twoPi * frequency2 / sampleRate;
}

void VoiceBank::updateEnvelopeParameters() noexcept
{
    takeAllFromLanes();

    for (auto& voice : voices)
    {
        // The envelope recomputes its rates here, as juce::ADSR does, and may
        // move a running envelope on: a releasing voice continues with
        // sustain / release as its rate, so with sustain 0 it falls silent at once.
        voice.ampEnvelope.setParameters ({ runtime.attack, runtime.decay, runtime.sustain, runtime.release });
        voice.filterEnvelope.setParameters ({ runtime.filterAttack, runtime.filterDecay, runtime.filterSustain, runtime.filterRelease });
    }

    // Interval and detune changes reach notes that are already sounding. Every
    // sounding voice was tuned from the inputs last seen here or since (a new
    // note, the wheel), so while they stand still the retune would give the
    // same increments again.
    if (pitchBendSemitones != tunedPitchBend || runtime.osc2Interval != tunedInterval
        || runtime.osc2Detune != tunedDetune || sampleRate != tunedSampleRate)
    {
        tunedPitchBend = pitchBendSemitones;
        tunedInterval = runtime.osc2Interval;
        tunedDetune = runtime.osc2Detune;
        tunedSampleRate = sampleRate;

        for (auto& voice : voices)
            if (voice.active)
                tune (voice);
    }
}

void VoiceBank::followTuning() noexcept
{
    for (int i = 0; i < size; ++i)
    {
        auto& voice = voices[static_cast<std::size_t> (i)];

        if (! voice.active)
            continue;

        takeFromLanes (i);

        if (tuning.isMapped (voice.note))
            tune (voice);
        else
            releaseVoice (voice);
    }
}

void VoiceBank::setPitchBend (float semitones) noexcept
{
    pitchBendSemitones = semitones;

    for (int i = 0; i < size; ++i)
    {
        if (voices[static_cast<std::size_t> (i)].active)
        {
            takeFromLanes (i);
            tune (voices[static_cast<std::size_t> (i)]);
        }
    }
}

//==============================================================================
int VoiceBank::start (int note, float velocity, bool fromSequencer) noexcept
{
    note = juce::jlimit (0, 127, note);

    if (! tuning.isMapped (note))
        return -1;

    // The lowest free voice; with none free, the one started longest ago,
    // even if its key is still down. Ties go to the lower index.
    int index = -1;

    for (int i = 0; i < size; ++i)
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

        for (int i = 1; i < size; ++i)
            if (voices[static_cast<std::size_t> (i)].startOrder < voices[static_cast<std::size_t> (index)].startOrder)
                index = i;
    }

    auto& voice = voices[static_cast<std::size_t> (index)];
    takeFromLanes (index);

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
    tune (voice);

    voice.ampEnvelope.noteOn();
    voice.filterEnvelope.noteOn();

    return index;
}

void VoiceBank::release (int index) noexcept
{
    if (index >= 0 && index < size)
        releaseVoice (voices[static_cast<std::size_t> (index)]);
}

void VoiceBank::releaseKey (int note) noexcept
{
    for (auto& voice : voices)
        if (voice.active && ! voice.fromSequencer && voice.note == note)
            releaseVoice (voice);
}

void VoiceBank::releaseKeys() noexcept
{
    for (auto& voice : voices)
        if (voice.active && ! voice.fromSequencer)
            releaseVoice (voice);
}

void VoiceBank::releaseVoice (Voice& voice) noexcept
{
    // An idle record has nothing to release and must keep its idle values.
    if (! voice.active)
        return;

    takeFromLanes (static_cast<int> (&voice - voices.data()));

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

void VoiceBank::silence (int index) noexcept
{
    if (index >= 0 && index < size)
        hardReset (voices[static_cast<std::size_t> (index)]);
}

void VoiceBank::silenceAll() noexcept
{
    for (auto& voice : voices)
        hardReset (voice);
}

void VoiceBank::hardReset (Voice& voice) noexcept
{
    takeFromLanes (static_cast<int> (&voice - voices.data()));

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

int VoiceBank::countSounding() const noexcept
{
    return static_cast<int> (std::count_if (voices.begin(), voices.end(), [] (const Voice& v) { return v.active; }));
}

//==============================================================================
void VoiceBank::resetFiltersOnTopologyChange() noexcept
{
    takeAllFromLanes();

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

void VoiceBank::updateCutoffTarget() noexcept
{
    const float target = juce::jlimit (minimumCutoffTarget, maximumCutoffTarget, runtime.filterCutoff);

    // An unchanged knob must never restart a glide that is under way.
    if (target != cutoffSmoother.getTargetValue())
        cutoffSmoother.setTargetValue (target);
}

void VoiceBank::updatePolyphonyGain() noexcept
{
    const auto sounding = countSounding();

    // Equal loudness for chords and overlapping release tails.
    const float target = sounding >= 2 ? 1.0f / std::sqrt (static_cast<float> (sounding)) : 1.0f;

    if (target != polyphonyGainSmoother.getTargetValue())
        polyphonyGainSmoother.setTargetValue (target);
}

//==============================================================================
// The lanes. Loading copies a sounding voice's per-sample state into its lane;
// storing copies it back. Every function above that reads or changes a voice
// first takes it back from the lanes, and the next sample loads again whatever
// is sounding, so the lanes never run on a stale copy and the records are
// whole again at the end of every block.

void VoiceBank::takeFromLanes (int index) noexcept
{
    // Whatever the caller does next (start, release, retune) the voice is
    // loaded afresh before the next sample, live before or not.
    lanesNeedLoading = true;

    if ((lanes.liveMask & (1u << index)) == 0)
        return;

    storeLane (index);
    lanes.clearLane (index);
}

void VoiceBank::takeAllFromLanes() noexcept
{
    for (int i = 0; i < size; ++i)
        takeFromLanes (i);
}

void VoiceBank::loadLane (int i) noexcept
{
    const auto& voice = voices[static_cast<std::size_t> (i)];

    lanes.phase1[i] = voice.phase1;
    lanes.phase2[i] = voice.phase2;
    lanes.increment1[i] = voice.increment1;
    lanes.increment2[i] = voice.increment2;
    lanes.secondsSinceStart[i] = voice.secondsSinceStart;
    lanes.secondsSinceRelease[i] = voice.secondsSinceRelease;
    lanes.releaseClockStep[i] = voice.released ? laneSettings.secondsPerSample : 0.0;
    lanes.live[i] = 1.0f;
    lanes.velocityGain[i] = 1.0f + (voice.velocity - 1.0f) * runtime.velocityResponse;
    lanes.keyOffset[i] = static_cast<float> (tuning.pitchOf (voice.note)) - keyTrackingCentreNote;
    lanes.level[i] = voice.level;
    lanes.cachedCutoffSemitones[i] = voice.cachedCutoffSemitones;
    lanes.cachedCutoffFactor[i] = voice.cachedCutoffFactor;

    const auto loadEnvelope = [i] (VoiceLanes::EnvelopeLanes& lane, const VoiceEnvelope& envelope)
    {
        lane.stage[i] = static_cast<float> (envelope.stage);
        lane.level[i] = envelope.level;
        lane.attackRate[i] = envelope.attackRate;
        lane.decayRate[i] = envelope.decayRate;
        lane.releaseRate[i] = envelope.releaseRate;
        lane.sustain[i] = envelope.getParameters().sustain;
    };

    loadEnvelope (lanes.ampEnvelope, voice.ampEnvelope);
    loadEnvelope (lanes.filterEnvelope, voice.filterEnvelope);

    const auto loadStage = [i, this] (VoiceLanes::StageLanes& lane, const FilterStage& stage)
    {
        lane.ic1[i] = stage.ic1;
        lane.ic2[i] = stage.ic2;
        lane.a1[i] = stage.a1;
        lane.a2[i] = stage.a2;
        lane.a3[i] = stage.a3;
        lane.k[i] = stage.k;
        lane.cachedCutoff[i] = stage.cachedCutoff;
        lane.cachedResonance[i] = stage.cachedResonance;
        lane.stale[i] = stage.cachedSampleRate != sampleRate ? 1.0f : 0.0f;
    };

    loadStage (lanes.stage1, voice.filterStage1);
    loadStage (lanes.stage2, voice.filterStage2);

    lanes.liveMask |= 1u << i;
}

void VoiceBank::storeLane (int i) noexcept
{
    auto& voice = voices[static_cast<std::size_t> (i)];

    voice.phase1 = lanes.phase1[i];
    voice.phase2 = lanes.phase2[i];
    voice.secondsSinceStart = lanes.secondsSinceStart[i];
    voice.secondsSinceRelease = lanes.secondsSinceRelease[i];
    voice.level = lanes.level[i];
    voice.cachedCutoffSemitones = lanes.cachedCutoffSemitones[i];
    voice.cachedCutoffFactor = lanes.cachedCutoffFactor[i];

    // Rates and parameters never change in a lane; only where the envelope is.
    const auto storeEnvelope = [i] (const VoiceLanes::EnvelopeLanes& lane, VoiceEnvelope& envelope)
    {
        envelope.stage = static_cast<VoiceEnvelope::Stage> (static_cast<int> (lane.stage[i]));
        envelope.level = lane.level[i];
    };

    storeEnvelope (lanes.ampEnvelope, voice.ampEnvelope);
    storeEnvelope (lanes.filterEnvelope, voice.filterEnvelope);

    const auto storeStage = [i, this] (const VoiceLanes::StageLanes& lane, FilterStage& stage)
    {
        stage.ic1 = lane.ic1[i];
        stage.ic2 = lane.ic2[i];
        stage.a1 = lane.a1[i];
        stage.a2 = lane.a2[i];
        stage.a3 = lane.a3[i];
        stage.k = lane.k[i];
        stage.cachedCutoff = lane.cachedCutoff[i];
        stage.cachedResonance = lane.cachedResonance[i];

        if (lane.stale[i] == 0.0f)
            stage.cachedSampleRate = sampleRate;
    };

    storeStage (lanes.stage1, voice.filterStage1);
    storeStage (lanes.stage2, voice.filterStage2);
}

void VoiceBank::beginBlock() noexcept
{
    auto& settings = laneSettings;

    settings.secondsPerSample = 1.0 / std::max (sampleRate, 1.0);
    settings.osc2Enabled = runtime.osc2Enabled;
    settings.balance = static_cast<double> (runtime.oscBalance);
    settings.filterEnabled = runtime.filterEnabled;
    settings.slope24 = runtime.filterSlope;
    settings.filterMode = runtime.filterMode;

    // Blends towards a tanh curve normalised to pass full scale unchanged, so
    // more drive adds harmonics rather than level; the normaliser is
    // refreshed only when the drive moves.
    settings.drive = juce::jlimit (0.0f, 1.0f, runtime.filterDrive / driveFullScaleDecibels);
    if (settings.drive > 0.0f)
    {
        const float curve = driveCurveFactor * settings.drive + 1.0f;
        if (curve != cachedDriveCurve)
        {
            cachedDriveCurve = curve;
            cachedDriveNormaliser = std::tanh (curve);
        }
        settings.driveCurve = curve;
        settings.driveNormaliser = cachedDriveNormaliser;
    }

    settings.keyTrack = runtime.filterKeyTrack;
    settings.envelopeAmount = runtime.filterEnvAmount;

    // A resonance that is not a number counts as 0, so it cannot poison a
    // stage's state for good.
    const auto limitResonance = [] (float resonance) { return ! (resonance >= 0.0f) ? 0.0f : std::min (resonance, 1.0f); };
    settings.resonance1 = limitResonance (runtime.filterResonance);
    settings.resonance2 = limitResonance (secondStageResonanceFactor * runtime.filterResonance);
    settings.maximumCutoff = static_cast<float> (maximumCutoffRatio * sampleRate);
    settings.pi = juce::MathConstants<float>::pi;
    settings.sampleRate = static_cast<float> (sampleRate);

    lanesNeedLoading = true;
}

float VoiceBank::renderSample() noexcept
{
    smoothedCutoff = cutoffSmoother.getNextValue();
    updatePolyphonyGain();

    if (lanesNeedLoading)
    {
        for (int i = 0; i < size; ++i)
            if (voices[static_cast<std::size_t> (i)].active && (lanes.liveMask & (1u << i)) == 0)
                loadLane (i);

        lanesNeedLoading = false;
    }

    laneSettings.smoothedCutoff = smoothedCutoff;

    std::uint32_t ended = 0;
    const float mix = lanes.renderSample (laneSettings, ended);

    // A voice whose amplitude envelope has run out is freed at once,
    // contributing nothing to this sample.
    for (int i = 0; ended != 0; ++i, ended >>= 1)
        if ((ended & 1u) != 0)
            hardReset (voices[static_cast<std::size_t> (i)]);

    return mix * polyphonyGainSmoother.getNextValue();
}

void VoiceBank::endBlock() noexcept
{
    takeAllFromLanes();
    lanesNeedLoading = false;
}
