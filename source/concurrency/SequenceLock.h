#pragma once

#include <atomic>
#include <cstdint>

// Publishes a group of relaxed atomics from one writing thread to readers on
// others without a lock: the counter is odd while the group is being written,
// and a reader keeps its copy only if the counter was even before it and is
// unchanged after it. Only one thread writes a group at a time (the audio
// thread, or the message thread while the host keeps processBlock from
// running), so the writer needs no read-modify-write.
namespace SequenceLock
{
inline void beginWrite (std::atomic<std::uint64_t>& sequence) noexcept
{
    sequence.store (sequence.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // No store of the group may become visible before the odd count.
    std::atomic_thread_fence (std::memory_order_release);
}

inline void endWrite (std::atomic<std::uint64_t>& sequence) noexcept
{
    sequence.store (sequence.load (std::memory_order_relaxed) + 1, std::memory_order_release);
}

// The even count a copy starts from; waits out a group being written.
inline std::uint64_t beginRead (const std::atomic<std::uint64_t>& sequence) noexcept
{
    for (;;)
        if (const auto count = sequence.load (std::memory_order_acquire); (count & 1u) == 0)
            return count;
}

// The even count a copy may start from, or false when a group is being
// written: for readers that must never wait, however long a writer stalls.
inline bool tryBeginRead (const std::atomic<std::uint64_t>& sequence, std::uint64_t& countBefore) noexcept
{
    countBefore = sequence.load (std::memory_order_acquire);
    return (countBefore & 1u) == 0;
}

// Whether the copy taken since beginRead saw no group being written.
inline bool endRead (const std::atomic<std::uint64_t>& sequence, std::uint64_t countBefore) noexcept
{
    // The copy's loads may not move past the second look at the count.
    std::atomic_thread_fence (std::memory_order_acquire);
    return sequence.load (std::memory_order_relaxed) == countBefore;
}
} // namespace SequenceLock
