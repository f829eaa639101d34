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

// Every pedal lifted and every key let go as often as it was pressed, with
// nothing else that ends notes wholesale: whatever sounds afterwards hangs.
// Works with any host that runs a block as run (numSamples, midi); the
// final silent stretch lets the last gate close.
template <typename Host>
void releaseEveryKey (Host& host, PressCounts& pressed, int settleSamples)
{
    juce::MidiBuffer pedalsUp;
    for (int channel = 1; channel <= 16; ++channel)
        pedalsUp.addEvent (juce::MidiMessage::controllerEvent (channel, 64, 0), 0);
    host.run (64, pedalsUp);

    for (bool more = true; more;)
    {
        juce::MidiBuffer keysUp;
        more = false;
        for (auto& [key, count] : pressed)
        {
            if (count <= 0)
                continue;
            keysUp.addEvent (juce::MidiMessage::noteOff (key.first, key.second), 0);
            more = --count > 0 || more;
        }
        host.run (64, keysUp);
    }

    pressed.clear();
    host.run (settleSamples);
}
