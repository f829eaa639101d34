#include "engine/TransportFollower.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// A host that reports its position only when it changes (as an LV2 host may)
// must not lose its tempo, transport state and song position in the blocks
// between reports.

namespace
{
struct Block
{
    std::optional<PlayHeadReport> report;
    int length;
    std::optional<double> bpm;          // what the block must get
    bool playing;
    std::optional<double> quarterNotes;
};

PlayHeadReport report (std::optional<double> bpm, bool playing, std::optional<double> quarterNotes)
{
    return { { bpm, playing, quarterNotes }, std::nullopt, std::nullopt, std::nullopt };
}

// A report with the host's timeline in samples and bars but no song position.
PlayHeadReport timeline (double bpm, std::int64_t sample, std::int64_t barsBefore, double quarterNotesPerBar)
{
    return { { bpm, true, std::nullopt }, sample, barsBefore, quarterNotesPerBar };
}
} // namespace

TEST (TransportFollower, HoldsTheLastReportAndMovesThePositionOn)
{
    // 48 kHz: 24 000 samples are a quarter note at 120 bpm, 32 000 at 90.
    const std::vector<Block> blocks {
        { std::nullopt, 512, std::nullopt, false, std::nullopt },                      // nothing reported yet
        { report (90.0, true, 2.0), 16000, 90.0, true, 2.0 },
        { std::nullopt, 16000, 90.0, true, 2.5 },                                      // held, half a quarter note later
        { std::nullopt, 32000, 90.0, true, 3.0 },
        { report (140.0, true, 7.0), 480, 140.0, true, 7.0 },                          // a relocation and a new tempo
        { std::nullopt, 100, 140.0, true, 7.0 + 480.0 / 48000.0 * 140.0 / 60.0 },
        { report (std::nullopt, true, 1.0), 512, 140.0, true, 1.0 },                   // no tempo: the last one stays
        { report (100.0, false, 5.0), 24000, 100.0, false, 5.0 },                      // stopped: the position stays
        { std::nullopt, 24000, 100.0, false, 5.0 },
        { report (100.0, true, std::nullopt), 512, 100.0, true, std::nullopt },        // no song position
        { std::nullopt, 512, 100.0, true, std::nullopt },
        // No song position, but the timeline: 96 000 samples at 120 bpm are 4
        // quarter notes, the start of bar 2 in 4/4 and the middle of bar 2 in 2/4.
        { timeline (120.0, 96000, 1, 4.0), 512, 120.0, true, 4.0 },
        { std::nullopt, 512, 120.0, true, 4.0 + 512.0 / 48000.0 * 2.0 },
        { timeline (120.0, 96000 + 12000, 2, 2.0), 512, 120.0, true, 4.5 },
        { timeline (120.0, 96000 - 1, 1, 4.0), 512, 120.0, true, 4.0 - 1.0 / 24000.0 },  // within a tick of the bar line
        // A timeline the tempo does not explain (the song's tempo changed
        // earlier): no position rather than a wrong one.
        { timeline (120.0, 96000, 3, 4.0), 512, 120.0, true, std::nullopt },
        { timeline (90.0, 96000, 1, 4.0), 512, 90.0, true, std::nullopt },
        { PlayHeadReport { { 120.0, true, 9.25 }, 96000, 1, 4.0 }, 512, 120.0, true, 9.25 },  // the host's own position wins
    };

    TransportFollower follower;
    int index = 0;

    for (const auto& block : blocks)
    {
        SCOPED_TRACE ("block " + std::to_string (index++));
        const auto transport = follower.follow (block.report, block.length, 48000.0);
        EXPECT_EQ (transport.bpm, block.bpm);
        EXPECT_EQ (transport.playing, block.playing);
        ASSERT_EQ (transport.quarterNotes.has_value(), block.quarterNotes.has_value());
        if (block.quarterNotes)
        {
            EXPECT_NEAR (*transport.quarterNotes, *block.quarterNotes, 1.0e-12);
        }
    }

    follower.reset();
    const auto forgotten = follower.follow (std::nullopt, 512, 48000.0);
    EXPECT_FALSE (forgotten.bpm.has_value());
    EXPECT_FALSE (forgotten.playing);
}
