/*
 * Hosts the built MIDI-output plug-in through JUCE's VST3 and LV2 hosting and checks it against
 * the command-line tool and an independent sequencer model. CliPattern runs the tool's pattern
 * command to get the step clock's settings and each root's cycle of steps, and these feed
 * reference::Sequencer. MidiSession drives the plug-in block by block with a HostPlayHead it owns,
 * and records every event sent at its absolute sample. expectPatternAsModelled plays each
 * PatternCase through both, block for block, with the same input, tempo and transport, and
 * compares the events exactly. The random-stream test looks only at note balance, and the render
 * test rebuilds the tool's MIDI file listing from a hosted run.
 */
#include <gtest/gtest.h>

#include "HostedPlugin.h"

#include "support/KeyRelease.h"
#include "support/MidiStorm.h"
#include "support/MidoEvents.h"
#include "support/ReferenceSequencer.h"

#include <cmath>
#include <functional>
#include <random>
#include <set>

// "Quillmere MIDI" as built, loaded from its VST3 and LV2 bundles through
// JUCE's hosting classes: the MIDI it sends must be the pattern as an
// independent model plays it (with each step's note, gate and velocity as
// quillmere-cli pattern gives them), no stream of input may leave a note on,
// and quillmere-cli render --midi-out must write what it sends. Nothing here
// links the plug-in's code.
namespace
{
using reference::SentEvent;
using TimedMessages = std::vector<std::pair<juce::int64, juce::MidiMessage>>;

// Every session, tick and time conversion here uses this rate, and the model's clock is given the
// same rate, so the model and the plug-in count the same samples.
constexpr double sampleRate = 48000.0;
// The number of parameters the MIDI plug-in must expose through the host, matched against
// instrumentParameters.
constexpr int numParameters = 87;

// Runs the tool found by artefactPath with the given arguments and captures its stdout. A failure
// to start, a run longer than 60 seconds or a nonzero exit code is recorded as a non-fatal
// failure, and whatever output was read is still returned, so callers may then parse empty text.
juce::String runCli (const juce::StringArray& arguments)
{
    juce::StringArray command { artefactPath ("QUILLMERE_TEST_CLI", QUILLMERE_CLI_PATH) };
    command.addArray (arguments);
    juce::ChildProcess process;
    EXPECT_TRUE (process.start (command, juce::ChildProcess::wantStdOut));
    const auto output = process.readAllProcessOutput();
    EXPECT_TRUE (process.waitForProcessToFinish (60000));
    EXPECT_EQ (process.getExitCode(), 0u) << command.joinIntoString (" ") << "\n" << output;
    return output;
}

// One --set assignment for the tool, which is also applied to the hosted plug-in through
// setThroughHost.
struct Setting
{
    const char* id;
    double value;  // in the parameter's own units; a choice's index
};

// Builds "--set id=value" pairs and prints whole numbers without a decimal point, so choices and
// integers parse as such: { "steps", 6 } gives "steps=6", and { "gate", 0.35 } gives "gate=0.35".
juce::StringArray setOptions (const std::vector<Setting>& settings)
{
    juce::StringArray options;
    for (const auto& setting : settings)
        options.addArray ({ "--set", juce::String (setting.id) + "="
                                         + (setting.value == std::floor (setting.value) ? juce::String (static_cast<int> (setting.value))
                                                                                        : juce::String (setting.value)) });
    return options;
}

// Name and range of every parameter, as quillmere-cli params lists them.
struct ParameterInfo
{
    juce::String name;
    // Filled from the JSON range object. setThroughHost uses start and end to normalise, and it
    // rejects any skew other than 1.
    double start = 0.0, end = 1.0, skew = 1.0;
};

// Runs the tool's params command once, on first use, and keeps the map keyed by parameter ID for
// the rest of the process; each JSON entry supplies id, name and range start, end and skew.
const std::map<juce::String, ParameterInfo>& parameterInfo()
{
    static const auto info = []
    {
        std::map<juce::String, ParameterInfo> result;
        const auto list = juce::JSON::parse (runCli ({ "params" }));
        for (int i = 0; i < list.size(); ++i)
        {
            const auto& range = list[i]["range"];
            result[list[i]["id"].toString()] = { list[i]["name"].toString(), range["start"], range["end"], range["skew"] };
        }
        return result;
    }();
    return info;
}

// Through the host, as a user turning the control would: every parameter set
// here is linear in its range.
void setThroughHost (juce::AudioPluginInstance& instance, const Setting& setting)
{
    // at() throws for an ID the tool does not list.
    const auto& info = parameterInfo().at (setting.id);
    // With a skewed range, the linear normalisation below would land on the wrong value.
    ASSERT_EQ (info.skew, 1.0) << setting.id;
    const auto parameters = instrumentParameters (instance);
    // Host parameters are found by display name, so the tool's name must match exactly one of
    // them.
    ASSERT_EQ (parameters.count (info.name), 1u) << info.name;
    // Maps the value linearly into 0..1: in a range from 4 to 20, the value 12 gives (12 - 4) / 16
    // = 0.5.
    parameters.at (info.name)->setValueNotifyingHost (static_cast<float> ((setting.value - info.start) / (info.end - info.start)));
}

// What quillmere-cli pattern says about the settings: the step clock's
// settings from its runtime lines, and each root's cycle of steps.
class CliPattern
{
public:
    // Every pattern command this object runs is given these settings, so they must be the ones set
    // on the hosted plug-in.
    explicit CliPattern (std::vector<Setting> s) : settings (std::move (s)) {}

