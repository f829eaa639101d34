/*
 * Plays scripted MIDI sequences around the sustain pedal through the engine. After each message it
 * checks the keys held, the keys kept only by the pedal, whether the pattern runs and which keys
 * sound through their own voices. pedalCases builds the table once. The test runs each case from a
 * fresh prepare with the math engine set as the case says, sends each message alone in a
 * one-sample block, then renders 13000 more samples. Sets are compared in their printed form, so a
 * failure shows both sides. Cases in which nothing should ever run or sound must also play no
 * step, start no voice and leave the last block silent.
 */
#include "support/EngineRunner.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// The sustain pedal against the sequences hosts and players actually send.
// Each case is a script of MIDI messages; after every message (and a stretch
// of audio long enough for steps to play) the keys held, the keys kept only by
// the pedal, whether the pattern runs and which keys sound directly must be as
// the row says.

namespace
{
using Keys = std::set<int>;

struct Moment
{
    // Sent at sample 0 of its own one-sample block.
    juce::MidiMessage message;
    // Per the table, a key kept by the pedal is listed here as well as in sustained.
    Keys held;
    Keys sustained;         // released, kept by the pedal
    // In every case with mathEnabled false this is false, because keys there play voices directly.
    bool patternRunning;
    Keys soundingKeys;      // keys with a voice of their own that is not released
};

struct PedalCase
{
    std::string name;
    bool mathEnabled;
    std::vector<Moment> script;
};

// Static EngineRunner helpers are wrapped as free functions so the table rows stay short.
juce::MidiMessage on (int note) { return EngineRunner::on (note); }
juce::MidiMessage off (int note) { return EngineRunner::off (note); }
// A note-on of velocity 0, which MIDI treats as a note-off; its case expects it to hold nothing.
juce::MidiMessage silentOn (int note) { return juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (0)); }
juce::MidiMessage pedal (bool down) { return EngineRunner::pedal (down); }
// Controller 123 on channel 1, with value 0.
juce::MidiMessage allNotesOff() { return juce::MidiMessage::controllerEvent (1, 123, 0); }

const std::vector<PedalCase>& pedalCases()
{
    // A function-local static is built on the first call only, and every later call returns the
    // same table.
    static const std::vector<PedalCase> cases {
        // Hosts send a note-off for a key they never pressed when playback
        // starts in the middle of a note or a loop wraps.
        { "a stray note-off under the pedal holds nothing", true,
          { { pedal (true), {}, {}, false, {} },
            { off (60), {}, {}, false, {} },
            { pedal (false), {}, {}, false, {} } } },
        { "a stray note-on of velocity 0 under the pedal holds nothing", true,
          { { pedal (true), {}, {}, false, {} },
            { silentOn (60), {}, {}, false, {} },
            { pedal (false), {}, {}, false, {} } } },
        { "a second stray note-off for a sustained key changes nothing", true,
          { { on (60), { 60 }, {}, true, {} },
            { pedal (true), { 60 }, {}, true, {} },
            { off (60), { 60 }, { 60 }, true, {} },
            { off (60), { 60 }, { 60 }, true, {} },
            { pedal (false), {}, {}, false, {} } } },
        { "a key pressed again under the pedal is held by the key until its note-off", true,
          { { on (60), { 60 }, {}, true, {} },
            { pedal (true), { 60 }, {}, true, {} },
            { off (60), { 60 }, { 60 }, true, {} },
            { on (60), { 60 }, {}, true, {} },
            { pedal (false), { 60 }, {}, true, {} },
            { off (60), {}, {}, false, {} } } },
        { "a key pressed again under the pedal and released is sustained again", true,
          { { pedal (true), {}, {}, false, {} },
            { on (60), { 60 }, {}, true, {} },
            { off (60), { 60 }, { 60 }, true, {} },
            { on (60), { 60 }, {}, true, {} },
            { off (60), { 60 }, { 60 }, true, {} },
            { pedal (false), {}, {}, false, {} } } },
        { "without the math engine the pedal keeps the key's own voice", false,
          { { on (60), { 60 }, {}, false, { 60 } },
            { pedal (true), { 60 }, {}, false, { 60 } },
            { off (60), { 60 }, { 60 }, false, { 60 } },
            { off (64), { 60 }, { 60 }, false, { 60 } },
            { pedal (false), {}, {}, false, {} } } },
        { "lifting the pedal releases every sustained key at once", true,
          { { on (60), { 60 }, {}, true, {} },
            { on (64), { 60, 64 }, {}, true, {} },
            { on (67), { 60, 64, 67 }, {}, true, {} },
            { pedal (true), { 60, 64, 67 }, {}, true, {} },
            { off (64), { 60, 64, 67 }, { 64 }, true, {} },
            { off (60), { 60, 64, 67 }, { 60, 64 }, true, {} },
            { off (67), { 60, 64, 67 }, { 60, 64, 67 }, true, {} },
            { pedal (false), {}, {}, false, {} } } },
        { "lifting the pedal releases every sustained key's voice at once", false,
          { { on (60), { 60 }, {}, false, { 60 } },
            { on (64), { 60, 64 }, {}, false, { 60, 64 } },
            { pedal (true), { 60, 64 }, {}, false, { 60, 64 } },
            { off (60), { 60, 64 }, { 60 }, false, { 60, 64 } },
            { off (64), { 60, 64 }, { 60, 64 }, false, { 60, 64 } },
            { pedal (false), {}, {}, false, {} } } },
        { "lifting the pedal keeps the keys still down", true,
          { { on (60), { 60 }, {}, true, {} },
            { pedal (true), { 60 }, {}, true, {} },
            { on (64), { 60, 64 }, {}, true, {} },
            { off (60), { 60, 64 }, { 60 }, true, {} },
            { pedal (false), { 64 }, {}, true, {} },
            { off (64), {}, {}, false, {} } } },
        // Controller 123 forgets the pedal too: a later note-off ends its key.
        { "all notes off under the pedal clears the keys and the pedal", true,
          { { on (60), { 60 }, {}, true, {} },
            { pedal (true), { 60 }, {}, true, {} },
            { off (60), { 60 }, { 60 }, true, {} },
            { allNotesOff(), {}, {}, false, {} },
            { on (62), { 62 }, {}, true, {} },
            { off (62), {}, {}, false, {} } } },
        { "all notes off under the pedal silences the keys' voices", false,
          { { on (60), { 60 }, {}, false, { 60 } },
            { pedal (true), { 60 }, {}, false, { 60 } },
            { off (60), { 60 }, { 60 }, false, { 60 } },
            { allNotesOff(), {}, {}, false, {} },
            { on (62), { 62 }, {}, false, { 62 } },
            { off (62), {}, {}, false, {} } } },
        { "stacked note-ons under the pedal need as many note-offs before it sustains", true,
          { { pedal (true), {}, {}, false, {} },
            { on (60), { 60 }, {}, true, {} },
            { on (60), { 60 }, {}, true, {} },
            { off (60), { 60 }, {}, true, {} },
            { off (60), { 60 }, { 60 }, true, {} },
            { off (60), { 60 }, { 60 }, true, {} },
            { pedal (false), {}, {}, false, {} } } },
        { "stacked note-ons under the pedal without the math engine", false,
          { { pedal (true), {}, {}, false, {} },
            { on (60), { 60 }, {}, false, { 60 } },
            { on (60), { 60 }, {}, false, { 60 } },
            { off (60), { 60 }, {}, false, { 60 } },
            { off (60), { 60 }, { 60 }, false, { 60 } },
            { pedal (false), {}, {}, false, {} } } },
    };
    return cases;
}

