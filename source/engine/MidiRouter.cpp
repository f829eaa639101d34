/*
 * Wraps NoteOutput with the sample position where events land. beginBlock and endBlock bracket
 * each audio block and reset the position to 0, and setPosition moves it between events. The
 * pattern's note is remembered once it is sent, so that endStepNote and releaseAll can end it. Key
 * note-offs search for the channel where the note actually sounds.
 */
#include "engine/MidiRouter.h"

#include "engine/ShortMessage.h"
#include "math/MathHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
// The velocity the instrument gives the step's voice, as a MIDI velocity.
int toMidiVelocity (float velocity) noexcept
{
    // A non-finite velocity goes out at full strength.
    if (! std::isfinite (velocity))
        return 127;

    // Example: 0.5 gives 63.5, which rounds half-even to 64; 0 rounds to 0 and is raised to 1,
    // because a note-on of velocity 0 reads as a note-off in MIDI.
    return std::clamp (MathHelpers::roundHalfEvenToInt (127.0 * static_cast<double> (velocity)), 1, 127);
}
} // namespace

void MidiRouter::beginBlock() noexcept
{
    output.beginBlock();
    position = 0;
}

void MidiRouter::endBlock() noexcept
{
    // Zeroed before the output closes the block, so nothing lands at a stale position.
    position = 0;
    output.endBlock();
}

void MidiRouter::startStepNote (int channel, int note, float velocity) noexcept
{
    // The previous step's note was ended before this one begins.
    if (output.noteOn (channel, note, toMidiVelocity (velocity), position))
    {
        // Remembered only when the output took the note-on; a refused one gets no note-off later.
        stepNote = note;
        stepChannel = channel;
    }
}

void MidiRouter::endStepNote() noexcept
{
    // -1 means nothing is sounding, so a second call sends nothing.
    if (stepNote < 0)
        return;

    output.noteOff (stepChannel, stepNote, 0, position);
    stepNote = -1;
}

bool MidiRouter::keyOn (int channel, int note, int velocity) noexcept { return output.noteOn (channel, note, velocity, position); }
void MidiRouter::keyOff (int channel, int note, int releaseVelocity, int latestChannel) noexcept
{
    // Example: a note-on on channel 3 and its note-off on channel 5; nothing sounds on 5,
    // latestChannel 3 does, so the off goes to 3.
    if (output.isSounding (channel, note))
    {
        output.noteOff (channel, note, releaseVelocity, position);
        return;
    }

    if (output.isSounding (latestChannel, note))
    {
        output.noteOff (latestChannel, note, releaseVelocity, position);
        return;
    }

    // Last resort: stops at the first channel whose noteOff reports that it ended a note.
    for (int other = 1; other <= NoteOutput::numChannels; ++other)
        if (output.noteOff (other, note, releaseVelocity, position))
            return;
}

void MidiRouter::liftPedals() noexcept
{
    // Only channels whose pedal is down downstream get a value of 0.
    for (int channel = 1; channel <= NoteOutput::numChannels; ++channel)
        if (output.isPedalDown (channel))
            output.sustainPedal (channel, 0, position);
}
void MidiRouter::pedal (int channel, int value) noexcept { output.sustainPedal (channel, value, position); }
void MidiRouter::pitchWheel (int channel, int position14Bit) noexcept { output.pitchWheel (channel, position14Bit, position); }

void MidiRouter::releaseAll() noexcept
{
    // The step note goes first, so stepNote returns to -1 and a later endStepNote cannot send a
    // second note-off.
    endStepNote();
    output.releaseAll (position);
}

void MidiRouter::passThrough (const juce::uint8* data, int size) noexcept
{
    const auto message = ShortMessage::read (data, size);

    if (! message.hasStatusByte)
        return;

    using Type = ShortMessage::Type;

    // Notes and the sustain pedal go through NoteOutput's counting paths; other messages of at
    // most three bytes pass as they are, and longer ones are dropped.
    if (message.type == Type::noteOn)
        output.noteOn (message.channel, message.data1, message.data2, position);
    else if (message.type == Type::noteOff)
        output.noteOff (message.channel, message.data1, message.data2, position);
    else if (message.isSustainPedal() && size > 2)
        output.sustainPedal (message.channel, message.data2, position);
    else if (size <= 3)
        output.passThrough (data, size, position);
}