    // Builds the model's clock from the runtime header of root 60's output. The cycle length is
    // the number of step rows for root 60 alone.
    reference::Settings clockSettings()
    {
        const auto runtime = header (60);
        // "1/1" ... "1/32", dotted, then triplets: the Rate parameter's items.
        const double quarterNotes[] = { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 1.5, 0.75, 0.375, 2.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0 };
        reference::Settings clock;
        clock.sampleRate = sampleRate;
        // The rate header is an index into the table above: index 4 gives 0.25 quarter notes per
        // step, and index 10 gives a third of one.
        clock.stepQuarterNotes = quarterNotes[runtime.at ("rate").getIntValue()];
        clock.gate = runtime.at ("gate").getFloatValue();
        clock.resetOnNote = runtime.at ("resetOnNote").getIntValue() != 0;
        clock.cycleLength = static_cast<int> (steps (60).size());
        return clock;
    }

    // The lambda captures this, so the CliPattern must outlive the Sequencer that holds it. Each
    // root's steps are fetched, running the tool, the first time the model asks for that root, and
    // at() throws for a counter past the cycle.
    reference::PatternLookup lookup()
    {
        return [this] (int counter, int root) { return steps (root).at (static_cast<size_t> (counter)); };
    }

private:
    // The output lines of "pattern --root" for one root, cached per root. An empty output is not
    // kept, so the tool runs again on the next call.
    juce::StringArray csv (int root)
    {
        auto& lines = csvByRoot[root];
        if (lines.isEmpty())
        {
            auto arguments = juce::StringArray { "pattern", "--root", juce::String (root) };
            arguments.addArray (setOptions (settings));
            lines = juce::StringArray::fromLines (runCli (arguments).trim());
        }
        return lines;
    }

    // Collects "# key=value" lines into a map. The key ends at the first '=', so a value may
    // itself contain '='.
    std::map<juce::String, juce::String> header (int root)
    {
        std::map<juce::String, juce::String> fields;
        for (const auto& line : csv (root))
            if (line.startsWith ("# "))
                fields[line.substring (2).upToFirstOccurrenceOf ("=", false, false)] = line.fromFirstOccurrenceOf ("=", false, false);
        return fields;
    }

    // Parses a root's step table once. Columns are found by name in the header row, so the tool
    // may reorder them without breaking this.
    const std::vector<reference::Step>& steps (int root)
    {
        auto& result = stepsByRoot[root];
        if (! result.empty())
            return result;

        const auto lines = csv (root);
        // The header row must match this text exactly. Otherwise every cell read below is empty,
        // and each step parses as gate off, note 0.
        const auto columns = juce::StringArray::fromTokens (lines[lines.indexOf ("counter,visited,raw,shaped,gate,note,velocity,x,y")], ",", "");
        for (const auto& line : lines)
        {
            // Skips comment lines and the header row. Every other line is one step, in order, so a
            // row's position is its counter.
            if (line.startsWith ("#") || line.startsWith ("counter"))
                continue;
            const auto cells = juce::StringArray::fromTokens (line, ",", "");
            // Only the text "1" counts as an open gate.
            result.push_back ({ cells[columns.indexOf ("gate")] == "1", cells[columns.indexOf ("note")].getIntValue(),
                                cells[columns.indexOf ("velocity")].getFloatValue() });
        }
        return result;
    }

