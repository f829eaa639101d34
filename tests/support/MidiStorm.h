#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <random>

// A block of the busiest MIDI a host can deliver: note storms over all keys and
// channels, pedal, pitch wheel, all-sound-off and all-notes-off, events at the
// last sample and beyond it, and bytes that rely on running status (no status
// byte of their own), which a careless parser would take for a message.
// Ends with a note-on at the last sample so that some voice is always sounding.
inline juce::MidiBuffer makeMidiStorm (std::mt19937& random, int numSamples, int numEvents = 40)
{
    juce::MidiBuffer midi;
    std::uniform_int_distribution<int> position (0, numSamples + 8), key (0, 127), channel (1, 16), seven (0, 127);

    for (int i = 0; i < numEvents; ++i)
    {
        const int at = position (random);
        switch (i % 9)
        {
            case 0: case 1: case 2: midi.addEvent (juce::MidiMessage::noteOn (channel (random), key (random), static_cast<juce::uint8> (1 + seven (random) % 127)), at); break;
            case 3: case 4: midi.addEvent (juce::MidiMessage::noteOff (channel (random), key (random)), at); break;
            case 5: midi.addEvent (juce::MidiMessage::controllerEvent (channel (random), 64, seven (random)), at); break;
            case 6: midi.addEvent (juce::MidiMessage::pitchWheel (channel (random), seven (random) * 128), at); break;
            case 7: midi.addEvent (juce::MidiMessage::controllerEvent (channel (random), i % 18 == 7 ? 123 : 120, 0), at); break;
            default:
            {
                const juce::uint8 runningStatus[] { static_cast<juce::uint8> (key (random)), static_cast<juce::uint8> (seven (random)) };
                midi.addEvent (runningStatus, 2, at);
                break;
            }
        }
    }

    midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), numSamples - 1);
    return midi;
}
