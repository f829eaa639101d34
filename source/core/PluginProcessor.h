#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>

#include "core/MathCoordinate.h"
#include "core/NoteState.h"
#include "core/RuntimeParameters.h"

// The instrument. Its members are defined across the source folders by
// subsystem: core (parameters, lifecycle, state, runtime snapshot), math (the
// formula families and the step mapping), sound (block loop, sequencer, voices,
// filter, effects).
class QuillmereAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numVoices = 24;
    static constexpr int numMidiNotes = 128;
    static constexpr int displayCurvePoints = 128;
    static constexpr int maximumDisplaySteps = 128;
    static constexpr int pingPongTraversal = 2;

    // The editor's copy of the precomputed pattern together with the step
    // being played.
    struct MathDisplaySnapshot
    {
        std::array<float, displayCurvePoints> curveValues {};
        std::array<float, displayCurvePoints> curveGates {};
        std::array<float, displayCurvePoints> curveVelocities {};
        std::array<int, maximumDisplaySteps> stepNotes {};
        std::array<float, maximumDisplaySteps> stepVelocities {};
        std::array<float, maximumDisplaySteps> stepX {};
        std::array<float, maximumDisplaySteps> stepY {};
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

    QuillmereAudioProcessor();
    ~QuillmereAudioProcessor() override;

    //==============================================================================
    // Host-facing answers
    const juce::String getName() const override;
    void prepareToPlay (double newSampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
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
    // Parameters and their per-block snapshot
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
    void updateRuntimeParameters() noexcept;

    //==============================================================================
    // Math engine: pure functions of `runtime` and their arguments.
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

    // Everything one step of the pattern decides, in the order the sequencer,
    // the display and the exports all compute it.
    struct PatternStep
    {
        int visitedStep = 0;
        double rawValue = 0.0;
        double shapedValue = 0.0;
        bool gate = false;
        int note = -1;           // -1 for a rest
        float velocity = 1.0f;   // factor 0.08 ... 1
        double x = 0.0, y = 0.0; // scope point, 0 when not finite, else within -1 ... 1
    };

    // One point of the pattern's curve, drawn evenly over one cycle.
    struct CurvePoint
    {
        int stepCounter = 0;
        double shapedValue = 0.0;
        bool gate = false;
        float velocity = 1.0f;
    };

    PatternStep evaluatePatternStep (int stepCounter, int root) const noexcept;
    CurvePoint evaluateCurvePoint (int pointIndex) const noexcept;
    // Sequencer positions before the pattern repeats: n, or 2n - 2 for "Ping Pong".
    int getCycleLength() const noexcept;

    //==============================================================================
    juce::AudioProcessorValueTreeState valueTreeState;
    RuntimeParameters runtime;

    double sampleRate = 44100.0;
    int maximumBlockSize = 0;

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
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> polyphonyGainSmoother { 0.0f };

    juce::AudioBuffer<float> delayBuffer;
    int delayWritePosition = 0;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> delaySamplesSmoother { 0.0f };

    juce::Reverb reverb;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGainSmoother { 0.0f };

    // The step being played, published for the editor. liveSequence is odd
    // while a group of these is being written.
    std::atomic<std::uint64_t> liveSequence { 0 };
    float liveX = 0.0f;
    float liveY = 0.0f;
    int liveNote = -1;
    int liveStep = -1;
    int playheadCurveIndex = -1;

    // Bumped whenever the precomputed pattern is invalidated; the pattern
    // signature is cleared at the same time so that it is rebuilt.
    std::atomic<std::uint64_t> mathDisplayVersion { 0 };
    std::uint64_t mathDisplaySignature = 0;

    float outputPeak = 0.0f;
    std::atomic<bool> resetRequested { false };

private:
    // Where updateRuntimeParameters reads each field, in record order; looked up
    // once at construction so that a block does no string comparisons.
    std::array<std::atomic<float>*, numRuntimeFields> runtimeParameterSources {};

    void clearNoteStates() noexcept;
    void clearLiveStep() noexcept;
    void invalidateMathDisplay() noexcept;
    void applyReverbParameters() noexcept;
    juce::XmlElement completeParameterTree (const juce::XmlElement& stored);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereAudioProcessor)
};