    std::vector<Setting> settings;
    // Caches keyed by root, shared by clockSettings and the model's lookups.
    std::map<int, juce::StringArray> csvByRoot;
    std::map<int, std::vector<reference::Step>> stepsByRoot;
};

// The transport the hosted plug-in sees. Tests change bpm and playing between blocks, and
// MidiSession sets sample before each block.
class HostPlayHead final : public juce::AudioPlayHead
{
public:
    double bpm = 120.0;
    bool playing = false;
    juce::int64 sample = 0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setTimeInSamples (sample);
        info.setTimeInSeconds (static_cast<double> (sample) / sampleRate);
        // The PPQ position comes from the current tempo alone: at 120 bpm, sample 24000 is 0.5 s,
        // or 1 quarter note. After a tempo change, the position is where the new tempo would have
        // put it had it held since sample 0.
        info.setPpqPosition (static_cast<double> (sample) / sampleRate * bpm / 60.0);
        info.setTimeSignature (TimeSignature {});
        return info;
    }
};

// The hosted plug-in with its transport, played block by block; what it sends
// is kept with each event's sample in the whole run.
struct MidiSession
{
    HostedPlugin plugin;
    HostPlayHead playHead;
    // Every event the plug-in has sent, in order, each with its sample counted from the session's
    // first block.
    std::vector<SentEvent> sent;
    // Samples processed so far; the next block starts here.
    juce::int64 position = 0;

    // A load error is recorded without stopping the test, and the instance may then be null, so
    // callers assert on it before playing.
    MidiSession (PluginFormat format, int maximumBlockSize)
        : plugin (loadHostedPlugin (Product::midiOutput, format, sampleRate, maximumBlockSize))
    {
        EXPECT_EQ (plugin.error, juce::String()) << getFormatName (format);
        if (plugin.instance != nullptr)
        {
            // The play head is attached before prepareToPlay, so it is in place for the first
            // block.
            plugin.instance->setPlayHead (&playHead);
            plugin.instance->prepareToPlay (sampleRate, maximumBlockSize);
        }
    }

    // Resources are released first, and then the play head, which is destroyed with the session,
    // is detached.
    ~MidiSession()
    {
        if (plugin.instance != nullptr)
        {
            plugin.instance->releaseResources();
            plugin.instance->setPlayHead (nullptr);
        }
    }

    // Dereferences without a check; callers assert that the instance is non-null first.
    juce::AudioPluginInstance& instance() { return *plugin.instance; }

    // Plays one block of the given length with the given input, then advances position by that
    // length.
    void run (int length, const juce::MidiBuffer& input = {})
    {
        // This plug-in has no output channels (the first test checks this), so the buffer carries
        // only a length.
        juce::AudioBuffer<float> audio (instance().getTotalNumOutputChannels(), length);
        // The input is copied, and processBlock replaces the copy's contents with what the plug-in
        // sends.
        juce::MidiBuffer midi (input);
        playHead.sample = position;
        instance().processBlock (audio, midi);

        for (const auto event : midi)
        {
            // Stores the event at its absolute sample. Bytes past the third are dropped, and
            // shorter messages leave the rest zero.
            SentEvent sentEvent { position + event.samplePosition, {} };
            for (int i = 0; i < std::min (event.numBytes, 3); ++i)
                sentEvent.bytes[static_cast<size_t> (i)] = event.data[i];
            sent.push_back (sentEvent);
        }

        position += length;
    }

    // Counts per (channel, note) that the reference helper finds unbalanced across every sent
    // event; empty means nothing is left on.
    std::map<std::pair<int, int>, int> unbalancedNotes() const
    {
        return reference::unbalancedNotes (sent);
    }
};

// The block's input as the plug-in receives it. JUCE's VST3 host turns
// controllers and the pitch wheel into parameter changes (the plug-in's MIDI
// mapping) that it sets while the block starts, so they reach the plug-in at
// the block's first sample, ahead of its notes; LV2 carries every event at
// its own sample.
std::vector<reference::Sequencer::Input> blockInput (PluginFormat format, const TimedMessages& input, juce::int64 start, int length)
{
    std::vector<reference::Sequencer::Input> controllers, notes;
    for (const auto& [sample, message] : input)
    {
        // A half-open window: an event at start + length belongs to the next block.
        if (sample < start || sample >= start + length)
            continue;
        const auto* data = message.getRawData();
        // Under VST3, a controller or wheel message goes to offset 0, ahead of the block's notes.
        // In a block from sample 1000 of length 512, a wheel at 1200 is input at offset 0 for VST3
        // and at offset 200 for LV2. Messages of two bytes get a zero third byte.
        const bool mapped = format == PluginFormat::vst3 && (message.isController() || message.isPitchWheel());
        (mapped ? controllers : notes).push_back ({ mapped ? 0 : static_cast<int> (sample - start),
                                                    { data[0], data[1], message.getRawDataSize() > 2 ? data[2] : 0 } });
    }
    // Controllers first, then notes, each group keeping its input order.
    controllers.insert (controllers.end(), notes.begin(), notes.end());
    return controllers;
}

