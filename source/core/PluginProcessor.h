#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>

#include "core/NoteState.h"
#include "core/RelaxedAtomicArray.h"
#include "core/RuntimeParameters.h"
#include "core/SequenceLock.h"
#include "math/MathEngine.h"
#include "presets/CurrentPreset.h"
#include "sound/NoteOutput.h"
#include "sound/VoiceEnvelope.h"
#include "sound/VoiceLanes.h"

// The instrument. Its members are defined across the source folders by
// subsystem: core (parameters, lifecycle, state, runtime snapshot), math (the
// formula families and the step mapping), sound (block loop, sequencer, voices,
// filter, effects).
//
// The same class is the "Quillmere MIDI" plug-in: with the same parameters,
// state and sequencer it sends the notes it plays as MIDI to whatever
// instrument follows it and makes no sound of its own. The variant is chosen
// when it is built, so one library serves both plug-ins and the tools.
class QuillmereAudioProcessor : public juce::AudioProcessor
{
public:
    enum class Variant
    {
        instrument,  // sounds through its voices; sends no MIDI
        midiOutput   // sends the notes as MIDI; has no audio bus
    };

    static constexpr int numVoices = 24;
    static constexpr int numMidiNotes = 128;
    static constexpr int displayCurvePoints = 128;
    static constexpr int maximumDisplaySteps = 128;
    static constexpr int pingPongTraversal = 2;

    // One 12 dB per octave state-variable filter stage (trapezoidal,
    // zero-delay feedback) with its lazily refreshed coefficients.
    struct FilterStage
    {
        float ic1 = 0.0f, ic2 = 0.0f;
        float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
        float k = 2.0f;
        float cachedCutoff = -1.0f;
        float cachedResonance = -1.0f;
        double cachedSampleRate = 0.0;
    };

    // One note: two sine oscillators, amplitude and filter envelopes, and
    // two filter stages.
    struct Voice
    {
        bool active = false;
        bool fromSequencer = false;
        int note = -1;
        float velocity = 0.0f;
        std::uint64_t startOrder = 0;   // the smallest is the oldest

        // For the editor's envelope view only; they do not change the sound.
        bool released = false;
        double secondsSinceStart = 0.0;
        double secondsSinceRelease = 0.0;
        float level = 0.0f;

        double phase1 = 0.0, phase2 = 0.0;          // radians, 0 ... 2 pi
        double increment1 = 0.0, increment2 = 0.0;  // radians per sample
        VoiceEnvelope ampEnvelope;
        VoiceEnvelope filterEnvelope;
        FilterStage filterStage1, filterStage2;

        // The key-tracking and envelope offset last turned into a cutoff
        // factor; while the filter envelope holds still (sustain, or no
        // amount) the factor is reused instead of raising 2 to it again.
        float cachedCutoffSemitones = std::numeric_limits<float>::quiet_NaN();
        float cachedCutoffFactor = 1.0f;
    };

    // The editor's copy of the precomputed pattern together with the step
    // being played.
    // The pattern as a curve of 128 points over one cycle and a table of its steps.
    struct PatternTables
    {
        std::array<float, displayCurvePoints> curveValues {};      // shaped value, -1 ... 1
        std::array<float, displayCurvePoints> curveGates {};       // 1 where the gate is open
        std::array<float, displayCurvePoints> curveVelocities {};  // 0.08 ... 1
        std::array<int, maximumDisplaySteps> stepNotes {};         // -1 for a rest
        std::array<float, maximumDisplaySteps> stepVelocities {};
        std::array<float, maximumDisplaySteps> stepX {};
        std::array<float, maximumDisplaySteps> stepY {};
    };

    struct MathDisplaySnapshot : PatternTables
    {
        float liveX = 0.0f;
        float liveY = 0.0f;
        int liveNote = -1;
        std::uint64_t version = 0;
        int playheadCurveIndex = -1;
        int liveStep = -1;
        int stepCount = 0;
        int rootNote = 60;
        int family = 0;
        int formula = 0;
        double stepLengthQuarterNotes = 0.25;
        float gateLength = 0.72f;
        bool complete = false;
    };

