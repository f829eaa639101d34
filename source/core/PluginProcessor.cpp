#include "core/PluginProcessor.h"

#include "editor/PluginEditor.h"
#include "parameters/ParameterAccess.h"

QuillmereAudioProcessor::QuillmereAudioProcessor (Variant variantToBuild)
    // The MIDI plug-in has no audio bus at all: hosts then treat it as a MIDI
    // effect that goes in front of an instrument, not as an instrument itself.
    : juce::AudioProcessor (variantToBuild == Variant::midiOutput
                                ? BusesProperties()
                                : BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      variant (variantToBuild),
      valueTreeState (*this, nullptr, "PARAMETERS", createParameterLayout()),
      parameterReader (valueTreeState),
      engine (std::make_unique<SynthEngine> (variant == Variant::midiOutput ? SynthEngine::Output::midi
                                                                            : SynthEngine::Output::sound))
{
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
    parameterReader.read (engine->parameters());
    engine->prepare (newSampleRate, maximumExpectedSamplesPerBlock);
}

void QuillmereAudioProcessor::releaseResources()
{
    engine->release();
}

void QuillmereAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    // Before the play head: some hosts compute its answer in the same thread.
    juce::ScopedNoDenormals noDenormals;

    const auto transport = followPlayHead (buffer.getNumSamples());
    parameterReader.read (engine->parameters());
    engine->process (buffer, midiMessages, transport);
}

// Hosts call this for the VST3 bypass parameter and LV2's lv2:enabled. The
// framework's default would drop the MIDI and leave the engine as it was, so
// a key released while bypassed would keep the pattern playing afterwards.
void QuillmereAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;
    followPlayHead (buffer.getNumSamples());  // the song goes on meanwhile
    engine->processBypassed (buffer, midiMessages);
}

Transport QuillmereAudioProcessor::followPlayHead (int numSamples)
{
    std::optional<PlayHeadReport> report;

    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            report.emplace();
            auto& transport = report->transport;
            if (const auto tempo = position->getBpm())
                transport.bpm = *tempo;
            if (const auto quarterNotes = position->getPpqPosition())
                transport.quarterNotes = *quarterNotes;
            transport.playing = position->getIsPlaying();

            if (const auto samples = position->getTimeInSamples())
                report->samplePosition = *samples;
            if (const auto bars = position->getBarCount())
                report->barsBefore = *bars;
            if (const auto signature = position->getTimeSignature(); signature && signature->denominator > 0)
                report->quarterNotesPerBar = signature->numerator * 4.0 / signature->denominator;
        }
    }

    return transportFollower.follow (report, numSamples, engine->getSampleRate());
}