// The plug-in's actual input for one block: the same half-open window as blockInput, with times
// relative to the block start.
juce::MidiBuffer blockMidi (const TimedMessages& input, juce::int64 start, int length)
{
    juce::MidiBuffer midi;
    for (const auto& [sample, message] : input)
        if (sample >= start && sample < start + length)
            midi.addEvent (message, static_cast<int> (sample - start));
    return midi;
}

//==============================================================================
struct PatternCase
{
    std::string name;
    std::vector<Setting> settings;
    // Every block has this length except the last, which is cut to fit length.
    int blockSize;
    // Samples played after the warm-up blocks.
    juce::int64 length;
    // Times counted from the end of the warm-up, not from the session's first sample.
    TimedMessages input;
    // Tempo and transport state, chosen per block index and set on the play head before that
    // block.
    std::function<double (int block)> bpm;
    std::function<bool (int block)> playing;
};

juce::MidiMessage on (int channel, int note, int velocity) { return juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (velocity)); }
juce::MidiMessage off (int channel, int note) { return juce::MidiMessage::noteOff (channel, note); }
// Controller 64 at 127 or 0.
juce::MidiMessage pedal (int channel, bool down) { return juce::MidiMessage::controllerEvent (channel, 64, down ? 127 : 0); }
juce::MidiMessage wheel (int channel, int value) { return juce::MidiMessage::pitchWheel (channel, value); }

// Settings, keys, pedal, wheel and tempo drawn from a seed. Input events never
// share a sample, so the order in which a format delivers them cannot matter.
PatternCase seededCase (std::uint32_t seed)
{
    // The same seed always builds the same case, so a failing seed reproduces.
    std::mt19937 random { seed };
    // Both bounds are inclusive.
    const auto pick = [&random] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };
    const auto value = [&pick] (int low, int high) { return static_cast<double> (pick (low, high)); };

    PatternCase c;
    c.name = "seed " + std::to_string (seed);
    const double fastRates[] = { 4, 5, 8, 10, 11 };  // 1/16, 1/32, 1/16 dotted, 1/8 and 1/16 triplets
    c.settings = { { "mathFamily", value (0, 4) },   { "traversal", value (0, 5) }, { "steps", value (4, 20) },
                   { "rate", fastRates[pick (0, 4)] }, { "gateMode", value (0, 7) },  { "velocityMode", value (0, 4) },
                   { "resetOnNote", value (0, 1) },   { "gate", value (100, 950) / 1000.0 }, { "scale", value (0, 13) } };
    c.blockSize = pick (32, 1024);
    // Replaced once the events are placed.
    c.length = 240000;

    // The first event lands within the first 3000 samples.
    juce::int64 at = pick (0, 3000);
    std::set<int> down;
    // 24 events with gaps of 500 to 12000 samples, so no two share a sample.
    for (int event = 0; event < 24; ++event, at += pick (500, 12000))
    {
        const int key = 48 + pick (0, 24);
        const int channel = pick (1, 16);
        switch (pick (0, 7))
        {
            case 0: case 1: case 2: case 3: case 4:
                // Five draws in eight touch keys. A note-on is added for a key not already held
                // while fewer than three are held; otherwise a randomly chosen held key is
                // released. The release draws its own channel, not the one of its note-on.
                if (down.size() < 3 && down.insert (key).second)
                    c.input.emplace_back (at, on (channel, key, pick (1, 127)));
                else if (! down.empty())
                {
                    const int released = *std::next (down.begin(), pick (0, static_cast<int> (down.size()) - 1));
                    c.input.emplace_back (at, off (channel, released));
                    down.erase (released);
                }
                break;
            // One draw in eight moves the pedal on channel 1 or 2; the other two send the wheel on
            // channel 1, anywhere from 0 to 16383.
            case 5: c.input.emplace_back (at, pedal (pick (1, 2), pick (0, 1) == 1)); break;
            default: c.input.emplace_back (at, wheel (1, pick (0, 16383))); break;
        }
    }
    // Keys still held are released 1000 samples apart on channel 1, and then both pedals are
    // lifted, so each case ends with nothing held.
    for (const int key : down)
        c.input.emplace_back (at += 1000, off (1, key));
    c.input.emplace_back (at += 1000, pedal (1, false));
    c.input.emplace_back (at += 1000, pedal (2, false));
    // 20000 samples after the last event let the last notes end.
    c.length = at + 20000;

    const int tempoSeed = pick (0, 1000);
    // The tempo changes every block, between 60 and 239 bpm: with tempoSeed 10, block 0 gives 60 +
    // 530 % 180 = 230.
    c.bpm = [tempoSeed] (int block) { return 60.0 + ((block + tempoSeed) * 53) % 180; };
    c.playing = [] (int) { return true; };
    return c;
}

