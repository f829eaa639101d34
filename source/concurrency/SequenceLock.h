#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>

// Publishes a group of relaxed atomics from one writing thread to readers on
// others without a lock: the counter is odd while the group is being written,
// and a reader keeps its copy only if the counter was even before it and is
// unchanged after it.
//
// The writer advances the counter with a plain load and store, not a
// read-modify-write: that is right only while ONE thread writes a given
// counter at a time (the audio thread, or the message thread while the host
// keeps processBlock from running). Two writers at once could both read the
// same count and leave it even while a group is half written, and readers
// would keep torn copies. Debug builds check the assumption: the counter is
// advanced by a compare-and-swap that fails if another writer moved it, and a
// group is never begun inside another or ended twice.
namespace SequenceLock
{
namespace Detail
{
inline void advance (std::atomic<std::uint64_t>& sequence, bool opening, std::memory_order order) noexcept
{
    auto count = sequence.load (std::memory_order_relaxed);
#ifdef NDEBUG
    sequence.store (count + 1, order);
    (void) opening;
#else
    assert (((count & 1u) == 0) == opening && "a sequence counter's group was begun inside another or ended twice");
    [[maybe_unused]] const bool alone = sequence.compare_exchange_strong (count, count + 1, order, std::memory_order_relaxed);
    assert (alone && "two threads wrote the same sequence counter at once");
#endif
}
} // namespace Detail

inline void beginWrite (std::atomic<std::uint64_t>& sequence) noexcept
{
    Detail::advance (sequence, true, std::memory_order_relaxed);
    // No store of the group may become visible before the odd count.
    std::atomic_thread_fence (std::memory_order_release);
}

inline void endWrite (std::atomic<std::uint64_t>& sequence) noexcept
{
    Detail::advance (sequence, false, std::memory_order_release);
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
