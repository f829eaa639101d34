#include "engine/SynthEngine.h"

#include "engine/ShortMessage.h"
#include "pattern/MathEngine.h"
#include "sound/Tempo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

SynthEngine::SynthEngine (Output outputToMake) : outputKind (outputToMake) {}

//==============================================================================
void SynthEngine::prepare (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate = juce::jmax (1.0, newSampleRate);
    const int maximumBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);

    takeNewTuning();
    voiceBank.prepare (sampleRate);
    keyState.clear();
    keyState.restartArrivalOrder();
    stepSequencer.prepare();
    stereoDelay.prepare (sampleRate, maximumBlockSize);
    outputStage.prepare (sampleRate);

    lastMathEnabled = runtime.mathEnabled;
    hostWasPlaying = false;
    wasOnGrid = false;
    nextGridLine = -1;
    stepVoice = -1;

    // The keys are forgotten, so whatever the MIDI output still holds ends
    // at the start of the next block.
    router.setPosition (0);
    router.releaseAll();

    publisher.prepare (stepSequencer.getRoot(), maximumBlockSize);
    voicePublisher.publish (voiceBank, runtime);
}

void SynthEngine::release() noexcept
{
    // Buffers stay allocated so that the next prepare at the same rate is free.
    router.setPosition (0);
    resetAll();
    voicePublisher.publish (voiceBank, runtime);
}

void SynthEngine::resetAll() noexcept
{
    keyState.clear();
    stopSequencer();
    router.releaseAll();
    voiceBank.silenceAll();
    stereoDelay.clear();
    outputStage.reset();
}

//==============================================================================
// Engine switches and per-block settings first, then MIDI, the step clock and
// the voices sample by sample, then the effects. The MIDI plug-in runs the
// same block without voices and effects and hands the sequencer's notes to
// the host in place of its input.
void SynthEngine::process (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages, const Transport& transport) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    buffer.clear();  // an instrument: whatever the host left in the buffer is not ours

    const bool sounds = outputKind == Output::sound;
    router.beginBlock();

    // Back from bypass: the input that passed through meanwhile ends now.
    if (bypassed)
    {
        router.releaseAll();
        bypassed = false;
    }

    if (resetRequested.exchange (false))
        resetAll();

    takeNewTuning();

    if (runtime.mathEnabled != lastMathEnabled)
        switchMathEngine (runtime.mathEnabled);
    lastMathEnabled = runtime.mathEnabled;

    stereoDelay.followSwitch();
    outputStage.followSwitch();
    voiceBank.followSettings();

    const int numSamples = buffer.getNumSamples();
    publisher.update (stepSequencer.getRoot(), numSamples);

    // The free clock runs on sample time at the host's tempo; on the host's
    // grid, each block also places the steps from the host's song position.
    const double bpm = transport.bpm ? Tempo::clampBpm (*transport.bpm) : Tempo::defaultBpm;
    const double stepQuarterNotes = StepSequencer::divisionLengthInQuarterNotes (runtime.rate);
    const double swing = runtime.swing > 0.0f ? std::min (1.0, static_cast<double> (runtime.swing)) : 0.0;

    StepTiming timing;
    timing.samplesPerStep = sampleRate * 60.0 / bpm * stepQuarterNotes;
    timing.stepAdvance = std::max (1.0, timing.samplesPerStep);
    timing.swingSamples = swing * timing.samplesPerStep * 0.5;
    timing.cycleLength = MathEngine (runtime).getCycleLength();

    onGrid = runtime.hostGrid && transport.playing && transport.quarterNotes
             && SongGrid::isUsablePosition (*transport.quarterNotes);

    if (onGrid)
        grid = SongGrid (*transport.quarterNotes, sampleRate * 60.0 / bpm, stepQuarterNotes, swing);

    currentSample = 0;
    followTransport (transport, numSamples);

    auto* left = buffer.getNumChannels() > 0 ? buffer.getWritePointer (0) : nullptr;
    auto* right = buffer.getNumChannels() > 1 ? buffer.getWritePointer (1) : nullptr;
    auto event = midiMessages.cbegin();
    const auto lastEvent = midiMessages.cend();
    voiceBank.beginBlock();

    // Every event of the buffer is handled, since a lost note-off leaves its
    // voice sounding: one placed at or beyond the block's end (some hosts put
    // a note-off at exactly the block length) takes effect at the last sample,
    // one placed before the start (MidiBuffer keeps negative positions) at the
    // first.
    const int lastSample = numSamples - 1;

    for (int i = 0; i < numSamples; ++i)
    {
        router.setPosition (i);
        currentSample = i;

        for (; event != lastEvent && ((*event).samplePosition <= i || i == lastSample); ++event)
            handleMessage ((*event).data, (*event).numBytes);

        advanceSequencer (timing);

        if (! sounds)
            continue;

        const float sample = voiceBank.renderSample();

        if (left != nullptr)
            left[i] = sample;
        if (right != nullptr)
            right[i] = sample;
    }

    // A block without samples still carries its events.
    currentSample = 0;
    for (; event != lastEvent; ++event)
        handleMessage ((*event).data, (*event).numBytes);

    voiceBank.endBlock();
    voicePublisher.publish (voiceBank, runtime);
    router.endBlock();

    if (! sounds)
    {
        router.copyTo (midiMessages);
        return;
    }

    if (runtime.delayEnabled)
        stereoDelay.process (buffer, bpm);

    outputStage.process (buffer);
}

