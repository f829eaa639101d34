#include "engine/TransportFollower.h"

#include "sound/Tempo.h"

#include <algorithm>

Transport TransportFollower::follow (const std::optional<Transport>& report, int numSamples, double sampleRate) noexcept
{
    if (report)
    {
        const auto lastBpm = held.bpm;
        held = *report;

        if (! held.bpm)
            held.bpm = lastBpm;
    }

    const Transport block = held;

    // Where the next block begins if the host says nothing about it.
    if (held.quarterNotes && held.playing && sampleRate > 0.0)
    {
        const double bpm = held.bpm ? Tempo::clampBpm (*held.bpm) : Tempo::defaultBpm;
        *held.quarterNotes += static_cast<double> (std::max (0, numSamples)) / sampleRate * bpm / 60.0;
    }

    return block;
}

void TransportFollower::reset() noexcept
{
    held = {};
}