std::vector<PatternCase> patternCases()
{
    // The first case keeps the transport stopped at 120 bpm and moves the root with a key on
    // channel 3 while channel 1's key is held. The second holds the pedal across releases, changes
    // the tempo every block from 70 to 269 bpm, and stops the transport from block 250, 75000
    // samples in at blocks of 300.
    std::vector<PatternCase> cases {
        { "ping-pong with rests, a root change on another channel, the wheel",
          { { "traversal", 2 }, { "steps", 6 }, { "gateMode", 1 }, { "mathFamily", 3 }, { "resetOnNote", 1 } }, 512, 80000,
          { { 100, on (1, 60, 100) }, { 20000, on (3, 67, 90) }, { 30001, wheel (1, 12000) }, { 40000, off (3, 67) },
            { 50001, wheel (1, 8192) }, { 60000, off (1, 60) } },
          [] (int) { return 120.0; }, [] (int) { return false; } },
        { "the pedal without reset on note, tempo changing every block, the transport stopping",
          { { "resetOnNote", 0 }, { "rate", 10 }, { "mathFamily", 4 }, { "velocityMode", 1 } }, 300, 120000,
          { { 10, on (2, 55, 80) }, { 5000, pedal (2, true) }, { 8000, off (2, 55) }, { 20000, on (2, 59, 70) },
            { 26000, off (2, 59) }, { 40000, pedal (2, false) }, { 60000, on (2, 57, 127) }, { 100003, off (2, 57) } },
          [] (int block) { return 70.0 + (block * 29) % 200; }, [] (int block) { return block < 250; } },
    };

    // Fixed seeds, so every run plays the same three random cases.
    for (const std::uint32_t seed : { 11u, 12u, 13u })
        cases.push_back (seededCase (seed));
    return cases;
}

// Plays a case through the hosted plug-in and through the model.
void expectPatternAsModelled (PluginFormat format, const PatternCase& scenario)
{
    SCOPED_TRACE (getFormatName (format) + ": " + scenario.name);
    MidiSession session (format, scenario.blockSize);
    // ASSERT returns only from this function, so the caller's loop goes on with the next case.
    ASSERT_NE (session.plugin.instance, nullptr);

    // Settings go in through the host as normalised values before any block runs.
    for (const auto& setting : scenario.settings)
        setThroughHost (session.instance(), setting);

    // The settings reach the plug-in with the first blocks (LV2 sends them
    // inside the audio callback), before any key goes down.
    for (int block = 0; block < 4; ++block)
    {
        // Four silent warm-up blocks. The 2 ms dispatch loop after each one lets the host's
        // message-thread notifications arrive.
        session.run (scenario.blockSize);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    // With no key down, nothing may have been sent yet.
    ASSERT_TRUE (session.sent.empty());
    // The model's sample zero: the first block that may carry input.
    const auto start = session.position;

    CliPattern pattern (scenario.settings);
    // The model is built after pattern, so it is destroyed first and its lookup never outlives the
    // CliPattern. Building the clock runs the tool.
    reference::Sequencer model (pattern.clockSettings(), pattern.lookup());
    std::vector<SentEvent> expected;

    TimedMessages input;
    for (const auto& [sample, message] : scenario.input)
        input.emplace_back (start + sample, message);

    // Same blocks for both sides. With length 80000 and blocks of 512, there are 156 full blocks
    // and a last one of 128.
    for (int block = 0; session.position < start + scenario.length; ++block)
    {
        const auto blockStart = session.position;
        const int length = static_cast<int> (std::min<juce::int64> (scenario.blockSize, start + scenario.length - blockStart));
        session.playHead.bpm = scenario.bpm (block);
        session.playHead.playing = scenario.playing (block);

        session.run (length, blockMidi (input, blockStart, length));
        // The model gets the same length, the input as this format delivers it, and the tempo and
        // transport just set, and appends its events to expected.
        model.processBlock (length, blockInput (format, input, blockStart, length), session.playHead.bpm, session.playHead.playing, expected);
    }

    // The model counts samples from the first key's block.
    for (auto& event : expected)
        event.sample += start;

    // The sample and all three bytes of every event must match, in order.
    EXPECT_EQ (session.sent, expected);
    // A case that plays fewer than five notes would pass without showing much.
    EXPECT_GE (std::count_if (expected.begin(), expected.end(), [] (const auto& e) { return e.isNoteOn(); }), 5)
        << "too few notes to prove anything";
    EXPECT_TRUE (session.unbalancedNotes().empty());
}
} // namespace