// Bypassed, the instrument falls silent and the MIDI plug-in gets out of the
// way: what either was playing ends at the block's first sample and the keys
// and pedal go back to rest, since their note-offs may arrive while bypassed
// and would otherwise never reach the engine. The MIDI plug-in passes its
// input through untouched, as it would if it were not there; the
// instrument's input is the host's to drop.
void SynthEngine::processBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) noexcept
{
    buffer.clear();
    router.beginBlock();

    if (! bypassed)
    {
        resetAll();
        bypassed = true;
    }

    if (outputKind == Output::midi)
    {
        const int lastSample = std::max (0, buffer.getNumSamples() - 1);

        for (const auto event : midiMessages)
        {
            router.setPosition (std::clamp (event.samplePosition, 0, lastSample));
            router.passThrough (event.data, event.numBytes);
        }
    }

    router.endBlock();

    if (outputKind == Output::midi)
        router.copyTo (midiMessages);

    voicePublisher.publish (voiceBank, runtime);
}

//==============================================================================
// Held keys, the sustain pedal and the pitch wheel, sample by sample.

void SynthEngine::handleMessage (const juce::uint8* data, int size) noexcept
{
    const auto message = ShortMessage::read (data, size);
    using Type = ShortMessage::Type;

    switch (message.type)
    {
        case Type::noteOn:
            noteOn (message.data1, static_cast<float> (message.data2) / 127.0f, message.channel);
            break;

        case Type::noteOff:
            noteOff (message.data1, message.data2, message.channel);
            break;

        case Type::controlChange:
            if (message.isSustainPedal())
                sustainPedal (message.data2, message.channel);
            else if (message.isAllNotesOff())
                allNotesOff();
            break;

        case Type::pitchWheel:
        {
            const int wheel = message.wheelPosition();

            // Whatever plays the MIDI output bends with it, pattern or keys.
            router.pitchWheel (message.channel, wheel);
            voiceBank.setPitchBend ((static_cast<float> (wheel - 8192) / 8192.0f) * 2.0f);
            break;
        }

        case Type::other:
            break;  // program changes, pressure, system messages: not used
    }
}

void SynthEngine::noteOn (int note, float velocity, int channel) noexcept
{
    stepSequencer.setRoot (note);
    const bool anotherNoteWasHeld = keyState.press (note, velocity, channel);

    if (runtime.mathEnabled)
    {
        startSequencer (! anotherNoteWasHeld || runtime.resetOnNote);
    }
    else
    {
        voiceBank.start (note, velocity, false);
        router.keyOn (channel, note, juce::roundToInt (velocity * 127.0f));
    }
}

void SynthEngine::noteOff (int note, int releaseVelocity, int channel) noexcept
{
    // Without the math engine the key's note-off passes through as it comes;
    // the receiving instrument's own pedal decides how long the note rings.
    if (! runtime.mathEnabled)
        router.keyOff (channel, note, releaseVelocity, keyState.state (note).channel);

    if (keyState.release (note) != KeyState::Release::released)
        return;

    if (runtime.mathEnabled)
    {
        if (! keyState.isAnyHeld())
            stopSequencer();
    }
    else
    {
        voiceBank.releaseKey (note);
    }
}