    explicit QuillmereAudioProcessor (Variant = Variant::instrument);
    ~QuillmereAudioProcessor() override;

    Variant getVariant() const noexcept { return variant; }

    //==============================================================================
    // Host-facing answers
    const juce::String getName() const override;
    void prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    //==============================================================================
    // Presets (never on the audio thread). The host's programs are "Init"
    // followed by the factory presets in the browser's order.
    void loadPreset (const Preset&);
    void loadInitPreset();
    bool isCurrentPresetModified() const;

    //==============================================================================
    // Parameters and their per-block snapshot
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void updateRuntimeParameters() noexcept;

    //==============================================================================
    // Math engine: pure functions of `runtime` and their arguments, each handing
    // its call to a MathEngine over `runtime` (see math/MathEngine.h).
    double evaluateWaveFormula (int formulaIndex, int visitedStep, int stepCount) const noexcept;
    MathCoordinate evaluateGeometryCoordinate (int formulaIndex, int visitedStep, int stepCount) const noexcept;
    double evaluateSequenceFormula (int formulaIndex, int visitedStep, int stepCount) const noexcept;
    MathCoordinate evaluateChaosCoordinate (int formulaIndex, int visitedStep, int stepCount) const noexcept;
    double evaluateBitwiseFormula (int formulaIndex, int visitedStep, int stepCount) const noexcept;

    int getTraversedStep (int stepCounter, int stepCount) const noexcept;
    double evaluateCurrentFormula (int stepCounter, int stepCount) const noexcept;
    MathCoordinate evaluateScopeCoordinate (int stepCounter, int stepCount) const noexcept;
    double applyPitchMapping (double rawValue, int stepCounter, int stepCount) const noexcept;
    bool evaluateGate (int stepCounter, int stepCount, double shapedValue) const noexcept;
    float evaluateVelocity (int stepCounter, int stepCount, double shapedValue) const noexcept;
    // The note of an open step: the shaped value placed on the scale around `root`.
    int mapValueToScaleNote (double shapedValue, int root) const noexcept;

    using PatternStep = ::PatternStep;
    using CurvePoint = ::CurvePoint;

    PatternStep evaluatePatternStep (int stepCounter, int root) const noexcept;
    CurvePoint evaluateCurvePoint (int pointIndex) const noexcept;
    // Sequencer positions before the pattern repeats: n, or 2n - 2 for "Ping Pong".
    int getCycleLength() const noexcept;

    //==============================================================================
    // Voices, oscillators and the voice filter
    int startVoice (int note, float velocity, bool fromSequencer) noexcept;
    float renderVoiceSample (Voice&) noexcept;
    void releaseVoice (Voice&) noexcept;
    void hardResetVoice (Voice&) noexcept;
    void updateEnvelopeParameters() noexcept;
    void tuneVoice (Voice&) noexcept;
    float applyVoiceFilter (Voice&, float input, float envelopeValue) noexcept;
    float processFilterStage (FilterStage&, float input, float cutoff, float resonance) noexcept;
    static void resetFilterStage (FilterStage&) noexcept;
    // Resets every voice's filter stages when the filter is switched, or its mode or slope changes.
    void detectFilterChanges() noexcept;
    void updateCutoffTarget() noexcept;
    // The block loop renders the voices as vector lanes (VoiceLanes.h): begin
    // once per block, one call per sample, end before the block returns.
    void beginVoiceLanes() noexcept;
    float renderVoiceLanes() noexcept;
    void endVoiceLanes() noexcept;

    //==============================================================================
    // Delay, reverb and output
    void handleEffectSwitches() noexcept;
    void processDelay (juce::AudioBuffer<float>&, double bpm) noexcept;
    void processReverb (juce::AudioBuffer<float>&) noexcept;
    void processOutputStage (juce::AudioBuffer<float>&) noexcept;
    void clearDelay() noexcept;

