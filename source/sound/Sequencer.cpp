#include "core/PluginProcessor.h"
#include "math/MathHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>

// Held keys, the sustain pedal, the pitch wheel and the step clock that turns
// them into notes. Everything here runs on the audio thread, sample by sample.

namespace
{
constexpr int sustainPedalController = 64;
constexpr int allSoundOffController = 120;
constexpr int allNotesOffController = 123;
constexpr int maximumStackedNoteOns = 32767;

bool isVoiceIndex (int index) noexcept { return index >= 0 && index < QuillmereAudioProcessor::numVoices; }
} // namespace

double QuillmereAudioProcessor::getDivisionLengthInQuarterNotes (int rateIndex) noexcept
{
    // "1/1" ... "1/32", then dotted, then triplets.
    static constexpr std::array<double, 12> quarterNotes { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125,
                                                          1.5, 0.75, 0.375,
                                                          2.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0 };
    return quarterNotes[static_cast<size_t> (std::clamp (rateIndex, 0, 11))];
}

//==============================================================================
bool QuillmereAudioProcessor::isAnyNoteHeld() const noexcept
{
    return std::any_of (noteStates.begin(), noteStates.end(), [] (const NoteState& n) { return n.held; });
}

int QuillmereAudioProcessor::findLatestHeldNote() const noexcept
{
    int latest = -1;

    for (int note = 0; note < numMidiNotes; ++note)
    {
        const auto& state = noteStates[static_cast<size_t> (note)];
        if (state.held && (latest < 0 || state.arrivalNumber > noteStates[static_cast<size_t> (latest)].arrivalNumber))
            latest = note;
    }

    return latest;
}

void QuillmereAudioProcessor::releaseSequencerVoice() noexcept
{
    // The MIDI note ends with the voice's note, whether or not the voice still sounds.
    endSequencerNote();

    if (isVoiceIndex (sequencerVoiceIndex) && voices[static_cast<size_t> (sequencerVoiceIndex)].active)
        releaseVoice (voices[static_cast<size_t> (sequencerVoiceIndex)]);
}

void QuillmereAudioProcessor::releaseKeyVoices (int note) noexcept
{
    for (auto& voice : voices)
        if (voice.active && ! voice.fromSequencer && voice.note == note)
            releaseVoice (voice);
}

void QuillmereAudioProcessor::startOrRestartSequencerIfNeeded (bool forceRestart) noexcept
{
    if (! isAnyNoteHeld() || (! forceRestart && sequencerRunning))
        return;

    releaseSequencerVoice();
    sequencerRunning = true;
    stepCounter = -1;
    sequencerVoiceIndex = -1;
    samplesUntilNextStep = 0.0;
    gateSamplesRemaining = 0.0;
    clearLiveStep();
}

void QuillmereAudioProcessor::stopSequencer() noexcept
{
    releaseSequencerVoice();
    sequencerRunning = false;
    sequencerVoiceIndex = -1;
    samplesUntilNextStep = 0.0;
    gateSamplesRemaining = 0.0;
    clearLiveStep();
}

void QuillmereAudioProcessor::resetEngine() noexcept
{
    clearNoteStates();
    stopSequencer();
    releaseNoteOutput();

    for (auto& voice : voices)
        hardResetVoice (voice);

    clearDelay();
    reverb.reset();
}

void QuillmereAudioProcessor::switchMathEngine (bool on) noexcept
{
    if (on)
    {
        // The keys' own voices fade out; the pattern takes over. The keys
        // that passed through to the MIDI output end likewise.
        releaseNoteOutput();

        for (auto& voice : voices)
            if (voice.active && ! voice.fromSequencer)
                releaseVoice (voice);

        if (isAnyNoteHeld())
            startOrRestartSequencerIfNeeded (true);
        else
            stopSequencer();

        return;
    }

    // The held keys sound directly from now on.
    stopSequencer();

    for (int note = 0; note < numMidiNotes; ++note)
        if (const auto& state = noteStates[static_cast<size_t> (note)]; state.held)
            startVoice (note, state.velocity, false);

    handOverHeldKeysToNoteOutput();
}