void SynthEngine::sustainPedal (int value, int channel) noexcept
{
    const bool down = value >= 64;

    // With the math engine the pedal holds the keys that drive the pattern
    // and is not passed on; without it, it belongs to the keys' notes.
    if (! runtime.mathEnabled)
    {
        router.pedal (channel, value);

        // One pedal holds the keys whatever its channel, so lifting it on one
        // channel lifts it downstream wherever it is down.
        if (! down)
            router.liftPedals();
    }

    const bool wasDown = keyState.isPedalDown();
    const auto letGo = keyState.movePedal (down, channel);

    if (! wasDown || down)
        return;

    if (! runtime.mathEnabled)
        for (int note = 0; note < KeyState::numNotes; ++note)
            if (letGo.test (static_cast<std::size_t> (note)))
                voiceBank.releaseKey (note);

    if (runtime.mathEnabled && ! keyState.isAnyHeld())
        stopSequencer();
}

void SynthEngine::allNotesOff() noexcept
{
    keyState.clear();
    stopSequencer();
    router.releaseAll();
    voiceBank.silenceAll();
}

void SynthEngine::takeNewTuning() noexcept
{
    if (! tuningHandover.takeFresh() || tuningHandover.current() == keyboardTuning)
        return;

    keyboardTuning = tuningHandover.current();
    voiceBank.followTuning();
    publisher.followTuning();
}

void SynthEngine::switchMathEngine (bool on) noexcept
{
    if (on)
    {
        // The keys' own voices fade out; the pattern takes over. The keys
        // that passed through to the MIDI output end likewise.
        router.releaseAll();
        voiceBank.releaseKeys();

        if (keyState.isAnyHeld())
            startSequencer (true);
        else
            stopSequencer();

        return;
    }

    // The held keys sound directly from now on.
    stopSequencer();

    for (int note = 0; note < KeyState::numNotes; ++note)
        if (const auto& key = keyState.state (note); key.held)
            voiceBank.start (note, key.velocity, false);

    handOverHeldKeys();
}

void SynthEngine::handOverHeldKeys() noexcept
{
    // The pedal first, so that the keys it holds ring on in the receiving
    // instrument as they do in this one, and a later lift releases them.
    if (keyState.isPedalDown())
        router.pedal (keyState.getPedalChannel(), 127);

    for (int note = 0; note < KeyState::numNotes; ++note)
    {
        const auto& key = keyState.state (note);
        if (! key.held)
            continue;

        const int velocity = juce::roundToInt (key.velocity * 127.0f);
        if (router.keyOn (key.channel, note, velocity) && key.noteOnCount == 0)
            router.keyOff (key.channel, note, 0, key.channel);  // the key is up; only the pedal holds it
    }
}

//==============================================================================
// The step clock.

void SynthEngine::releaseStepVoice() noexcept
{
    // The MIDI note ends with the voice's note, whether or not the voice still sounds.
    router.endStepNote();
    voiceBank.release (stepVoice);
}

// The transport's start restarts the pattern; its stop ends the MIDI notes.
// On the grid, a pattern that goes on from the previous block keeps the line
// it plays next, placed anew from the host's position; after a jump, a loop,
// a change of step length or a return to the grid it waits for the next line.
void SynthEngine::followTransport (const Transport& transport, int numSamples) noexcept
{
    const bool playing = transport.playing;

    if (playing && ! hostWasPlaying && runtime.mathEnabled && keyState.isAnyHeld())
        startSequencer (true);
    else if (onGrid && stepSequencer.isRunning())
        alignToGrid();

    // Hosts expect the notes a plug-in sends to stop with the transport;
    // held keys start new ones at the next step.
    if (! playing && hostWasPlaying)
        router.releaseAll();

    hostWasPlaying = playing;

    if (onGrid)
    {
        expectedQuarterNotes = grid.getQuarterNotesAtFirstSample() + numSamples / grid.getSamplesPerQuarterNote();
        gridStepQuarterNotes = grid.getStepQuarterNotes();
    }
    else
    {
        nextGridLine = -1;
    }

    wasOnGrid = onGrid;
}

