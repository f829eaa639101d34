#include <gtest/gtest.h>

#include "HostedPlugin.h"

// The built plug-ins, loaded from their bundles through JUCE's hosting classes,
// exactly as a JUCE-based host would load them. Nothing here links the
// instrument's code.
namespace
{
constexpr int numParameters = 87;

struct LoadedPlugin
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};

LoadedPlugin load (PluginFormat which)
{
    auto plugin = loadHostedPlugin (which);
    EXPECT_EQ (plugin.error, juce::String()) << getFormatName (which);
    EXPECT_EQ (plugin.description.name, "Quillmere");
    EXPECT_EQ (plugin.description.manufacturerName, "Morvane Audio");
    EXPECT_TRUE (plugin.description.isInstrument);
    return { std::move (plugin.format), std::move (plugin.instance) };
}

LoadedPlugin loadVst3() { return load (PluginFormat::vst3); }
LoadedPlugin loadLv2() { return load (PluginFormat::lv2); }

struct Expectation
{
    const char* name;
    const char* defaultText;
};

// A spread of kinds: switches, choices, integers, stepped and skewed floats.
const Expectation expectations[] = {
    { "Math Engine", "On" },       { "Math Family", "Waves" },   { "Rate", "1/16" },
    { "Steps", "16" },             { "Scale", "Major" },         { "Value Curve", "0.500" },
    { "Wave Formula", "Sine" },    { "OSC Balance", "0.3000" },  { "OSC 2 Detune", "0.00" },
    { "Attack", "0.0100000" },     { "Filter Slope", "24 dB" },  { "Delay Division", "1/8" },
    { "Output", "-6.00" },         { "Phosphor Persistence", "0.720" }, { "HUD Note Format", "MIDI Number" },
};

enum class ValueTexts { fromPlugin, fromHost };

bool isNumber (const juce::String& text) { return text.containsOnly ("-0123456789."); }

// VST3 asks the plug-in for every value's text. LV2 has no such call for
// continuous parameters, so the host prints the number its own way ("0.5" for
// the plug-in's "0.500"); there only the number itself must agree.
void expectText (const juce::String& actual, const juce::String& expected, ValueTexts texts, const char* name)
{
    if (texts == ValueTexts::fromHost && isNumber (expected))
        EXPECT_NEAR (actual.getDoubleValue(), expected.getDoubleValue(), 1.0e-6) << name << ": " << actual;
    else
        EXPECT_EQ (actual, expected) << name;
}

void expectInstrumentShape (juce::AudioPluginInstance& instance, ValueTexts texts)
{
    EXPECT_EQ (instance.getName(), "Quillmere");
    EXPECT_TRUE (instance.acceptsMidi());
    EXPECT_FALSE (instance.producesMidi());
    EXPECT_EQ (instance.getTotalNumInputChannels(), 0);
    EXPECT_EQ (instance.getTotalNumOutputChannels(), 2);

    const auto parameters = instrumentParameters (instance);
    ASSERT_EQ (parameters.size(), static_cast<size_t> (numParameters));

    for (const auto& expected : expectations)
    {
        ASSERT_EQ (parameters.count (expected.name), 1u) << expected.name;
        auto* parameter = parameters.at (expected.name);
        expectText (parameter->getText (parameter->getDefaultValue(), 100), expected.defaultText, texts, expected.name);
        expectText (parameter->getCurrentValueAsText(), expected.defaultText, texts, expected.name);
    }

    // Renders a block without complaint.
    instance.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 10);
    instance.processBlock (buffer, midi);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
    instance.releaseResources();
}

std::map<juce::String, juce::String> currentTexts (juce::AudioPluginInstance& instance)
{
    std::map<juce::String, juce::String> texts;
    for (const auto& [name, parameter] : instrumentParameters (instance))
        texts[name] = parameter->getCurrentValueAsText() + parameter->getLabel();
    return texts;
}

// LV2 carries parameter changes both ways inside the audio callback, and JUCE's
// hosts hand some notifications to the message thread; a host runs both.
void letTheHostRun (juce::AudioPluginInstance& instance)
{
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        instance.processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
}

// Moves parameters through the host interface, saves, moves them back, and
// restores: the saved values must come back.
void expectStateRoundTrip (juce::AudioPluginInstance& instance)
{
    instance.prepareToPlay (48000.0, 256);
    const auto parameters = instrumentParameters (instance);
    const std::pair<const char*, float> changes[] = {
        { "Steps", 0.5f }, { "Scale", 3.0f / 13.0f }, { "Value Curve", 0.25f }, { "Resonance", 0.8f }, { "Output", 0.1f },
    };

    for (const auto& [name, value] : changes)
        parameters.at (name)->setValueNotifyingHost (value);

    letTheHostRun (instance);
    const auto changed = currentTexts (instance);
    EXPECT_EQ (changed.at ("Scale"), "Dorian");

    juce::MemoryBlock state;
    instance.getStateInformation (state);

    for (const auto& [name, value] : changes)
        parameters.at (name)->setValueNotifyingHost (parameters.at (name)->getDefaultValue());
    letTheHostRun (instance);
    EXPECT_NE (currentTexts (instance), changed);

    instance.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    letTheHostRun (instance);
    EXPECT_EQ (currentTexts (instance), changed);
    instance.releaseResources();
}

