#include "core/PluginProcessor.h"

#include <algorithm>

// The audio block: engine switches and per-block settings first, then MIDI,
// the step clock and the voices sample by sample, then the effects. The MIDI
// plug-in runs the same block without voices and effects and hands the
// sequencer's notes to the host in place of its input.
void QuillmereAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    buffer.clear();  // an instrument: whatever the host left in the buffer is not ours

    const bool sounds = variant == Variant::instrument;
    noteOutput.beginBlock();
    noteOutputPosition = 0;

    // Back from bypass: the input that passed through meanwhile ends now.
    if (passingThroughWhileBypassed)
    {
        releaseNoteOutput();
        passingThroughWhileBypassed = false;
    }

    if (resetRequested.exchange (false))
        resetEngine();

    updateRuntimeParameters();

    if (runtime.mathEnabled != lastMathEnabled)
        switchMathEngine (runtime.mathEnabled);
    lastMathEnabled = runtime.mathEnabled;

    handleEffectSwitches();
    detectFilterChanges();
    updateEnvelopeParameters();
    updateCutoffTarget();

    const int numSamples = buffer.getNumSamples();
    updateMathDisplayIfNeeded (numSamples);

    // Tempo and transport. The clock runs on sample time at the host's tempo;
    // only the start of playback is taken from the transport.
    double bpm = 120.0;
    bool playing = false;

    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            if (const auto tempo = position->getBpm())
                bpm = std::clamp (*tempo, 20.0, 400.0);

            playing = position->getIsPlaying();
        }
    }

    if (playing && ! hostWasPlaying && runtime.mathEnabled && isAnyNoteHeld())
        startOrRestartSequencerIfNeeded (true);

    // Hosts expect the notes a plug-in sends to stop with the transport;
    // held keys start new ones at the next step.
    if (! playing && hostWasPlaying)
        releaseNoteOutput();

    hostWasPlaying = playing;

    const double samplesPerStep = sampleRate * 60.0 / bpm * getDivisionLengthInQuarterNotes (runtime.rate);
    const double stepAdvance = std::max (1.0, samplesPerStep);
    const int cycleLength = getCycleLength();

    auto* left = buffer.getNumChannels() > 0 ? buffer.getWritePointer (0) : nullptr;
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    auto event = midiMessages.cbegin();
    const auto lastEvent = midiMessages.cend();
    beginVoiceLanes();

    // Every event of the buffer is handled, since a lost note-off leaves its
    // voice sounding: one placed at or beyond the block's end (some hosts put
    // a note-off at exactly the block length) takes effect at the last sample,
    // one placed before the start (MidiBuffer keeps negative positions) at the
    // first.
    const int lastSample = numSamples - 1;

    for (int i = 0; i < numSamples; ++i)
    {
        noteOutputPosition = i;

        for (; event != lastEvent && ((*event).samplePosition <= i || i == lastSample); ++event)
            handleMidiEvent ((*event).data, (*event).numBytes);

        advanceSequencer (samplesPerStep, stepAdvance, cycleLength);

        if (! sounds)
            continue;

        smoothedCutoff = cutoffSmoother.getNextValue();
        updatePolyphonyGain();

        const float mix = renderVoiceLanes();
        const float sample = mix * polyphonyGainSmoother.getNextValue();

        if (left != nullptr)
            left[i] = sample;
        if (right != nullptr)
            right[i] = sample;
    }

    // A block without samples still carries its events.
    for (; event != lastEvent; ++event)
        handleMidiEvent ((*event).data, (*event).numBytes);

    endVoiceLanes();

    noteOutputPosition = 0;
    noteOutput.endBlock();

    if (! sounds)
    {
        noteOutput.copyTo (midiMessages);
        return;
    }

    if (runtime.delayEnabled)
        processDelay (buffer, bpm);

    processReverb (buffer);
    processOutputStage (buffer);
}