//==============================================================================
TEST (MidiPluginHost, LoadsAsAMidiEffectWithTheInstrumentsParameters)
{
    // Both formats must load as the same MIDI effect.
    for (const auto format : { PluginFormat::vst3, PluginFormat::lv2 })
    {
        SCOPED_TRACE (getFormatName (format));
        auto plugin = loadHostedPlugin (Product::midiOutput, format);
        ASSERT_NE (plugin.instance, nullptr) << plugin.error;
        auto& instance = *plugin.instance;

        EXPECT_EQ (plugin.description.name, "Quillmere MIDI");
        EXPECT_EQ (plugin.description.manufacturerName, "Morvane Audio");
        // Registered as an effect, not as an instrument.
        EXPECT_FALSE (plugin.description.isInstrument);
        EXPECT_EQ (instance.getName(), "Quillmere MIDI");
        EXPECT_TRUE (instance.acceptsMidi());
        EXPECT_TRUE (instance.producesMidi());
        // No audio buses in or out: MIDI only, with no latency.
        EXPECT_EQ (instance.getTotalNumInputChannels(), 0);
        EXPECT_EQ (instance.getTotalNumOutputChannels(), 0);
        EXPECT_EQ (instance.getLatencySamples(), 0);

        // The instrument's parameters, by name, each with its default.
        const auto parameters = instrumentParameters (instance);
        ASSERT_EQ (parameters.size(), static_cast<size_t> (numParameters));
        // Every ID the tool lists must have its display name exactly once among the host's
        // parameters.
        for (const auto& [id, info] : parameterInfo())
            EXPECT_EQ (parameters.count (info.name), 1u) << id;
    }

    // And the instrument's bundle is still the instrument.
    auto instrument = loadHostedPlugin (Product::instrument, PluginFormat::vst3);
    ASSERT_NE (instrument.instance, nullptr);
    EXPECT_FALSE (instrument.instance->producesMidi());
    // The two products must have different unique IDs, so a host can tell their bundles apart.
    EXPECT_NE (instrument.description.uniqueId, loadHostedPlugin (Product::midiOutput, PluginFormat::vst3).description.uniqueId);
}

TEST (MidiPluginHost, SendsThePatternAsTheModelPlaysIt)
{
    const auto cases = patternCases();
    for (const auto format : { PluginFormat::vst3, PluginFormat::lv2 })
        for (const auto& scenario : cases)
            expectPatternAsModelled (format, scenario);
}

