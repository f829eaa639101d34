#include "support/EngineRunner.h"
#include "support/KeyRelease.h"
#include "support/MidiHost.h"
#include "support/MidiStorm.h"

#include <cctype>
#include <functional>
#include <random>
#include <set>
#include <string>

// The MIDI the sequencer sends: "Quillmere MIDI" hands it to the host, the
// instrument collects the same for quillmere-cli render --midi-out. The
// pattern is checked against an independent model (support/ReferenceSequencer.h),
// every way a note can end against the sample where it must end, and random
// streams of everything a host does against the one rule that matters to the
// instrument behind it: no note is left hanging. What the engine decides is
// driven on the engine; what a host does (its parameters, states, presets,
// bypass, release and prepare) goes through the processor.

namespace
{
// A parameterised case's name for the test's: its description without spaces or punctuation.
const auto caseName = [] (const auto& testInfo)
{
    std::string name;
    for (const char c : testInfo.param.name)
        if (std::isalnum (static_cast<unsigned char> (c)))
            name += c;
    return name;
};

using Variant = QuillmereAudioProcessor::Variant;
using Output = SynthEngine::Output;
using reference::SentEvent;
using TimedMessages = EngineRunner::TimedMessages;

juce::MidiMessage on (int channel, int note, int velocity) { return juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (velocity)); }
juce::MidiMessage off (int channel, int note) { return juce::MidiMessage::noteOff (channel, note); }
juce::MidiMessage pedal (int channel, bool down) { return juce::MidiMessage::controllerEvent (channel, 64, down ? 127 : 0); }
juce::MidiMessage wheel (int channel, int value) { return juce::MidiMessage::pitchWheel (channel, value); }

reference::Settings settingsOf (const SynthEngine& engine)
{
    const auto& parameters = engine.parameters();
    reference::Settings settings;
    settings.sampleRate = engine.getSampleRate();
    settings.stepQuarterNotes = StepSequencer::divisionLengthInQuarterNotes (parameters.rate);
    settings.gate = parameters.gate;
    settings.cycleLength = MathEngine (parameters).getCycleLength();
    settings.resetOnNote = parameters.resetOnNote;
    return settings;
}

reference::PatternLookup patternOf (const SynthEngine& engine)
{
    return [&engine] (int counter, int root)
    {
        const auto step = MathEngine (engine.parameters()).evaluatePatternStep (counter, root);
        return reference::Step { step.gate, step.note, step.velocity };
    };
}

std::vector<reference::Sequencer::Input> blockInput (const TimedMessages& input, juce::int64 start, int length)
{
    std::vector<reference::Sequencer::Input> inputs;
    for (const auto& [sample, message] : input)
    {
        if (sample < start || sample >= start + length)
            continue;
        const auto* data = message.getRawData();
        inputs.push_back ({ static_cast<int> (sample - start), { data[0], message.getRawDataSize() > 1 ? data[1] : 0, message.getRawDataSize() > 2 ? data[2] : 0 } });
    }
    return inputs;
}

//==============================================================================
struct PatternCase
{
    std::string name;
    std::function<void (RuntimeParameters&)> settings;
    int blockSize;
    juce::int64 length;
    TimedMessages input;
    std::function<double (int block)> bpm = [] (int) { return 120.0; };
    std::function<bool (int block)> playing = [] (int) { return false; };
    // What the case is there for, so that a change of the pattern's math
    // cannot quietly turn it into a case that proves nothing.
    std::function<void (const std::vector<SentEvent>&)> expectCoverage = [] (const auto&) {};
};

int countNoteOns (const std::vector<SentEvent>& events)
{
    return static_cast<int> (std::count_if (events.begin(), events.end(), [] (const auto& e) { return e.isNoteOn(); }));
}

std::set<int> channelsOf (const std::vector<SentEvent>& events)
{
    std::set<int> channels;
    for (const auto& e : events)
        if (e.isNoteOn())
            channels.insert (e.channel());
    return channels;
}

const auto defaults = [] (RuntimeParameters&) {};