void SynthEngine::alignToGrid() noexcept
{
    // A host's positions may differ from the previous block's by rounding or
    // a tempo ramp within that block; a jump or a loop moves them by more.
    const double step = grid.getStepQuarterNotes();
    const bool goesOn = wasOnGrid && nextGridLine >= 0 && gridStepQuarterNotes == step
                        && std::abs (grid.getQuarterNotesAtFirstSample() - expectedQuarterNotes) <= 0.25 * step;

    if (! goesOn)
        nextGridLine = grid.firstLineFrom (0);

    // A line the previous block just missed by rounding plays at once.
    stepSequencer.setSamplesUntilNextStep (static_cast<double> (std::max<std::int64_t> (0, grid.sampleOfLine (nextGridLine))));
}

void SynthEngine::startSequencer (bool forceRestart) noexcept
{
    if (! keyState.isAnyHeld() || (! forceRestart && stepSequencer.isRunning()))
        return;

    if (onGrid)
    {
        // A pattern started between lines waits for the next one. One that
        // restarts while it runs lets the step it is playing finish its gate,
        // so that a key pressed a little late leaves no hole.
        nextGridLine = grid.firstLineFrom (currentSample);
        const auto wait = static_cast<double> (grid.sampleOfLine (nextGridLine) - currentSample);

        if (stepSequencer.isRunning())
        {
            stepSequencer.restart (wait);
            return;
        }

        releaseStepVoice();
        stepSequencer.start (wait);
    }
    else
    {
        releaseStepVoice();
        stepSequencer.start();
    }

    stepVoice = -1;
    publisher.clearLiveStep();
}

void SynthEngine::stopSequencer() noexcept
{
    releaseStepVoice();
    stepSequencer.stop();
    stepVoice = -1;
    publisher.clearLiveStep();
}

void SynthEngine::advanceSequencer (const StepTiming& timing) noexcept
{
    if (! runtime.mathEnabled)
    {
        if (stepSequencer.isRunning())
            stopSequencer();
        return;
    }

    if (! stepSequencer.isRunning() && keyState.isAnyHeld())
        startSequencer (false);

    if (! stepSequencer.isRunning())
        return;

    if (stepSequencer.hasGateEnded() && stepVoice >= 0)
    {
        releaseStepVoice();
        stepVoice = -1;
    }

    if (stepSequencer.isStepDue())
    {
        if (const int root = keyState.latestHeld(); root < 0)
        {
            stopSequencer();
        }
        else
        {
            playStep (root, timing);
        }
    }

    stepSequencer.tick();
}

void SynthEngine::playStep (int root, const StepTiming& timing) noexcept
{
    // A step's note ends at the latest when the next step begins; its release
    // tail may overlap the new note.
    releaseStepVoice();

    const int cycleLength = timing.cycleLength;
    const double samplesPerStep = timing.samplesPerStep;
    int stepCounter = 0;

    if (onGrid)
    {
        // Without reset on note, the same bar of the song plays the same steps.
        const auto line = nextGridLine;
        stepCounter = runtime.resetOnNote ? stepSequencer.advanceStep (cycleLength)
                                          : stepSequencer.moveToStep (line, cycleLength);
        nextGridLine = line + 1;
        stepSequencer.setSamplesUntilNextStep (static_cast<double> (grid.sampleOfLine (nextGridLine) - currentSample));
    }
    else
    {
        // The second step of each pair since the start comes late by the
        // swing, and the first of the next pair on time again.
        stepCounter = stepSequencer.advanceStep (cycleLength);
        const bool firstOfPair = (stepSequencer.getStepsSinceStart() & 1) != 0;
        stepSequencer.scheduleNextStep (timing.stepAdvance + (firstOfPair ? timing.swingSamples : -timing.swingSamples));
    }

    const auto step = MathEngine (runtime, &keyboardTuning).evaluatePatternStep (stepCounter, root);
    publisher.publishStep (step, stepCounter, cycleLength);

    if (step.gate)
    {
        const auto& key = keyState.state (root);
        const float velocity = step.velocity * key.velocity;
        stepVoice = voiceBank.start (step.note, velocity, true);
        router.startStepNote (key.channel, step.note, velocity);
        stepSequencer.openGate (std::max (1.0, static_cast<double> (runtime.gate) * samplesPerStep));
    }
    else
    {
        stepVoice = -1;
        stepSequencer.closeGate();
    }

    stepSequencer.setRoot (root);
}