//==============================================================================
void QuillmereAudioProcessor::handleMidiEvent (const juce::uint8* data, int size) noexcept
{
    if (data == nullptr || size < 2)
        return;

    const int status = data[0] & 0xf0;
    const int channel = (data[0] & 0x0f) + 1;
    const int data1 = data[1] & 0x7f;
    const int data2 = size > 2 ? (data[2] & 0x7f) : 0;

    switch (status)
    {
        case 0x90:
            if (size > 2 && data2 > 0)
                handleNoteOn (data1, static_cast<float> (data2) / 127.0f, channel);
            else
                handleNoteOff (data1, 0, channel);
            break;

        case 0x80:
            handleNoteOff (data1, data2, channel);
            break;

        case 0xb0:
            if (data1 == sustainPedalController)
                handleSustainPedal (data2, channel);
            else if (data1 == allSoundOffController || data1 == allNotesOffController)
                handleAllNotesOff();
            break;

        case 0xe0:
            if (size > 2)
            {
                const int wheel = data1 | (data2 << 7);
                pitchBendSemitones = (static_cast<float> (wheel - 8192) / 8192.0f) * 2.0f;

                // Whatever plays the MIDI output bends with it, pattern or keys.
                noteOutput.pitchWheel (channel, wheel, noteOutputPosition);

                // Sounding and releasing voices follow the wheel at once.
                for (auto& voice : voices)
                    if (voice.active)
                        tuneVoice (voice);
            }
            break;

        default:
            break;  // program changes, pressure, system messages: not used
    }
}

void QuillmereAudioProcessor::handleNoteOn (int note, float velocity, int channel) noexcept
{
    rootNote = note;
    const bool anotherNoteWasHeld = isAnyNoteHeld();

    auto& state = noteStates[static_cast<size_t> (note)];
    state.held = true;
    state.sustainedByPedal = false;
    state.noteOnCount = std::min (state.noteOnCount + 1, maximumStackedNoteOns);
    state.velocity = velocity;
    state.channel = channel;
    state.arrivalNumber = ++noteArrivalCounter;

    if (runtime.mathEnabled)
    {
        startOrRestartSequencerIfNeeded (! anotherNoteWasHeld || runtime.resetOnNote);
    }
    else
    {
        startVoice (note, velocity, false);
        noteOutput.noteOn (channel, note, juce::roundToInt (velocity * 127.0f), noteOutputPosition);
    }
}

void QuillmereAudioProcessor::handleNoteOff (int note, int releaseVelocity, int channel) noexcept
{
    // Without the math engine the key's note-off passes through as it comes;
    // the receiving instrument's own pedal decides how long the note rings.
    if (! runtime.mathEnabled)
        noteOutput.noteOff (channel, note, releaseVelocity, noteOutputPosition);

    auto& state = noteStates[static_cast<size_t> (note)];
    const bool matchesANoteOn = state.noteOnCount >= 1;

    // Stacked note-ons of one key need as many note-offs.
    if (matchesANoteOn)
    {
        const bool stillStacked = state.noteOnCount > 1;
        --state.noteOnCount;
        if (stillStacked)
            return;
    }

    if (sustainPedalDown)
    {
        // Hosts send note-offs for keys they never pressed here, when playback
        // starts in the middle of a note or a loop wraps; under the pedal such
        // a note-off would otherwise hold a key and start the pattern.
        if (matchesANoteOn)
        {
            state.held = true;
            state.sustainedByPedal = true;
        }
        return;
    }

    state.held = false;
    state.sustainedByPedal = false;

    if (runtime.mathEnabled)
    {
        if (! isAnyNoteHeld())
            stopSequencer();
    }
    else
    {
        releaseKeyVoices (note);
    }
}