const PatternCase patternCases[] = {
    { "one key, the default pattern", defaults, 512, 120000,
      { { 37, on (1, 60, 100) }, { 100000, off (1, 60) } },
      [] (int) { return 120.0; }, [] (int) { return false; },
      [] (const auto& e) { EXPECT_GE (countNoteOns (e), 16); } },

    { "ping-pong over five steps at 1/32 in odd blocks", [] (RuntimeParameters& p) { p.traversal = 2; p.steps = 5; p.rate = 5; }, 333, 60000,
      { { 1000, on (10, 48, 64) }, { 55555, off (10, 48) } },
      [] (int) { return 120.0; }, [] (int) { return false; },
      [] (const auto& e) { EXPECT_GE (countNoteOns (e), 16); EXPECT_EQ (channelsOf (e), std::set<int> { 10 }); } },

    { "rests and velocities from the values, soft and hard keys",
      [] (RuntimeParameters& p) { p.mathFamily = 3; p.gateMode = 1; p.velocityMode = 1; p.velocityDepth = 1.0f; p.steps = 12; }, 256, 200000,
      { { 0, on (3, 50, 3) }, { 90000, off (3, 50) }, { 100000, on (16, 62, 127) }, { 190000, off (16, 62) } },
      [] (int) { return 120.0; }, [] (int) { return false; },
      [] (const auto& e)
      {
          EXPECT_LT (countNoteOns (e), 2 * 15) << "no rests in the 15 steps each key held";
          EXPECT_GE (countNoteOns (e), 6);
          EXPECT_TRUE (std::any_of (e.begin(), e.end(), [] (const auto& x) { return x.isNoteOn() && x.bytes[2] == 1; })) << "no clamped velocity";
      } },

    { "a second key restarts the pattern with Reset On Note", [] (RuntimeParameters& p) { p.resetOnNote = true; p.rate = 3; }, 512, 90000,
      { { 100, on (1, 60, 100) }, { 17000, on (2, 67, 90) }, { 50000, off (2, 67) }, { 80000, off (1, 60) } },
      [] (int) { return 120.0; }, [] (int) { return false; },
      [] (const auto& e) { EXPECT_EQ (channelsOf (e), (std::set<int> { 1, 2 })); } },

    { "a second key transposes from the next step without Reset On Note", [] (RuntimeParameters& p) { p.resetOnNote = false; }, 200, 90000,
      { { 100, on (1, 60, 100) }, { 17000, on (2, 67, 90) }, { 50000, off (2, 67) }, { 80000, off (1, 60) } },
      [] (int) { return 120.0; }, [] (int) { return false; },
      [] (const auto& e) { EXPECT_EQ (channelsOf (e), (std::set<int> { 1, 2 })); } },

    { "the pedal holds released keys and is not passed on", [] (RuntimeParameters& p) { p.gate = 0.5f; }, 512, 100000,
      { { 10, on (1, 55, 80) }, { 5000, pedal (1, true) }, { 8000, off (1, 55) }, { 20000, on (4, 59, 70) },
        { 26000, off (4, 59) }, { 40000, pedal (1, false) }, { 60000, on (1, 57, 100) }, { 70003, off (1, 57) } },
      [] (int) { return 120.0; }, [] (int) { return false; },
      [] (const auto& e)
      {
          EXPECT_TRUE (std::none_of (e.begin(), e.end(), [] (const auto& x) { return x.status() == 0xb0; }));
          EXPECT_EQ (channelsOf (e), (std::set<int> { 1, 4 }));
      } },

    { "the pitch wheel passes through", defaults, 480, 40000,
      { { 0, on (1, 60, 100) }, { 1234, wheel (1, 12000) }, { 7001, wheel (5, 100) }, { 20000, wheel (1, 8192) }, { 30000, off (1, 60) } },
      [] (int) { return 120.0; }, [] (int) { return false; },
      [] (const auto& e) { EXPECT_EQ (std::count_if (e.begin(), e.end(), [] (const auto& x) { return x.status() == 0xe0; }), 3); } },

    { "the tempo changes with every block at a triplet rate", [] (RuntimeParameters& p) { p.rate = 10; p.gate = 0.98f; }, 700, 150000,
      { { 50, on (7, 64, 110) }, { 140000, off (7, 64) } },
      [] (int block) { return 60.0 + (block * 37) % 300; }, [] (int) { return false; },
      [] (const auto& e) { EXPECT_GE (countNoteOns (e), 20); } },

    { "the host starts and stops its transport under a held key", defaults, 512, 120000,
      { { 0, on (1, 60, 100) }, { 110000, off (1, 60) } },
      [] (int) { return 120.0; }, [] (int block) { return (block >= 20 && block < 80) || block >= 150; },
      [] (const auto& e) { EXPECT_GE (countNoteOns (e), 16); } },
};

