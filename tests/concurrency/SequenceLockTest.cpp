// The sequence counter the displays read the audio thread's groups through.
// This executable is built with assertions on (tests/CMakeLists.txt), so the
// single-writer checks of debug builds run here.

#include "concurrency/SequenceLock.h"

#include <gtest/gtest.h>

#include <array>
#include <thread>

#ifdef NDEBUG
#error "the sequence counter's tests need assertions"
#endif

namespace
{
// A group of values that are only ever written all equal.
struct Group
{
    std::atomic<std::uint64_t> sequence { 0 };
    std::array<std::atomic<std::uint64_t>, 16> values {};

    void write (std::uint64_t value) noexcept
    {
        SequenceLock::beginWrite (sequence);
        for (auto& v : values)
            v.store (value, std::memory_order_relaxed);
        SequenceLock::endWrite (sequence);
    }

    // A copy that is whole, or nothing when a group was being written.
    bool tryCopy (std::array<std::uint64_t, 16>& copy) const noexcept
    {
        std::uint64_t before = 0;
        if (! SequenceLock::tryBeginRead (sequence, before))
            return false;
        for (std::size_t i = 0; i < copy.size(); ++i)
            copy[i] = values[i].load (std::memory_order_relaxed);
        return SequenceLock::endRead (sequence, before);
    }
};
} // namespace

TEST (SequenceLock, AReaderNeverKeepsATornCopy)
{
    Group group;
    std::atomic<bool> done { false };
    std::thread writer ([&]
    {
        for (std::uint64_t value = 1; value <= 200000; ++value)
            group.write (value);
        done = true;
    });

    std::uint64_t copies = 0, torn = 0;
    std::array<std::uint64_t, 16> copy {};
    const auto copyOnce = [&]
    {
        if (! group.tryCopy (copy))
            return;
        ++copies;
        for (const auto v : copy)
            torn += v != copy[0] ? 1u : 0u;
    };

    while (! done)
        copyOnce();
    writer.join();
    copyOnce();  // with no writer left, a copy always succeeds

    EXPECT_EQ (torn, 0u);
    EXPECT_GT (copies, 0u);
    EXPECT_EQ (group.sequence.load() % 2, 0u);
}

TEST (SequenceLockDeathTest, DebugBuildsCatchASecondWriter)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // A group begun inside another is what a second writer arriving
    // mid-group looks like to the counter.
    EXPECT_DEATH ({
        std::atomic<std::uint64_t> sequence { 0 };
        SequenceLock::beginWrite (sequence);
        SequenceLock::beginWrite (sequence);
    }, "begun inside another");

    EXPECT_DEATH ({
        std::atomic<std::uint64_t> sequence { 0 };
        SequenceLock::beginWrite (sequence);
        SequenceLock::endWrite (sequence);
        SequenceLock::endWrite (sequence);
    }, "ended twice");
}
