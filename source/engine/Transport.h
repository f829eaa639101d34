#pragma once

#include <optional>

// What the host's play head says at the start of a block, as a plain record:
// the tempo, if the host gives one, and whether its transport is playing.
struct Transport
{
    std::optional<double> bpm;
    bool playing = false;
};