class MidiOutputPattern : public ::testing::TestWithParam<PatternCase> {};
} // namespace

TEST_P (MidiOutputPattern, SendsWhatTheReferenceModelPlays)
{
    const auto& scenario = GetParam();

    // The MIDI plug-in, and the instrument whose collection render --midi-out writes.
    for (const auto output : { Output::midi, Output::sound })
    {
        SCOPED_TRACE (output == Output::midi ? "MIDI plug-in" : "instrument");
        EngineRunner host (output);
        scenario.settings (host.parameters());
        host.prepare (48000.0, scenario.blockSize);

        reference::Sequencer model (settingsOf (host.engine), patternOf (host.engine));
        std::vector<SentEvent> expected;

        for (int block = 0; host.samplesRendered < scenario.length; ++block)
        {
            const auto start = host.samplesRendered;
            const int length = static_cast<int> (std::min<juce::int64> (scenario.blockSize, scenario.length - start));
            host.transport.bpm = scenario.bpm (block);
            host.transport.playing = scenario.playing (block);

            juce::MidiBuffer midi;
            for (const auto& [sample, message] : scenario.input)
                if (sample >= start && sample < start + length)
                    midi.addEvent (message, static_cast<int> (sample - start));

            host.run (length, midi);
            model.processBlock (length, blockInput (scenario.input, start, length), *host.transport.bpm, host.transport.playing, expected);
        }

        EXPECT_EQ (host.sent, expected);
        EXPECT_TRUE (host.soundingNotes().empty()) << "every key was released";
        scenario.expectCoverage (host.sent);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, MidiOutputPattern, ::testing::ValuesIn (patternCases),
                          caseName);

//==============================================================================
namespace
{
// A key held from the first sample with long notes while the transport plays;
// `interrupt` happens while the first step's note sounds, in the fourth block
// of 512 samples, and the note must end exactly at `endsAt`. The engine's own
// ways of ending a note run on the engine, the host's on the processor.
template <typename Host>
struct ReleaseCase
{
    std::string name;
    juce::int64 endsAt;
    std::function<void (Host&)> interrupt;  // runs the block(s) in which it happens
    bool keyStillDrivesThePattern;          // whether steps follow afterwards
};

constexpr int releaseBlock = 512;
constexpr juce::int64 interruptBlockStart = 3 * releaseBlock;  // 1536, inside the first step (0 ... 5999)

const ReleaseCase<EngineRunner> engineReleaseCases[] = {
    { "the key is released", interruptBlockStart + 100,
      [] (EngineRunner& h) { juce::MidiBuffer m; m.addEvent (off (1, 60), 100); h.run (releaseBlock, m); }, false },
    { "the key's note-off lies beyond the block", interruptBlockStart + releaseBlock - 1,
      [] (EngineRunner& h) { juce::MidiBuffer m; m.addEvent (off (1, 60), releaseBlock + 3); h.run (releaseBlock, m); }, false },
    { "all notes off", interruptBlockStart + 77,
      [] (EngineRunner& h) { juce::MidiBuffer m; m.addEvent (juce::MidiMessage::allNotesOff (9), 77); h.run (releaseBlock, m); }, false },
    { "all sound off", interruptBlockStart + 78,
      [] (EngineRunner& h) { juce::MidiBuffer m; m.addEvent (juce::MidiMessage::allSoundOff (1), 78); h.run (releaseBlock, m); }, false },
    { "RESET or PANIC", interruptBlockStart,
      [] (EngineRunner& h) { h.engine.requestReset(); h.run (releaseBlock); }, false },
    { "the host's transport stops", interruptBlockStart,
      [] (EngineRunner& h) { h.transport.playing = false; h.run (releaseBlock); }, true },
};

const ReleaseCase<MidiHost> hostReleaseCases[] = {
    { "a state is restored", interruptBlockStart,
      [] (MidiHost& h)
      {
          juce::MemoryBlock state;
          h.processor.getStateInformation (state);
          h.processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
          h.run (releaseBlock);
      }, false },
    { "the host loads a preset", interruptBlockStart,
      [] (MidiHost& h) { h.processor.setCurrentProgram (1); h.run (releaseBlock); }, false },
    { "the host releases and prepares again", interruptBlockStart,
      [] (MidiHost& h) { h.processor.releaseResources(); h.prepare (releaseBlock); h.run (releaseBlock); }, false },
    { "the plug-in is bypassed", interruptBlockStart,
      [] (MidiHost& h) { h.run (releaseBlock, {}, true); h.run (releaseBlock, {}, true); }, false },
};

// On a MIDI plug-in prepared with the gate at 0.98 and its transport playing.
template <typename Host>
void expectTheNoteEndsAtItsSample (Host& host, const ReleaseCase<Host>& scenario)
{
    juce::MidiBuffer keyDown;
    keyDown.addEvent (on (1, 60, 100), 0);
    host.run (releaseBlock, keyDown);
    host.runUntil (interruptBlockStart, releaseBlock);

    ASSERT_EQ (host.count (&SentEvent::isNoteOn), 1);
    const auto first = host.sent.front();
    ASSERT_EQ (first.sample, 0);

    scenario.interrupt (host);
    host.runUntil (interruptBlockStart + 4 * 6000, releaseBlock);

    const auto offs = std::find_if (host.sent.begin(), host.sent.end(), [] (const auto& e) { return e.isNoteOff(); });
    ASSERT_NE (offs, host.sent.end());
    EXPECT_EQ (*offs, reference::noteOff (scenario.endsAt, 1, first.bytes[1]));

    EXPECT_EQ (host.count (&SentEvent::isNoteOn) > 1, scenario.keyStillDrivesThePattern);

    // Released or not, a final all-notes-off leaves nothing sounding.
    juce::MidiBuffer stop;
    stop.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    host.run (releaseBlock, stop);
    EXPECT_TRUE (host.soundingNotes().empty());
}

class MidiOutputRelease : public ::testing::TestWithParam<ReleaseCase<EngineRunner>> {};
class MidiOutputHostRelease : public ::testing::TestWithParam<ReleaseCase<MidiHost>> {};
} // namespace

TEST_P (MidiOutputRelease, EndsTheSoundingNoteAtItsSample)
{
    EngineRunner host (Output::midi);
    host.parameters().gate = 0.98f;
    host.transport.playing = true;
    host.prepare (48000.0, releaseBlock);

    expectTheNoteEndsAtItsSample (host, GetParam());
}

INSTANTIATE_TEST_SUITE_P (Cases, MidiOutputRelease, ::testing::ValuesIn (engineReleaseCases),
                          caseName);

TEST_P (MidiOutputHostRelease, EndsTheSoundingNoteAtItsSample)
{
    MidiHost host;
    host.set ("gate", 0.98f);
    host.playHead.playing = true;
    host.prepare (releaseBlock);

    expectTheNoteEndsAtItsSample (host, GetParam());
}

INSTANTIATE_TEST_SUITE_P (Cases, MidiOutputHostRelease, ::testing::ValuesIn (hostReleaseCases),
                          caseName);

//==============================================================================
TEST (MidiOutput, WithoutTheMathEngineKeysPedalAndWheelPassThroughAsTheyCome)
{
    EngineRunner host (Output::midi);
    host.parameters().mathEnabled = false;
    host.prepare();

    const TimedMessages input {
        { 10, on (2, 60, 90) },
        { 20, on (2, 60, 91) },                                  // stacked: two note-ons, two note-offs
        { 30, juce::MidiMessage::controllerEvent (2, 1, 99) },   // the mod wheel is not the keys'
        { 40, pedal (2, true) },
        { 50, wheel (2, 300) },
        { 60, juce::MidiMessage::noteOff (2, 60, static_cast<juce::uint8> (33)) },
        { 70, off (5, 61) },                                     // never pressed
        { 600, off (2, 60) },
        { 700, off (2, 60) },                                    // one too many
        { 800, pedal (2, false) },
        { 900, on (16, 0, 1) },
        { 1000, juce::MidiMessage::noteOn (16, 0, static_cast<juce::uint8> (0)) },
    };
    host.runUntil (2048, 100, input);

    const std::vector<SentEvent> expected {
        reference::noteOn (10, 2, 60, 90),
        reference::noteOn (20, 2, 60, 91),
        { 40, { 0xb1, 64, 127 } },
        { 50, { 0xe1, 300 & 0x7f, 300 >> 7 } },
        { 60, { 0x81, 60, 33 } },
        reference::noteOff (600, 2, 60),
        { 800, { 0xb1, 64, 0 } },
        reference::noteOn (900, 16, 0, 1),
        reference::noteOff (1000, 16, 0),
    };
    EXPECT_EQ (host.sent, expected);
}

TEST (MidiOutput, SwitchingTheMathEngineHandsHeldKeysOverWithoutHangingNotes)
{
    EngineRunner host (Output::midi);
    host.prepare();
    const auto sentSince = [&host] (size_t first) { return std::vector<SentEvent> (host.sent.begin() + static_cast<std::ptrdiff_t> (first), host.sent.end()); };

    // The pattern plays for a held key; a second key is released under the pedal.
    host.runUntil (3072, 512, { { 0, on (3, 60, 100) }, { 10, on (4, 64, 50) }, { 20, pedal (6, true) }, { 30, off (4, 64) } });
    const auto patternNote = host.sent.back();
    ASSERT_TRUE (patternNote.isNoteOn());

    // Off: the pattern's note ends; the pedal, the held key and the key only
    // the pedal holds go to the receiving instrument as if played there.
    auto first = host.sent.size();
    host.parameters().mathEnabled = false;
    host.runUntil (3584, 512);
    const std::vector<SentEvent> handedOver {
        reference::noteOff (3072, patternNote.channel(), patternNote.bytes[1]),
        { 3072, { 0xb5, 64, 127 } },
        reference::noteOn (3072, 3, 60, 100),
        reference::noteOn (3072, 4, 64, 50),
        reference::noteOff (3072, 4, 64),
    };
    EXPECT_EQ (sentSince (first), handedOver);

    // On again: the passed-through key and the pedal are released, and the
    // pattern takes over at once, keyed to the newest key (held by the pedal).
    first = host.sent.size();
    host.parameters().mathEnabled = true;
    host.runUntil (4096, 512);
    const auto takenBack = sentSince (first);
    ASSERT_GE (takenBack.size(), 3u);
    EXPECT_EQ (takenBack[0], reference::noteOff (3584, 3, 60));
    EXPECT_EQ (takenBack[1], (SentEvent { 3584, { 0xb5, 64, 0 } }));
    EXPECT_TRUE (takenBack[2].isNoteOn());
    EXPECT_EQ (takenBack[2].sample, 3584);
    EXPECT_EQ (takenBack[2].channel(), 4);

    host.runUntil (8000, 512, { { 5000, off (3, 60) }, { 5100, pedal (6, false) } });
    EXPECT_TRUE (host.soundingNotes().empty());
    EXPECT_EQ (host.sent.back(), reference::noteOff (5100, 4, host.sent.back().bytes[1]));
}

TEST (MidiOutput, BypassPassesTheInputThroughAndEndsItsNotesOnReturn)
{
    MidiHost host;
    host.prepare();
    host.runUntil (512, 512, { { 0, on (1, 60, 100) } });
    ASSERT_EQ (host.soundingNotes().size(), 1u);
    host.sent.clear();

    juce::MidiBuffer input;
    input.addEvent (on (2, 70, 80), 5);
    input.addEvent (juce::MidiMessage::controllerEvent (2, 1, 64), 6);
    input.addEvent (on (2, 72, 81), 700);  // beyond the block: at its last sample
    host.run (512, input, true);

    const auto patternNote = host.sent.front();
    const std::vector<SentEvent> whileBypassed {
        reference::noteOff (512, 1, patternNote.bytes[1]),
        reference::noteOn (517, 2, 70, 80),
        { 518, { 0xb1, 1, 64 } },
        reference::noteOn (1023, 2, 72, 81),
    };
    EXPECT_EQ (host.sent, whileBypassed);
    host.sent.clear();

    // Back: the keys that passed through end; the key held before the bypass
    // no longer drives the pattern (its release may have passed meanwhile).
    host.run (512);
    const std::vector<SentEvent> back { reference::noteOff (1024, 2, 70), reference::noteOff (1024, 2, 72) };
    EXPECT_EQ (host.sent, back);
}

TEST (MidiOutput, TheStepVelocityScalesTheKeysVelocityAndStaysAudible)
{
    struct Row { float factor; int key; int expected; };
    const Row rows[] = {
        { 1.0f, 127, 127 }, { 1.0f, 100, 100 }, { 0.5f, 100, 50 }, { 0.25f, 90, 23 },
        { 0.08f, 1, 1 },    { 0.08f, 10, 1 },   { 0.65f, 127, 83 }, { 0.999f, 127, 127 },
    };

    for (const auto& row : rows)
        EXPECT_EQ (reference::stepVelocity (row.factor, row.key), row.expected) << row.factor << " x " << row.key;

    // And the plug-in sends it: velocity factor 1 ("Fixed"), keys soft and loud.
    for (const int key : { 1, 64, 127 })
    {
        EngineRunner host (Output::midi);
        host.parameters().velocityMode = 0;
        host.prepare();
        host.runUntil (512, 512, { { 0, on (1, 60, key) } });
        ASSERT_FALSE (host.sent.empty());
        EXPECT_EQ (host.sent.front().bytes[2], reference::stepVelocity (host.patternStep (0, 60).velocity, key));
    }
}

//==============================================================================
namespace
{
// Everything a host and a player may do, drawn from one seed: storms of MIDI
// over all keys and channels, parameter changes (the engine switch among
// them), restored states, resets, bypass, release and prepare, transport and
// tempo changes and block sizes from 0 to 2048. The actions that end every
// note at once (all-notes-off, resets, restores, release, transport stops)
// come seldom, and every 10 blocks every key is let go, so that a note left
// hanging is seen; the blocks after which a note still sounded are returned.
std::vector<int> playRandomSession (MidiHost& host, std::uint32_t seed, int blocks, bool withBypass)
{
    std::vector<int> hanging;
    PressCounts pressed;
    std::mt19937 random { seed };
    std::uniform_int_distribution<int> percent (0, 99), blockSize (0, 2048), events (0, 30);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    const char* const drivers[] = { "mathEnabled", "resetOnNote", "steps", "rate", "traversal", "gateMode",
                                    "gate", "velocityMode", "mathFamily", "scale", "pitchMode" };

    std::vector<juce::MemoryBlock> states;
    host.prepare (2048);

    for (int block = 0; block < blocks; ++block)
    {
        const int size = blockSize (random) % (percent (random) < 10 ? 8 : 2049);
        const auto storm = makeMidiStorm (random, std::max (size, 1), events (random));

        const bool withAllNotesOff = percent (random) < 2;
        juce::MidiBuffer midi;
        for (const auto event : storm)
        {
            const auto message = event.getMessage();
            if (withAllNotesOff || ! (message.isAllNotesOff() || message.isAllSoundOff()))
                midi.addEvent (message, event.samplePosition);
        }

        const int action = percent (random);
        if (action < 12)
            host.parameter (drivers[static_cast<size_t> (percent (random)) % std::size (drivers)]).setValueNotifyingHost (unit (random));
        else if (action < 15)
        {
            states.emplace_back();
            host.processor.getStateInformation (states.back());
        }
        else if (action < 17 && ! states.empty())
        {
            const auto& state = states[static_cast<size_t> (percent (random)) % states.size()];
            host.processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        }
        else if (action < 18)
            host.processor.getEngine().requestReset();
        else if (action < 19)
        {
            host.processor.releaseResources();
            host.prepare (2048);
        }
        else if (action < 21)
            host.playHead.playing = ! host.playHead.playing;
        else if (action < 26)
            host.playHead.bpm = 20.0 + 380.0 * unit (random);

        const bool bypassed = withBypass && percent (random) < 8;
        countPresses (midi, pressed);
        host.run (size, midi, bypassed);

        if (block % 10 == 9)
        {
            releaseEveryKey (host, pressed, 4096);
            if (! host.soundingNotes().empty())
                hanging.push_back (block);
        }
    }

    releaseEveryKey (host, pressed, 4096);
    if (! host.soundingNotes().empty())
        hanging.push_back (blocks);
    return hanging;
}

// Per channel and key: never a note-off for a note not sounding, and never a
// note-on while the same note already sounds from this output... except as
// stacked keys passed through, which the count allows.
void expectBalancedAlong (const std::vector<SentEvent>& sent)
{
    std::map<std::pair<int, int>, int> counts;
    juce::int64 last = 0;

    for (const auto& event : sent)
    {
        EXPECT_GE (event.sample, last) << event;
        last = event.sample;

        if (event.isNoteOff())
        {
            const int left = --counts[{ event.channel(), event.bytes[1] }];
            ASSERT_GE (left, 0) << "note-off for a note not sounding: " << event;
        }
        else if (event.isNoteOn())
        {
            ++counts[{ event.channel(), event.bytes[1] }];
        }
    }
}
} // namespace

TEST (MidiOutput, RandomStreamsLeaveNoNoteHanging)
{
    for (const std::uint32_t seed : { 1u, 2u, 3u, 20261213u })
    {
        SCOPED_TRACE (seed);
        MidiHost host;
        const auto hanging = playRandomSession (host, seed, 1500, true);
        EXPECT_TRUE (hanging.empty()) << "notes still sounded after every key was let go, after block " << hanging.front();

        expectBalancedAlong (host.sent);
        EXPECT_GT (host.count (&SentEvent::isNoteOn), 500) << "the session played too little to prove anything";

        // The session ended by letting every key go; once the host stops and
        // releases the plug-in as well, nothing sounds either.
        EXPECT_EQ (host.processor.getEngine().noteOutput().getNumSoundingNotes(), 0);
        host.playHead.playing = false;
        host.run (64);
        host.processor.releaseResources();
        host.prepare (2048);
        host.run (64);
        EXPECT_TRUE (host.soundingNotes().empty());
    }
}

TEST (MidiOutput, TheInstrumentCollectsExactlyWhatTheMidiPluginSends)
{
    // What render --midi-out writes comes from the instrument; without bypass,
    // which the instrument leaves to the framework, the two must agree.
    for (const std::uint32_t seed : { 5u, 6u })
    {
        SCOPED_TRACE (seed);
        MidiHost plugin (Variant::midiOutput), instrument (Variant::instrument);
        playRandomSession (plugin, seed, 600, false);
        playRandomSession (instrument, seed, 600, false);

        EXPECT_GT (plugin.count (&SentEvent::isNoteOn), 200);
        EXPECT_EQ (plugin.sent, instrument.sent);
    }
}

//==============================================================================
TEST (MidiOutput, TheMidiPluginAnswersTheHostAsAMidiEffect)
{
    QuillmereAudioProcessor midiPlugin (Variant::midiOutput);
    QuillmereAudioProcessor instrument;

    EXPECT_EQ (midiPlugin.getName(), "Quillmere MIDI");
    EXPECT_TRUE (midiPlugin.acceptsMidi());
    EXPECT_TRUE (midiPlugin.producesMidi());
    EXPECT_TRUE (midiPlugin.isMidiEffect());
    EXPECT_DOUBLE_EQ (midiPlugin.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (midiPlugin.getLatencySamples(), 0);
    EXPECT_TRUE (midiPlugin.hasEditor());
    EXPECT_EQ (midiPlugin.getBusCount (true), 0);
    EXPECT_EQ (midiPlugin.getBusCount (false), 0);

    juce::AudioProcessor::BusesLayout none, stereo;
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_TRUE (midiPlugin.checkBusesLayoutSupported (none));
    EXPECT_FALSE (midiPlugin.isBusesLayoutSupported (stereo));

    // The same parameters, in the same order, with the same IDs and defaults.
    ASSERT_EQ (midiPlugin.getParameters().size(), instrument.getParameters().size());
    for (int i = 0; i < instrument.getParameters().size(); ++i)
    {
        const auto* a = dynamic_cast<juce::RangedAudioParameter*> (midiPlugin.getParameters()[i]);
        const auto* b = dynamic_cast<juce::RangedAudioParameter*> (instrument.getParameters()[i]);
        ASSERT_TRUE (a != nullptr && b != nullptr);
        EXPECT_EQ (a->getParameterID(), b->getParameterID());
        EXPECT_EQ (a->getDefaultValue(), b->getDefaultValue()) << b->getParameterID();
    }
}

TEST (MidiOutput, SettingsMoveBetweenTheInstrumentAndTheMidiPlugin)
{
    MidiHost midiPlugin;
    midiPlugin.set ("mathFamily", 3.0f);
    midiPlugin.set ("steps", 23.0f);
    midiPlugin.set ("gate", 0.3f);
    midiPlugin.set ("filterCutoff", 1234.0f);

    juce::MemoryBlock fromMidiPlugin;
    midiPlugin.processor.getStateInformation (fromMidiPlugin);

    MidiHost instrument (Variant::instrument);
    instrument.processor.setStateInformation (fromMidiPlugin.getData(), static_cast<int> (fromMidiPlugin.getSize()));
    juce::MemoryBlock fromInstrument;
    instrument.processor.getStateInformation (fromInstrument);
    EXPECT_EQ (fromInstrument, fromMidiPlugin);

    MidiHost another;
    another.processor.setStateInformation (fromInstrument.getData(), static_cast<int> (fromInstrument.getSize()));
    juce::MemoryBlock back;
    another.processor.getStateInformation (back);
    EXPECT_EQ (back, fromMidiPlugin);
    EXPECT_EQ (another.processor.getValueTreeState().getRawParameterValue ("steps")->load(), 23.0f);
}

TEST (MidiOutput, HoldsRoomForTheNoteOffsOfEverythingItTurnedOn)
{
    NoteOutput output;
    output.beginBlock();

    int accepted = 0;
    for (int channel = 1; channel <= 16; ++channel)
        for (int key = 0; key < 128; ++key)
            accepted += output.noteOn (channel, key, 100, 0) ? 1 : 0;

    // Half the room for the note-ons, half held for their note-offs.
    EXPECT_EQ (accepted, NoteOutput::capacity / 2);
    EXPECT_EQ (output.getNumSoundingNotes(), accepted);
    EXPECT_FALSE (output.pitchWheel (1, 0, 0)) << "nothing beyond the reserve";

    output.releaseAll (5);
    EXPECT_EQ (output.getNumEvents(), NoteOutput::capacity);
    EXPECT_EQ (output.getNumSoundingNotes(), 0);

    // A new block has the whole room again, and nothing sounds to release.
    output.endBlock();
    output.beginBlock();
    EXPECT_EQ (output.getNumEvents(), 0);
    EXPECT_FALSE (output.noteOff (1, 0, 0, 0));
    EXPECT_TRUE (output.sustainPedal (3, 127, 0));
    EXPECT_TRUE (output.isPedalDown (3));
    output.releaseAll (9);
    EXPECT_FALSE (output.isPedalDown (3));
    EXPECT_EQ (output.getNumEvents(), 2);
}
