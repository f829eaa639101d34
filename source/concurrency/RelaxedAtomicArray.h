#pragma once

#include <array>
#include <atomic>
#include <cstddef>

// A table the audio thread writes while the editor copies it. Every entry is an
// atomic accessed with relaxed ordering, so that the copy is not a data race and
// costs what plain loads and stores cost; whether a copy is whole is decided by
// the sequence counter its owner publishes it with (SequenceLock.h).
template <typename Value, std::size_t size>
class RelaxedAtomicArray
{
public:
    static_assert (std::atomic<Value>::is_always_lock_free, "the audio thread takes no lock");

    RelaxedAtomicArray() noexcept { fill (Value {}); }

    void store (std::size_t index, Value value) noexcept { entries[index].store (value, std::memory_order_relaxed); }

    Value load (std::size_t index) const noexcept { return entries[index].load (std::memory_order_relaxed); }

    void fill (Value value) noexcept
    {
        for (auto& entry : entries)
            entry.store (value, std::memory_order_relaxed);
    }

    void copyTo (std::array<Value, size>& destination) const noexcept
    {
        for (std::size_t i = 0; i < size; ++i)
            destination[i] = load (i);
    }

private:
    std::array<std::atomic<Value>, size> entries;
};