    //==============================================================================
    // Sequencer and note events
    void startOrRestartSequencerIfNeeded (bool forceRestart) noexcept;
    void stopSequencer() noexcept;
    int findLatestHeldNote() const noexcept;
    void resetEngine() noexcept;
    static double getDivisionLengthInQuarterNotes (int rateIndex) noexcept;

    //==============================================================================
    // The precomputed pattern the editor draws
    void updateMathDisplayIfNeeded (int numSamples) noexcept;
    MathDisplaySnapshot getMathDisplaySnapshot() const noexcept;

    //==============================================================================
    juce::AudioProcessorValueTreeState valueTreeState;
    RuntimeParameters runtime;

    double sampleRate = 44100.0;
    int maximumBlockSize = 0;

    std::array<Voice, numVoices> voices {};
    std::array<NoteState, numMidiNotes> noteStates {};

    // Sequencer
    bool sequencerRunning = false;
    int stepCounter = -1;
    int sequencerVoiceIndex = -1;
    double samplesUntilNextStep = 0.0;
    double gateSamplesRemaining = 0.0;
    bool sustainPedalDown = false;
    bool hostWasPlaying = false;
    float pitchBendSemitones = 0.0f;
    std::uint64_t noteArrivalCounter = 0;
    std::uint64_t voiceStartCounter = 0;
    std::uint64_t stepsPlayed = 0;  // since prepareToPlay, rests included; for tools and tests
    int rootNote = 60;

    // What the previous block saw, so that switching an engine is noticed once.
    bool lastMathEnabled = false;
    bool lastFilterEnabled = false;
    int lastFilterMode = 0;
    bool lastFilterSlope24 = false;
    bool lastDelayEnabled = false;
    bool lastReverbEnabled = false;

    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative> cutoffSmoother { 1.0f };
    float smoothedCutoff = 0.0f;
    float cachedDriveCurve = std::numeric_limits<float>::quiet_NaN();  // and tanh of it, which
    float cachedDriveNormaliser = 1.0f;                                // changes only with the drive
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> polyphonyGainSmoother { 0.0f };

    // While a block renders, the lanes hold the per-sample state of the
    // sounding voices; a voice's record is brought up to date before anything
    // reads or changes it.
    VoiceLanes voiceLanes;
    VoiceLanes::Settings voiceLaneSettings;
    bool voiceLanesNeedLoading = false;

    // The pitch inputs the sounding voices were last retuned from, all at once.
    float tunedPitchBend = std::numeric_limits<float>::quiet_NaN();
    int tunedInterval = -1;
    float tunedDetune = std::numeric_limits<float>::quiet_NaN();
    double tunedSampleRate = 0.0;

    juce::AudioBuffer<float> delayBuffer;
    int delayWritePosition = 0;
    bool delayBufferClear = true;  // skips clearing a buffer that holds nothing
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> delaySamplesSmoother { 0.0f };

    juce::Reverb reverb;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGainSmoother { 0.0f };

    // The step being played, published for the editor (SequenceLock.h):
    // liveSequence is odd while a group of these is being written.
    std::atomic<std::uint64_t> liveSequence { 0 };
    std::atomic<float> liveX { 0.0f };
    std::atomic<float> liveY { 0.0f };
    std::atomic<int> liveNote { -1 };
    std::atomic<int> liveStep { -1 };
    std::atomic<int> playheadCurveIndex { -1 };  // read on its own, outside the group

    // Bumped whenever the precomputed pattern is invalidated, inside a group of
    // mathDisplaySequence together with what it labels.
    std::atomic<std::uint64_t> mathDisplayVersion { 0 };
    std::atomic<std::uint64_t> mathDisplaySequence { 0 };

