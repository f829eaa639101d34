#pragma once

#include "engine/Transport.h"

#include <cstdint>
#include <optional>

// What a host's play head says about a block, as the follower reads it: the
// transport, and the host's timeline in samples and bars, from which a song
// position the host does not give can be worked out.
struct PlayHeadReport
{
    Transport transport;
    std::optional<std::int64_t> samplePosition;   // of the block's first sample
    std::optional<std::int64_t> barsBefore;       // whole bars before the one the block starts in
    std::optional<double> quarterNotesPerBar;     // from the time signature
};

// The host's transport from block to block. Some hosts report a position only
// in the blocks where it changed (an LV2 host may send `time:Position` only at
// a start, a relocation or a tempo change, and the framework's LV2 wrapper
// then reports nothing in the blocks between), so a block without a report
// keeps the last tempo and transport state seen, with the song position moved
// on by the blocks that passed at that tempo. Before the first report there is
// no tempo and nothing plays, as with a host that has no play head.
//
// A report without a tempo keeps the last tempo seen. One without a song
// position gets the position its sample position gives at its tempo, if that
// lies in the bar the host names: the framework's LV2 wrapper reads the song
// position only from `time:beat`, which Ardour 7 does not send, while it does
// pass on the frame, the bar and the time signature. A song whose tempo
// changed before the block gives a position outside the named bar, and then
// there is none rather than a wrong one.
class TransportFollower
{
public:
    // The transport for a block of `numSamples`, from the host's report for
    // it (nothing when the host reported none).
    Transport follow (const std::optional<PlayHeadReport>& report, int numSamples, double sampleRate) noexcept;

    // Forgets everything seen.
    void reset() noexcept;

private:
    static std::optional<double> positionFromTimeline (const PlayHeadReport&, double bpm, double sampleRate) noexcept;

    Transport held;   // as at the start of the next block
};
