#pragma once

#include <optional>

// What the host's play head says at the start of a block, as a plain record:
// the tempo, if the host gives one, whether its transport is playing, and the
// song position at the block's first sample in quarter notes from the song's
// start (negative in a pre-roll), if the host gives one.
struct Transport
{
    std::optional<double> bpm;
    bool playing = false;
    std::optional<double> quarterNotes;
};
