#pragma once

#include <cstdint>

// A channel message of up to three bytes as the engine reads it: the one
// place where status bytes and data bytes are taken apart.
struct ShortMessage
{
    enum class Type
    {
        noteOn,         // a velocity above 0
        noteOff,        // 0x80, or a note-on of velocity 0
        controlChange,
        pitchWheel,     // both data bytes present
        other           // anything else, or too short to act on
    };

    static constexpr int sustainPedalController = 64;
    static constexpr int allSoundOffController = 120;
    static constexpr int allNotesOffController = 123;

    Type type = Type::other;
    int channel = 1;   // 1 ... 16
    int data1 = 0;     // 7 bits; 0 when missing
    int data2 = 0;     // 7 bits; 0 when missing, so also a note-off's release velocity
    int size = 0;
    bool hasStatusByte = false;

    static ShortMessage read (const std::uint8_t* data, int size) noexcept
    {
        ShortMessage message;

        if (data == nullptr || size < 1)
            return message;

        message.size = size;
        message.hasStatusByte = (data[0] & 0x80) != 0;
        message.channel = (data[0] & 0x0f) + 1;
        message.data1 = size > 1 ? (data[1] & 0x7f) : 0;
        message.data2 = size > 2 ? (data[2] & 0x7f) : 0;

        if (size < 2)
            return message;

        switch (data[0] & 0xf0)
        {
            case 0x90: message.type = size > 2 && message.data2 > 0 ? Type::noteOn : Type::noteOff; break;
            case 0x80: message.type = Type::noteOff; break;
            case 0xb0: message.type = Type::controlChange; break;
            case 0xe0: message.type = size > 2 ? Type::pitchWheel : Type::other; break;
            default:   break;
        }

        return message;
    }

    bool isSustainPedal() const noexcept { return type == Type::controlChange && data1 == sustainPedalController; }
    bool isAllNotesOff() const noexcept
    {
        return type == Type::controlChange && (data1 == allSoundOffController || data1 == allNotesOffController);
    }

    int wheelPosition() const noexcept { return data1 | (data2 << 7); }
};