void QuillmereAudioProcessor::handleSustainPedal (int value, int channel) noexcept
{
    const bool down = value >= 64;

    // With the math engine the pedal holds the keys that drive the pattern
    // and is not passed on; without it, it belongs to the keys' notes.
    if (! runtime.mathEnabled)
        noteOutput.sustainPedal (channel, value, noteOutputPosition);

    if (down)
        sustainPedalChannel = channel;

    if (down == sustainPedalDown)
        return;

    sustainPedalDown = down;
    if (down)
        return;

    for (int note = 0; note < numMidiNotes; ++note)
    {
        auto& state = noteStates[static_cast<size_t> (note)];
        if (! state.sustainedByPedal || state.noteOnCount >= 1)
            continue;

        state.held = false;
        state.sustainedByPedal = false;

        if (! runtime.mathEnabled)
            releaseKeyVoices (note);
    }

    if (runtime.mathEnabled && ! isAnyNoteHeld())
        stopSequencer();
}

void QuillmereAudioProcessor::handleAllNotesOff() noexcept
{
    clearNoteStates();
    stopSequencer();
    releaseNoteOutput();

    for (auto& voice : voices)
        hardResetVoice (voice);
}

//==============================================================================
void QuillmereAudioProcessor::advanceSequencer (double samplesPerStep, double stepAdvance, int cycleLength) noexcept
{
    if (! runtime.mathEnabled)
    {
        if (sequencerRunning)
            stopSequencer();
        return;
    }

    if (! sequencerRunning && isAnyNoteHeld())
        startOrRestartSequencerIfNeeded (false);

    if (! sequencerRunning)
        return;

    if (gateSamplesRemaining <= 0.0 && sequencerVoiceIndex >= 0)
    {
        releaseSequencerVoice();
        sequencerVoiceIndex = -1;
    }

    if (samplesUntilNextStep <= 0.0)
    {
        if (const int root = findLatestHeldNote(); root < 0)
        {
            stopSequencer();
        }
        else
        {
            playStep (root, samplesPerStep, cycleLength);
            samplesUntilNextStep += stepAdvance;
        }
    }

    samplesUntilNextStep -= 1.0;
    gateSamplesRemaining -= 1.0;
}

void QuillmereAudioProcessor::playStep (int root, double samplesPerStep, int cycleLength) noexcept
{
    // A step's note ends at the latest when the next step begins; its release
    // tail may overlap the new note.
    releaseSequencerVoice();

    stepCounter = MathHelpers::positiveModulo (stepCounter + 1, cycleLength);
    ++stepsPlayed;
    const auto step = evaluatePatternStep (stepCounter, root);

    SequenceLock::beginWrite (liveSequence);
    liveX.store (static_cast<float> (step.x), std::memory_order_relaxed);
    liveY.store (static_cast<float> (step.y), std::memory_order_relaxed);
    liveNote.store (step.note, std::memory_order_relaxed);
    liveStep.store (stepCounter, std::memory_order_relaxed);
    SequenceLock::endWrite (liveSequence);

    if (step.gate)
    {
        const float keyVelocity = noteStates[static_cast<size_t> (root)].velocity;
        sequencerVoiceIndex = startVoice (step.note, step.velocity * keyVelocity, true);
        startSequencerNote (root, step.note, step.velocity * keyVelocity);
        gateSamplesRemaining = std::max (1.0, static_cast<double> (runtime.gate) * samplesPerStep);
    }
    else
    {
        sequencerVoiceIndex = -1;
        gateSamplesRemaining = 0.0;
    }

    const int positions = std::max (cycleLength, 2);
    const double curvePosition = static_cast<double> (stepCounter) / static_cast<double> (positions - 1) * 127.0;
    playheadCurveIndex.store (std::clamp (MathHelpers::roundHalfEvenToInt (curvePosition), 0, displayCurvePoints - 1),
                              std::memory_order_relaxed);
    rootNote = root;
}

void QuillmereAudioProcessor::updatePolyphonyGain() noexcept
{
    const auto sounding = std::count_if (voices.begin(), voices.end(), [] (const Voice& v) { return v.active; });

    // Equal loudness for chords and overlapping release tails.
    const float target = sounding >= 2 ? 1.0f / std::sqrt (static_cast<float> (sounding)) : 1.0f;

    if (target != polyphonyGainSmoother.getTargetValue())
        polyphonyGainSmoother.setTargetValue (target);
}