struct CliState
{
    juce::MemoryBlock block;
    std::map<juce::String, juce::String> textById;  // value text as the CLI reports it
};

// A saved-state block written by quillmere-cli, and the value texts the CLI
// says it holds.
CliState writeStateWithCli (const juce::File& file)
{
    const auto run = [] (const juce::StringArray& arguments)
    {
        juce::StringArray command { artefactPath ("QUILLMERE_TEST_CLI", QUILLMERE_CLI_PATH) };
        command.addArray (arguments);
        juce::ChildProcess process;
        EXPECT_TRUE (process.start (command));
        const auto output = process.readAllProcessOutput();
        EXPECT_TRUE (process.waitForProcessToFinish (30000));
        EXPECT_EQ (process.getExitCode(), 0u) << output;
        return output;
    };

    run ({ "state", "--set", "scale=Hungarian Minor", "--set", "steps=41", "--set", "filterCutoff=1234.5",
           "--set", "attack=0.75", "--set", "delayEnabled=on", "--set", "chaosFormula=Clifford Y",
           "--set", "scopeTimebase=64 Points", "--set", "output=-3.25", "-o", file.getFullPathName() });

    CliState state;
    EXPECT_TRUE (file.loadFileAsData (state.block));

    // Each line: ID, value, value text with its unit, separated by runs of spaces.
    for (const auto& line : juce::StringArray::fromLines (run ({ "state", "show", file.getFullPathName() }).trim()))
    {
        const auto id = line.upToFirstOccurrenceOf (" ", false, false);
        const auto afterId = line.fromFirstOccurrenceOf (" ", false, false).trimStart();
        state.textById[id] = afterId.fromFirstOccurrenceOf (" ", false, false).trim();
    }

    EXPECT_EQ (state.textById.size(), static_cast<size_t> (numParameters));
    return state;
}
} // namespace

TEST (Vst3Host, LoadsAsAnInstrumentWithEveryParameter)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin.instance, nullptr);
    expectInstrumentShape (*plugin.instance, ValueTexts::fromPlugin);
}

TEST (Vst3Host, StateRoundTripsThroughTheHost)
{
    auto plugin = loadVst3();
    ASSERT_NE (plugin.instance, nullptr);
    expectStateRoundTrip (*plugin.instance);
}

TEST (Vst3Host, RestoresAStateWrittenByTheCommandLineTool)
{
    juce::TemporaryFile file (".state");
    const auto cli = writeStateWithCli (file.getFile());

    auto plugin = loadVst3();
    ASSERT_NE (plugin.instance, nullptr);

    // A VST3 host keeps the component's own block inside its project data.
    juce::XmlElement hostState ("VST3PluginState");
    hostState.createNewChildElement ("IComponent")->addTextElement (cli.block.toBase64Encoding());
    juce::MemoryBlock hostBlock;
    juce::AudioProcessor::copyXmlToBinary (hostState, hostBlock);
    plugin.instance->setStateInformation (hostBlock.getData(), static_cast<int> (hostBlock.getSize()));

    // Every parameter shows what the tool says the block holds. The host knows
    // the parameters in the plug-in's order, which is the order of the tool's
    // parameter list.
    juce::ChildProcess process;
    ASSERT_TRUE (process.start (juce::StringArray { artefactPath ("QUILLMERE_TEST_CLI", QUILLMERE_CLI_PATH), "params" }));
    const auto list = juce::JSON::parse (process.readAllProcessOutput());
    ASSERT_EQ (list.size(), numParameters);

    const auto& parameters = plugin.instance->getParameters();
    ASSERT_GE (parameters.size(), numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        auto* parameter = parameters[i];
        EXPECT_EQ (parameter->getName (100), list[i]["name"].toString());
        EXPECT_EQ (parameter->getCurrentValueAsText() + parameter->getLabel(), cli.textById.at (list[i]["id"].toString()))
            << parameter->getName (100);
    }

    EXPECT_EQ (parameters[6]->getCurrentValueAsText(), "Hungarian Minor");
    EXPECT_EQ (parameters[4]->getCurrentValueAsText(), "41");
}

TEST (Lv2Host, LoadsAsAnInstrumentWithEveryParameter)
{
    auto plugin = loadLv2();
    ASSERT_NE (plugin.instance, nullptr);
    expectInstrumentShape (*plugin.instance, ValueTexts::fromHost);
}

TEST (Lv2Host, StateRoundTripsThroughTheHost)
{
    auto plugin = loadLv2();
    ASSERT_NE (plugin.instance, nullptr);
    expectStateRoundTrip (*plugin.instance);
}
