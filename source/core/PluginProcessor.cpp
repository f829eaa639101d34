#include "core/PluginProcessor.h"

#include "editor/PluginEditor.h"

// The MIDI plug-in has no audio bus at all: hosts then treat it as a MIDI
// effect that goes in front of an instrument, not as an instrument itself.
QuillmereAudioProcessor::BusesProperties QuillmereAudioProcessor::busesFor (Variant variantToBuild)
{
    if (variantToBuild == Variant::midiOutput)
        return {};

    return BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

QuillmereAudioProcessor::QuillmereAudioProcessor (Variant variantToBuild)
    : juce::AudioProcessor (busesFor (variantToBuild)),
      valueTreeState (*this, nullptr, "PARAMETERS", createParameterLayout()),
      variant (variantToBuild)
{
    // Resolve every snapshot field to its parameter's atomic value once.
    RuntimeParameters unused;
    std::size_t position = 0;
    visitRuntimeFields (unused, [this, &position] (ParameterIndex index, auto&)
    {
        runtimeParameterSources[position++] = valueTreeState.getRawParameterValue (idOf (index));
    });

    // Until the first pattern is computed, the display's step grid shows rests
    // rather than a row of the lowest note.
    mathDisplay.stepNotes.fill (-1);
}

QuillmereAudioProcessor::~QuillmereAudioProcessor() = default;

//==============================================================================
const juce::String QuillmereAudioProcessor::getName() const
{
    return variant == Variant::midiOutput ? "Quillmere MIDI" : "Quillmere";
}

// A note-off ends the MIDI plug-in's output at once; the tail is the instrument's.
double QuillmereAudioProcessor::getTailLengthSeconds() const { return variant == Variant::midiOutput ? 0.0 : 10.0; }
bool QuillmereAudioProcessor::acceptsMidi() const { return true; }
bool QuillmereAudioProcessor::producesMidi() const { return variant == Variant::midiOutput; }
bool QuillmereAudioProcessor::isMidiEffect() const { return variant == Variant::midiOutput; }

juce::AudioProcessorEditor* QuillmereAudioProcessor::createEditor() { return new QuillmereAudioProcessorEditor (*this); }
bool QuillmereAudioProcessor::hasEditor() const { return true; }

bool QuillmereAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (variant == Variant::midiOutput)
        return layouts.inputBuses.isEmpty() && layouts.outputBuses.isEmpty();

    const auto output = layouts.getMainOutputChannelSet();
    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

//==============================================================================
void QuillmereAudioProcessor::prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock)
{
    sampleRate = juce::jmax (1.0, newSampleRate);
    maximumBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);

    for (auto& voice : voices)
    {
        hardResetVoice (voice);
        voice.ampEnvelope.setSampleRate (sampleRate);
        voice.filterEnvelope.setSampleRate (sampleRate);
    }

    clearNoteStates();
    noteArrivalCounter = 0;
    voiceStartCounter = 0;
    stepsPlayed = 0;

    // Four seconds of echo at any rate, plus room for one block and the
    // interpolation taps.
    const int delayLength = static_cast<int> (std::ceil (4.0 * sampleRate)) + maximumBlockSize + 4;
    if (delayBuffer.getNumChannels() != 2 || delayBuffer.getNumSamples() != delayLength)
        delayBuffer.setSize (2, delayLength);
    delayBufferClear = false;
    clearDelay();

    updateRuntimeParameters();
    lastFilterEnabled = runtime.filterEnabled;
    lastFilterMode = runtime.filterMode;
    lastFilterSlope24 = runtime.filterSlope;
    lastMathEnabled = runtime.mathEnabled;
    lastDelayEnabled = runtime.delayEnabled;
    lastReverbEnabled = runtime.reverbEnabled;

    const auto rampSamples = [this] (double seconds) { return static_cast<int> (std::floor (seconds * sampleRate)); };

    delaySamplesSmoother.reset (rampSamples (0.035));
    delaySamplesSmoother.setCurrentAndTargetValue (runtime.delayTime * static_cast<float> (sampleRate));

    outputGainSmoother.reset (rampSamples (0.025));
    outputGainSmoother.setCurrentAndTargetValue (runtime.output <= -100.0f ? 0.0f : std::pow (10.0f, runtime.output / 20.0f));

    cutoffSmoother.reset (rampSamples (0.020));
    cutoffSmoother.setCurrentAndTargetValue (runtime.filterCutoff);
    smoothedCutoff = runtime.filterCutoff;

    polyphonyGainSmoother.reset (rampSamples (0.015));
    polyphonyGainSmoother.setCurrentAndTargetValue (1.0f);

    reverb.reset();
    applyReverbParameters();
    updateEnvelopeParameters();

    sequencerRunning = false;
    hostWasPlaying = false;
    stepCounter = -1;
    sequencerVoiceIndex = -1;
    pitchBendSemitones = 0.0f;
    samplesUntilNextStep = 0.0;
    gateSamplesRemaining = 0.0;
    outputPeak.store (0.0f, std::memory_order_relaxed);

    // The keys are forgotten, so whatever the MIDI output still holds ends
    // at the start of the next block.
    noteOutputPosition = 0;
    releaseNoteOutput();

    SequenceLock::beginWrite (liveSequence);
    liveX.store (0.0f, std::memory_order_relaxed);
    liveY.store (0.0f, std::memory_order_relaxed);
    liveNote.store (-1, std::memory_order_relaxed);
    liveStep.store (-1, std::memory_order_relaxed);
    SequenceLock::endWrite (liveSequence);

    invalidateMathDisplay();
    updateMathDisplayIfNeeded (maximumBlockSize);
}

void QuillmereAudioProcessor::releaseResources()
{
    // The same silence as the panic button. Buffers stay allocated so that the
    // next prepare at the same rate is free. The MIDI output's note-offs go
    // out at the start of the next block.
    noteOutputPosition = 0;
    resetEngine();
}

//==============================================================================
void QuillmereAudioProcessor::clearNoteStates() noexcept
{
    noteStates.fill (NoteState {});
    sustainPedalDown = false;
}

// The pattern stopped: no step is playing. The scope point stays where it was.
void QuillmereAudioProcessor::clearLiveStep() noexcept
{
    playheadCurveIndex.store (-1, std::memory_order_relaxed);
    SequenceLock::beginWrite (liveSequence);
    liveStep.store (-1, std::memory_order_relaxed);
    liveNote.store (-1, std::memory_order_relaxed);
    SequenceLock::endWrite (liveSequence);
}

void QuillmereAudioProcessor::invalidateMathDisplay() noexcept
{
    // Nothing the editor reads changes with it, but every version change is
    // made inside a group so that a snapshot's version always labels its contents.
    SequenceLock::beginWrite (mathDisplaySequence);
    mathDisplayVersion.fetch_add (1, std::memory_order_relaxed);
    SequenceLock::endWrite (mathDisplaySequence);
    mathDisplay.signature = 0;
    mathDisplay.curveFillPosition = 0;
    mathDisplay.stepFillPosition = 0;
    mathDisplay.countdown = 0;
}