TEST (MidiPluginHost, RandomStreamsLeaveNoNoteOn)
{
    // Display names of the parameters that the random actions set to random values.
    const char* const driven[] = { "Math Engine", "Reset On Note", "Steps", "Rate", "Traversal", "Gate Source",
                                   "Gate Length", "Math Family", "Velocity Source" };

    for (const auto format : { PluginFormat::vst3, PluginFormat::lv2 })
    {
        SCOPED_TRACE (getFormatName (format));
        // Reseeded for each format, so a failure replays with the same draws.
        std::mt19937 random { 424242 };
        // Block sizes run up to the 2048 the session is prepared for.
        std::uniform_int_distribution<int> percent (0, 99), blockSize (1, 2048), stormSize (0, 30);
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);

        MidiSession session (format, 2048);
        ASSERT_NE (session.plugin.instance, nullptr);
        auto& instance = session.instance();
        const auto parameters = instrumentParameters (instance);
        auto* bypass = instance.getBypassParameter();
        ASSERT_NE (bypass, nullptr);

        // States saved during the run, any of which may be restored later.
        std::vector<juce::MemoryBlock> states;
        // Note-ons sent in, per key, so that releaseEveryKey can let each of them go.
        PressCounts pressed;
        // Blocks after which notes stayed on even though every key had been let go.
        std::vector<int> hanging;

        // The actions that end every note at once (all-notes-off, restores,
        // release, transport stops) come seldom, and every 10 blocks every key
        // is let go, so that a note left on by any path is seen.
        auto* mathEngine = parameters.at ("Math Engine");
        for (int block = 0; block < 1500; ++block)
        {
            const int size = blockSize (random);
            const int action = percent (random);

            // One action per block, by percent: 0–2 flip Math Engine, 3–11 set a driven parameter
            // at random, 12–14 save the state, 15–16 restore a saved one, 17–20 flip bypass, 21–22
            // flip the transport, 23–27 pick a tempo from 20 to 400 bpm, and 28 re-prepares under
            // VST3. With no saved state, 15–16 fall through to the bypass flip, and 28 does
            // nothing under LV2.
            if (action < 3)
                mathEngine->setValueNotifyingHost (mathEngine->getValue() < 0.5f ? 1.0f : 0.0f);
            else if (action < 12)
                parameters.at (driven[static_cast<size_t> (percent (random)) % std::size (driven)])->setValueNotifyingHost (unit (random));
            else if (action < 15)
            {
                states.emplace_back();
                instance.getStateInformation (states.back());
            }
            else if (action < 17 && ! states.empty())
            {
                // Any saved state, picked by modulo, so older states come back too.
                const auto& state = states[static_cast<size_t> (percent (random)) % states.size()];
                instance.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            }
            else if (action < 21)
                bypass->setValueNotifyingHost (bypass->getValue() < 0.5f ? 1.0f : 0.0f);
            else if (action < 23)
                session.playHead.playing = ! session.playHead.playing;
            else if (action < 28)
                session.playHead.bpm = 20.0 + 380.0 * unit (random);
            else if (action < 29 && format == PluginFormat::vst3)
            {
                // JUCE's LV2 host builds a new instance of the plug-in on every
                // prepare, as REAPER does; what the old one sent is then the
                // host's to end. VST3 keeps the instance.
                instance.releaseResources();
                // Prepared with the same maximum block size, so later blocks still fit.
                instance.prepareToPlay (sampleRate, 2048);
            }

            // Up to 30 random events spread over this block.
            const auto storm = makeMidiStorm (random, size, stormSize (random));
            // Only about one block in fifty keeps its all-notes-off and all-sound-off messages;
            // the rest drop them.
            const bool withAllNotesOff = percent (random) < 2;
            juce::MidiBuffer midi;
            for (const auto event : storm)
            {
                const auto message = event.getMessage();
                if (withAllNotesOff || ! (message.isAllNotesOff() || message.isAllSoundOff()))
                    midi.addEvent (message, event.samplePosition);
                if (message.isNoteOn())
                    ++pressed[{ message.getChannel(), message.getNoteNumber() }];
            }
            session.run (size, midi);

            // Every tenth block, every key pressed so far is let go, with the bypass state passed
            // along, and any note still on marks the block.
            if (block % 10 == 9)
            {
                releaseEveryKey (session, pressed, 2048, bypass->getValue() >= 0.5f);
                if (! session.unbalancedNotes().empty())
                    hanging.push_back (block);
            }
            // The message thread gets a turn every 20 blocks.
            if (block % 20 == 0)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }

        EXPECT_TRUE (hanging.empty()) << "notes still sounded after every key was let go, after block " << hanging.front();
        // Fewer than 200 note-ons would mean the random blocks barely played.
        const auto noteOns = std::count_if (session.sent.begin(), session.sent.end(), [] (const auto& e) { return e.isNoteOn(); });
        EXPECT_GT (noteOns, 200) << "the session played too little to prove anything";

        // Never a note-off for a note that is not on, on any key and channel.
        std::map<std::pair<int, int>, int> counts;
        // Replays the sent events per channel and note. ASSERT stops at the first note-off that
        // would take a count below zero.
        for (const auto& event : session.sent)
        {
            if (event.isNoteOn())
                ++counts[{ event.channel(), event.bytes[1] }];
            else if (event.isNoteOff())
            {
                const int left = --counts[{ event.channel(), event.bytes[1] }];
                ASSERT_GE (left, 0) << "a note-off for a note that is not on: " << event;
            }
        }

        // The final stop: bypass off, every key let go, the transport stopped.
        bypass->setValueNotifyingHost (0.0f);
        releaseEveryKey (session, pressed, 2048);
        session.playHead.playing = false;
        session.run (2048);
        EXPECT_TRUE (session.unbalancedNotes().empty());
    }
}

