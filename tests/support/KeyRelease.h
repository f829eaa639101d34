#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <map>
#include <utility>

// Note-ons handed to a plug-in per (channel, key) since the keys were last let go.
using PressCounts = std::map<std::pair<int, int>, int>;

inline void countPresses (const juce::MidiBuffer& input, PressCounts& pressed)
{
    for (const auto event : input)
        if (const auto message = event.getMessage(); message.isNoteOn())
            ++pressed[{ message.getChannel(), message.getNoteNumber() }];
}

// The pedal lifted and every key let go as often as it was pressed, with
// nothing else that ends notes wholesale: whatever sounds afterwards hangs.
// The instrument has one pedal and knows a key whatever its channel, so the
// pedal is lifted on channel 1 alone and every other note-off comes on the
// next channel up from its note-on's, as a controller that remaps channels
// would send them. A bypassed plug-in passes its input through untouched,
// as if it were not there, so for one the pedal is lifted and every key let
// go on its own channel (`ownChannels`). Works with any host that runs a
// block as run (numSamples, midi); the final silent stretch lets the last
// gate close.
template <typename Host>
void releaseEveryKey (Host& host, PressCounts& pressed, int settleSamples, bool ownChannels = false)
{
    juce::MidiBuffer pedalUp;
    for (int channel = 1; channel <= (ownChannels ? 16 : 1); ++channel)
        pedalUp.addEvent (juce::MidiMessage::controllerEvent (channel, 64, 0), 0);
    host.run (64, pedalUp);

    for (bool more = true; more;)
    {
        juce::MidiBuffer keysUp;
        more = false;
        bool onAnotherChannel = false;
        for (auto& [key, count] : pressed)
        {
            if (count <= 0)
                continue;
            const int channel = onAnotherChannel && ! ownChannels ? key.first % 16 + 1 : key.first;
            onAnotherChannel = ! onAnotherChannel;
            keysUp.addEvent (juce::MidiMessage::noteOff (channel, key.second), 0);
            more = --count > 0 || more;
        }
        host.run (64, keysUp);
    }

    pressed.clear();
    host.run (settleSamples);
}
