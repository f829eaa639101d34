#pragma once

#include "engine/Transport.h"

#include <optional>

// The host's transport from block to block. Some hosts report a position only
// in the blocks where it changed (an LV2 host may send `time:Position` only at
// a start, a relocation or a tempo change, and the framework's LV2 wrapper
// then reports nothing in the blocks between), so a block without a report
// keeps the last tempo and transport state seen, with the song position moved
// on by the blocks that passed at that tempo. Before the first report there is
// no tempo and nothing plays, as with a host that has no play head.
//
// A report without a tempo keeps the last tempo seen; one without a song
// position has none.
class TransportFollower
{
public:
    // The transport for a block of `numSamples`, from the host's report for
    // it (nothing when the host reported none).
    Transport follow (const std::optional<Transport>& report, int numSamples, double sampleRate) noexcept;

    // Forgets everything seen.
    void reset() noexcept;

private:
    Transport held;   // as at the start of the next block
};
