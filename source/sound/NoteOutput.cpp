/*
 * Collects one block's MIDI events in a fixed array and keeps a per-channel, per-key count of
 * note-ons not yet turned off, plus a per-channel pedal flag. Each sender first reopens the array
 * if the previous block has ended. It then checks hasRoomFor, which counts every sounding note and
 * every pressed pedal as already spent, so the note-offs and pedal lifts that releaseAll may need
 * never run short. For that reason noteOff and a pedal lift skip the check. copyTo hands the
 * collected events to the host's buffer.
 */
#include "sound/NoteOutput.h"

#include <algorithm>
#include <limits>

namespace
{
constexpr std::uint8_t noteOffStatus = 0x80;
constexpr std::uint8_t noteOnStatus = 0x90;
constexpr std::uint8_t controllerStatus = 0xb0;
constexpr std::uint8_t pitchWheelStatus = 0xe0;
constexpr int sustainPedalController = 64;

int clampChannel (int channel) noexcept { return std::clamp (channel, 1, NoteOutput::numChannels); }
int clamp7Bit (int value) noexcept { return std::clamp (value, 0, 127); }
} // namespace

// Both values are clamped first, so out-of-range input shares the nearest slot: channel 2, key 60
// gives 1 * 128 + 60 = 188.
int NoteOutput::slot (int channel, int key) noexcept
{
    return (clampChannel (channel) - 1) * numKeys + clamp7Bit (key);
}

void NoteOutput::beginBlock() noexcept
{
    openIfFinished();
}

void NoteOutput::endBlock() noexcept
{
    blockFinished = true;
}

// The count is cleared lazily, on the first event or beginBlock after endBlock, so events sent
// between blocks survive into the next block.
void NoteOutput::openIfFinished() noexcept
{
    if (blockFinished)
    {
        numEvents = 0;
        blockFinished = false;
    }
}

bool NoteOutput::hasRoomFor (int count) const noexcept
{
    // With 200 events, 10 sounding notes and 2 pedals down, hasRoomFor (2) checks 214 <= 224 and
    // passes, while hasRoomFor (13) reaches 225 and fails.
    return numEvents + count + soundingNotes + pedalsDown <= capacity;
}

void NoteOutput::append (int samplePosition, std::uint8_t status, int data1, int data2) noexcept
{
    auto& event = events[static_cast<size_t> (numEvents++)];
    event.samplePosition = std::max (0, samplePosition);
    event.bytes = { status, static_cast<std::uint8_t> (data1), static_cast<std::uint8_t> (data2) };
    event.size = 3;
}

bool NoteOutput::noteOn (int channel, int key, int velocity, int samplePosition) noexcept
{
    openIfFinished();
    // The per-key count is 16 bits wide, so once it reaches 65535 further note-ons are refused
    // rather than letting the count wrap.
    auto& count = sounding[static_cast<size_t> (slot (channel, key))];

    // The note-on and, held in reserve, its note-off.
    if (! hasRoomFor (2) || count == std::numeric_limits<std::uint16_t>::max())
        return false;

    // A note-on of velocity 0 would be read as a note-off.
    append (samplePosition, static_cast<std::uint8_t> (noteOnStatus | (clampChannel (channel) - 1)),
            clamp7Bit (key), std::clamp (velocity, 1, 127));
    ++count;
    ++soundingNotes;
    return true;
}

bool NoteOutput::noteOff (int channel, int key, int velocity, int samplePosition) noexcept
{
    openIfFinished();
    auto& count = sounding[static_cast<size_t> (slot (channel, key))];

    if (count == 0)
        return false;

    // Always fits: the room was reserved when the note went on.
    append (samplePosition, static_cast<std::uint8_t> (noteOffStatus | (clampChannel (channel) - 1)),
            clamp7Bit (key), clamp7Bit (velocity));
    --count;
    --soundingNotes;
    return true;
}

bool NoteOutput::sustainPedal (int channel, int value, int samplePosition) noexcept
{
    openIfFinished();
    const auto index = static_cast<size_t> (clampChannel (channel) - 1);
    const bool down = clamp7Bit (value) >= 64;
    // Only a change of state reserves or frees room. A repeated down value is still appended and
    // needs one free slot.
    const bool pressing = down && ! pedalDown[index];
    const bool lifting = ! down && pedalDown[index];

    // Lifting always fits: its room was reserved when the pedal went down.
    if (! lifting && ! hasRoomFor (pressing ? 2 : 1))
        return false;

    append (samplePosition, static_cast<std::uint8_t> (controllerStatus | index), sustainPedalController, clamp7Bit (value));

    if (down != pedalDown[index])
    {
        pedalDown[index] = down;
        // Keeps pedalsDown equal to the number of channels whose flag is set.
        pedalsDown += down ? 1 : -1;
    }
    return true;
}

bool NoteOutput::pitchWheel (int channel, int value14Bit, int samplePosition) noexcept
{
    openIfFinished();
    if (! hasRoomFor (1))
        return false;

    const int value = std::clamp (value14Bit, 0, 16383);
    // The low seven bits go first, then the high ones: the centre value 8192 becomes 0 and 64.
    append (samplePosition, static_cast<std::uint8_t> (pitchWheelStatus | (clampChannel (channel) - 1)), value & 0x7f, value >> 7);
    return true;
}

bool NoteOutput::passThrough (const std::uint8_t* data, int size, int samplePosition) noexcept
{
    openIfFinished();
    if (data == nullptr || size < 1 || size > 3 || ! hasRoomFor (1))
        return false;

    auto& event = events[static_cast<size_t> (numEvents++)];
    event.samplePosition = std::max (0, samplePosition);
    event.bytes = {};
    std::copy (data, data + size, event.bytes.begin());
    event.size = size;
    return true;
}

void NoteOutput::releaseAll (int samplePosition) noexcept
{
    openIfFinished();

    if (soundingNotes > 0)
    {
        // The guard skips the 2048-slot scan when nothing sounds. The inner loop sends one
        // note-off for each stacked note-on.
        for (int channel = 1; channel <= numChannels; ++channel)
            for (int key = 0; key < numKeys; ++key)
                while (noteOff (channel, key, 0, samplePosition)) {}
    }

    // Each lift decrements pedalsDown, so the loop stops as soon as the last pressed pedal is up.
    for (int channel = 1; channel <= numChannels && pedalsDown > 0; ++channel)
        if (isPedalDown (channel))
            sustainPedal (channel, 0, samplePosition);
}

bool NoteOutput::isSounding (int channel, int key) const noexcept
{
    return sounding[static_cast<size_t> (slot (channel, key))] > 0;
}

bool NoteOutput::isPedalDown (int channel) const noexcept
{
    return pedalDown[static_cast<size_t> (clampChannel (channel) - 1)];
}

void NoteOutput::copyTo (juce::MidiBuffer& buffer) const
{
    buffer.clear();
    for (const auto& event : *this)
        buffer.addEvent (event.bytes.data(), event.size, event.samplePosition);
}
