#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "sound/NoteOutput.h"

// The MIDI the instrument sends: the pattern's notes on the channel of the key
// that supplies the root, and the held keys themselves while the math engine
// is off; bypassed, the MIDI plug-in's input passes through. Every path that
// ends a note in the instrument ends it here too, so each note-on sent is
// matched by a note-off (NoteOutput keeps the count). Events are placed at the
// sample the engine is on.
class MidiRouter
{
public:
    void beginBlock() noexcept;
    void endBlock() noexcept;
    void setPosition (int sample) noexcept { position = sample; }

    // The pattern's note: one at a time.
    void startStepNote (int channel, int note, float velocity) noexcept;
    void endStepNote() noexcept;

    // The keys' own messages while the math engine is off.
    bool keyOn (int channel, int note, int velocity) noexcept;  // false when there was no room
    // Ends the key's note downstream: on `channel` if it sounds there, else
    // on the channel of the key's latest note-on, else on any channel where
    // it sounds. The instrument knows a key, not a key per channel, so a
    // note-off from another channel must still end what the key started.
    void keyOff (int channel, int note, int releaseVelocity, int latestChannel) noexcept;
    void pedal (int channel, int value) noexcept;
    // Lifts the pedal on every channel where it is down downstream.
    void liftPedals() noexcept;
    void pitchWheel (int channel, int position14Bit) noexcept;

    // Ends everything this output holds on.
    void releaseAll() noexcept;

    // Bypassed: the message goes out as it came, the notes counted.
    void passThrough (const juce::uint8* data, int size) noexcept;

    const NoteOutput& getOutput() const noexcept { return output; }
    void copyTo (juce::MidiBuffer& buffer) const { output.copyTo (buffer); }

private:
    NoteOutput output;
    int position = 0;
    int stepNote = -1;      // the pattern's note sent and not yet ended, or -1
    int stepChannel = 1;
};