struct SustainPedal : ::testing::Test, EngineRunner
{
    // Scans all KeyState::numNotes notes. The callers pass captureless lambdas, which convert to
    // this function pointer.
    Keys keysWhere (bool (*test) (const NoteState&)) const
    {
        Keys keys;
        for (int note = 0; note < KeyState::numNotes; ++note)
            if (test (engine.keys().state (note)))
                keys.insert (note);
        return keys;
    }

    // Pattern voices and released key voices are left out, so only keys that still sound on their
    // own are counted.
    Keys soundingKeys() const
    {
        Keys keys;
        for (const auto* voice : soundingVoices())
            if (! voice->fromSequencer && ! voice->released)
                keys.insert (voice->note);
        return keys;
    }
};

// Gives "{ 60 64 }", or "{ }" for an empty set. Because comparing these strings compares the sets
// in order, a mismatch prints both sides readably.
std::string describe (const Keys& keys)
{
    juce::String text ("{");
    for (const auto key : keys)
        text << " " << key;
    return (text + " }").toStdString();
}
} // namespace

TEST_F (SustainPedal, EveryScriptLeavesTheKeysAndThePatternAsExpected)
{
    for (const auto& c : pedalCases())
    {
        SCOPED_TRACE (c.name);
        prepare();
        parameters().mathEnabled = c.mathEnabled;
        // One empty block lets the mathEnabled setting take hold before the first scripted
        // message.
        run (1);

        // Stays false only if no row expects the pattern to run or a key voice to sound.
        bool everRunsOrSounds = false;

        for (size_t i = 0; i < c.script.size(); ++i)
        {
            const auto& moment = c.script[i];
            SCOPED_TRACE (testing::Message() << "after message " << i << ": " << moment.message.getDescription());

            run (1, { { 0, moment.message } });
            // Long enough for two steps of "1/16" at 120 bpm: a pattern that
            // should not run would have played a note by now.
            runFor (13000);

            EXPECT_EQ (describe (keysWhere ([] (const NoteState& n) { return n.held; })), describe (moment.held));
            EXPECT_EQ (describe (keysWhere ([] (const NoteState& n) { return n.sustainedByPedal; })), describe (moment.sustained));
            EXPECT_EQ (engine.sequencer().isRunning(), moment.patternRunning);
            EXPECT_EQ (describe (soundingKeys()), describe (moment.soundingKeys));

            // Once set, this stays true, because the checks at the end apply only to cases that
            // never ran or sounded at any point.
            everRunsOrSounds = everRunsOrSounds || moment.patternRunning || ! moment.soundingKeys.empty();
        }

        if (! everRunsOrSounds)
        {
            EXPECT_EQ (engine.sequencer().getStepsPlayed(), 0u) << "no step may play";
            EXPECT_EQ (engine.voices().getStartCount(), 0u) << "no voice may start";
            // The last rendered block must be exactly zero on every channel.
            EXPECT_EQ (lastBlock.getMagnitude (0, lastBlock.getNumSamples()), 0.0f);
        }
    }
}