    // The pattern as the audio thread computes it, a few entries per 64
    // samples; the editor copies it through getMathDisplaySnapshot. What the
    // editor reads is atomic; the rest is the audio thread's own.
    struct MathDisplayBlock
    {
        RelaxedAtomicArray<float, displayCurvePoints> curveValues, curveGates, curveVelocities;
        RelaxedAtomicArray<int, maximumDisplaySteps> stepNotes;
        RelaxedAtomicArray<float, maximumDisplaySteps> stepVelocities, stepX, stepY;
        std::atomic<int> validStepCount { 0 };  // stored with release once the step tables are filled
        std::atomic<int> stepCount { 16 };
        std::atomic<int> root { 60 };
        std::atomic<int> family { 0 };
        std::atomic<int> formula { 0 };
        std::atomic<float> stepLength { 0.25f };  // quarter notes
        std::atomic<float> gateLength { 0.72f };

        std::uint64_t signature = 0;        // hash of every input that shapes the pattern
        int curveFillPosition = displayCurvePoints;
        int stepFillPosition = maximumDisplaySteps;
        int countdown = 0;                  // samples until the next batch
    };

    MathDisplayBlock mathDisplay;

    std::atomic<float> outputPeak { 0.0f };  // written by the audio thread, animates the editor
    std::atomic<bool> resetRequested { false };

    CurrentPreset currentPreset;

    // The MIDI the sequencer plays, collected in both variants: the MIDI
    // plug-in hands it to the host, quillmere-cli render writes it to a file.
    // Each block's events stay readable after processBlock returns.
    NoteOutput noteOutput;

private:
    static BusesProperties busesFor (Variant);

    const Variant variant;

    // The note the sequencer has sent and not yet ended, or -1.
    int sequencerOutputNote = -1;
    int sequencerOutputChannel = 1;
    // Where in the block an event sent now is placed.
    int noteOutputPosition = 0;
    // The channel of the latest pedal press, for handing held keys over to
    // the MIDI output when the math engine is switched off.
    int sustainPedalChannel = 1;
    // The MIDI plug-in passes its input through while bypassed; those notes
    // are ended when it comes back.
    bool passingThroughWhileBypassed = false;

    // Where updateRuntimeParameters reads each field, in record order; looked up
    // once at construction so that a block does no string comparisons.
    std::array<std::atomic<float>*, numRuntimeFields> runtimeParameterSources {};

    void clearNoteStates() noexcept;
    int voiceIndexOf (const Voice&) const noexcept;
    void loadVoiceLane (int index) noexcept;
    void storeVoiceLane (int index) noexcept;
    void takeVoiceFromLanes (const Voice&) noexcept;
    void takeAllVoicesFromLanes() noexcept;
    void clearLiveStep() noexcept;
    void invalidateMathDisplay() noexcept;
    std::uint64_t computeMathDisplaySignature (int root, int stepCount) const noexcept;

    // Sequencer and note events, per sample
    void handleMidiEvent (const juce::uint8* data, int size) noexcept;
    void handleNoteOn (int note, float velocity, int channel) noexcept;
    void handleNoteOff (int note, int releaseVelocity, int channel) noexcept;
    void handleSustainPedal (int value, int channel) noexcept;
    void handleAllNotesOff() noexcept;
    void switchMathEngine (bool on) noexcept;
    void advanceSequencer (double samplesPerStep, double stepAdvance, int cycleLength) noexcept;
    void playStep (int root, double samplesPerStep, int cycleLength) noexcept;
    void releaseSequencerVoice() noexcept;
    void releaseKeyVoices (int note) noexcept;

    // MIDI output
    void startSequencerNote (int root, int note, float velocity) noexcept;
    void endSequencerNote() noexcept;
    void releaseNoteOutput() noexcept;
    void handOverHeldKeysToNoteOutput() noexcept;
    void passBypassedEvent (const juce::uint8* data, int size) noexcept;
    bool isAnyNoteHeld() const noexcept;
    void updatePolyphonyGain() noexcept;
    void applyReverbParameters() noexcept;
    juce::XmlElement completeParameterTree (const juce::XmlElement& stored);
    void restorePresetName (const juce::XmlElement& stored);
    void writePresetName (juce::XmlElement& state) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereAudioProcessor)
};
