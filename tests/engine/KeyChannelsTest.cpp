#include "support/EngineRunner.h"

#include <gtest/gtest.h>

// The instrument knows a key and one pedal, not a key or pedal per channel;
// with the math engine off, Quillmere MIDI passes the keys through, and what
// ends a key or the pedal here must end it downstream too, on the channel
// where it sounds there.

namespace
{
struct KeyChannels : ::testing::Test, EngineRunner
{
    KeyChannels() : EngineRunner (Output::midi) {}

    void SetUp() override
    {
        parameters().mathEnabled = false;
        prepare();
    }

    static juce::MidiMessage on (int channel, int note) { return juce::MidiMessage::noteOn (channel, note, static_cast<juce::uint8> (100)); }
    static juce::MidiMessage off (int channel, int note) { return juce::MidiMessage::noteOff (channel, note); }
    static juce::MidiMessage pedal (int channel, bool down) { return juce::MidiMessage::controllerEvent (channel, 64, down ? 127 : 0); }

    bool anyPedalDown() const
    {
        for (int channel = 1; channel <= 16; ++channel)
            if (engine.noteOutput().isPedalDown (channel))
                return true;
        return false;
    }
};
} // namespace

TEST_F (KeyChannels, ANoteOffFromAnotherChannelEndsTheKeysNote)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> presses;   // channel, key
        std::vector<std::pair<int, int>> releases;
    };

    const Case cases[] = {
        { "the same channel", { { 1, 60 } }, { { 1, 60 } } },
        { "another channel", { { 1, 60 } }, { { 2, 60 } } },
        { "stacked on two channels, released on a third", { { 1, 60 }, { 5, 60 } }, { { 9, 60 }, { 9, 60 } } },
        { "stacked, released on their own channels in reverse", { { 1, 62 }, { 5, 62 } }, { { 5, 62 }, { 1, 62 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        prepare();
        run (64);

        for (const auto& [channel, key] : c.presses)
            run (64, { { 0, on (channel, key) } });
        ASSERT_EQ (soundingNotes().size(), c.presses.size());

        for (const auto& [channel, key] : c.releases)
            run (64, { { 0, off (channel, key) } });

        EXPECT_TRUE (soundingNotes().empty());
        EXPECT_FALSE (engine.keys().isAnyHeld());
    }
}

TEST_F (KeyChannels, APedalLiftedOnAnyChannelIsLiftedDownstream)
{
    // Pedal down on channel 6 while the pattern plays, then the math engine
    // off: the held keys and the pedal are handed over on their channels.
    parameters().mathEnabled = true;
    prepare();
    run (64, { { 0, pedal (6, true) }, { 1, on (1, 60) } });
    run (64, { { 0, off (1, 60) } });
    parameters().mathEnabled = false;
    run (64);
    ASSERT_TRUE (engine.noteOutput().isPedalDown (6));

    run (64, { { 0, pedal (1, false) } });

    EXPECT_FALSE (anyPedalDown());
    EXPECT_TRUE (soundingNotes().empty()) << "the key the pedal held ends with it";
}

TEST_F (KeyChannels, PassedThroughPedalsOnTwoChannelsLiftTogether)
{
    run (64, { { 0, pedal (3, true) }, { 1, pedal (7, true) }, { 2, on (3, 64) } });
    run (64, { { 0, off (3, 64) } });
    ASSERT_TRUE (engine.noteOutput().isPedalDown (3));
    ASSERT_TRUE (engine.noteOutput().isPedalDown (7));

    run (64, { { 0, pedal (7, false) } });

    EXPECT_FALSE (anyPedalDown());
    EXPECT_FALSE (engine.keys().isAnyHeld());
}
