#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// Hands a value from one writing thread to one reading thread that must never
// wait (the audio thread): three slots, one the writer fills, one the reader
// holds, and one in between. Publishing swaps the filled slot into the middle;
// the reader swaps a fresh middle slot for the one it held. Neither side ever
// touches a slot the other holds, and the swaps' acquire and release make the
// slot's plain contents visible, so a value of any copyable type crosses
// whole, without a lock or an allocation.
//
// One writer at a time (callers on several threads serialise themselves), one
// reader.
template <typename Value>
class TripleBuffer
{
public:
    TripleBuffer() = default;
    explicit TripleBuffer (const Value& initial) : slots { initial, initial, initial } {}

    // Writer: the value to hand over next.
    void publish (const Value& value)
    {
        slots[writerSlot] = value;
        const auto previous = middle.exchange (writerSlot | freshFlag, std::memory_order_acq_rel);
        writerSlot = previous & slotMask;
    }

    // Reader: takes the value published since the last take, if any; false
    // (and `current` unchanged) when nothing new was published.
    bool takeFresh() noexcept
    {
        if ((middle.load (std::memory_order_relaxed) & freshFlag) == 0)
            return false;

        const auto previous = middle.exchange (readerSlot, std::memory_order_acq_rel);
        readerSlot = previous & slotMask;
        return true;
    }

    // Reader: the value last taken (the initial one before any).
    const Value& current() const noexcept { return slots[readerSlot]; }

private:
    static constexpr std::uint32_t slotMask = 3u;
    static constexpr std::uint32_t freshFlag = 4u;

    std::array<Value, 3> slots {};
    std::atomic<std::uint32_t> middle { 1u };
    std::uint32_t writerSlot = 0;  // the writer's own
    std::uint32_t readerSlot = 2;  // the reader's own
};