//==============================================================================
TEST (MidiPluginHost, RenderMidiOutWritesWhatThePluginSends)
{
    const double bpm = 132.0;
    const int blockSize = 256;
    // The same settings go to the tool and to the hosted plug-in.
    const std::vector<Setting> settings { { "steps", 5 }, { "traversal", 2 }, { "gateMode", 1 }, { "mathFamily", 1 } };
    // Each entry is note:on seconds:off seconds:velocity, as parsed below.
    const juce::String notes = "60:0.1:2.2:100,64:1.05:1.6:70,67:2.5:2.9:20";
    // 3 s is 144000 samples at this rate.
    constexpr double seconds = 3.0;

    juce::TemporaryFile wav (".wav"), mid (".mid");
    auto arguments = juce::StringArray { "render", "-o", wav.getFile().getFullPathName(), "--midi-out", mid.getFile().getFullPathName(),
                                         "--notes", notes, "--bpm", juce::String (bpm), "--block", juce::String (blockSize),
                                         "--seconds", juce::String (seconds) };
    arguments.addArray (setOptions (settings));
    // The tool writes both files, but only the MIDI file is checked.
    runCli (arguments);

    const auto fromFile = readMidoEvents (mid.getFile().getFullPathName());
    ASSERT_GE (fromFile.size(), 3) << fromFile.joinIntoString ("\n");

    // The tool's --notes: channel 1, times in seconds placed at the nearest sample.
    TimedMessages input;
    for (const auto& entry : juce::StringArray::fromTokens (notes, ",", ""))
    {
        const auto fields = juce::StringArray::fromTokens (entry, ":", "");
        // "60:0.1:2.2:100" gives a note-on at sample 4800 with velocity 100 and a note-off at
        // sample 105600, both on channel 1.
        input.emplace_back (std::llround (fields[1].getDoubleValue() * sampleRate), on (1, fields[0].getIntValue(), fields[3].getIntValue()));
        input.emplace_back (std::llround (fields[2].getDoubleValue() * sampleRate), off (1, fields[0].getIntValue()));
    }
    // Sorted by time; the stable sort keeps the listed order for events at the same sample.
    std::stable_sort (input.begin(), input.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    const auto totalSamples = static_cast<juce::int64> (std::ceil (seconds * sampleRate));

    for (const auto format : { PluginFormat::vst3, PluginFormat::lv2 })
    {
        SCOPED_TRACE (getFormatName (format));
        MidiSession session (format, blockSize);
        ASSERT_NE (session.plugin.instance, nullptr);
        for (const auto& setting : settings)
            setThroughHost (session.instance(), setting);

        // The settings arrive with the first block; the render starts with
        // them in place and the transport playing, so the plug-in's first
        // block is the render's first.
        session.playHead.bpm = bpm;
        session.playHead.playing = true;
        // A warm-up block lets the settings land. Releasing and preparing again then resets the
        // plug-in, and the counters restart at zero, so the recorded run starts from sample 0 as
        // the render does.
        session.run (blockSize);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        session.instance().releaseResources();
        session.instance().prepareToPlay (sampleRate, blockSize);
        session.sent.clear();
        session.position = 0;

        while (session.position < totalSamples)
        {
            // 144000 samples in blocks of 256 give 562 full blocks and a last one of 128.
            const int length = static_cast<int> (std::min<juce::int64> (blockSize, totalSamples - session.position));
            session.run (length, blockMidi (input, session.position, length));
        }

        // The tempo is in microseconds per quarter note: 60e6 / 132 = 454545.45, rounded to
        // 454545.
        juce::StringArray expected { "file 0 960 1", "0 tempo " + juce::String (juce::roundToInt (60.0e6 / bpm)) };
        juce::int64 lastTick = 0;
        for (const auto& event : session.sent)
        {
            // 960 ticks per quarter note: sample 48000 at 132 bpm is 1 s, or 2.2 quarter notes, or
            // 2112 ticks.
            const auto tick = std::llround (static_cast<double> (event.sample) / sampleRate * bpm / 60.0 * 960.0);
            lastTick = std::max<juce::int64> (lastTick, tick);
            expected.add (juce::String (tick) + " midi " + juce::String (event.bytes[0]) + " " + juce::String (event.bytes[1]) + " "
                          + juce::String (event.bytes[2]));
        }
        // The end is 3 s, or 6.6 quarter notes, or 6336 ticks, unless an event lies later.
        const auto endTick = std::llround (static_cast<double> (totalSamples) / sampleRate * bpm / 60.0 * 960.0);
        expected.add (juce::String (std::max<juce::int64> (lastTick, endTick)) + " end");

        EXPECT_GE (std::count_if (session.sent.begin(), session.sent.end(), [] (const auto& e) { return e.isNoteOn(); }), 10);
        // The whole listing must match line for line, for each format.
        EXPECT_EQ (fromFile.joinIntoString ("\n"), expected.joinIntoString ("\n"));
    }
}
