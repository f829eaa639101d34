#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/ProjectTuning.h"
#include "core/RuntimeParameterReader.h"
#include "engine/SynthEngine.h"
#include "engine/TransportFollower.h"
#include "presets/CurrentPreset.h"

#include <memory>
#include <utility>

struct Preset;

// The host's side of the instrument: the parameter tree, buses, the answers a
// host asks for, the play head, saved state, programs and presets, and the
// editor. The sound, the sequencer and the MIDI it sends are the engine's
// (engine/SynthEngine.h); each block copies the parameters into the engine's
// record, reads the play head into a plain transport record (held over the
// blocks a host reports nothing for) and hands both on.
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

    explicit QuillmereAudioProcessor (Variant = Variant::instrument);
    ~QuillmereAudioProcessor() override;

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
    // Microtuning (never on the audio thread): Scala files loaded into the
    // project, kept in its saved state. A refused tuning leaves the one before.
    std::optional<ScalaError> loadTuning (TuningSource source) { return projectTuning.load (std::move (source)); }
    void resetTuning() { projectTuning.reset(); }
    const ProjectTuning& getTuning() const noexcept { return projectTuning; }

    //==============================================================================
    juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return valueTreeState; }
    CurrentPreset& getCurrentPreset() noexcept { return currentPreset; }
    SynthEngine& getEngine() noexcept { return *engine; }
    const SynthEngine& getEngine() const noexcept { return *engine; }

private:
    // The play head's answer for a block, or the last one carried on.
    Transport followPlayHead (int numSamples);

    const Variant variant;
    juce::AudioProcessorValueTreeState valueTreeState;
    RuntimeParameterReader parameterReader;
    std::unique_ptr<SynthEngine> engine;
    ProjectTuning projectTuning { *engine };
    TransportFollower transportFollower;  // audio thread
    CurrentPreset currentPreset;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereAudioProcessor)
};
