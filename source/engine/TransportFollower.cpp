#include "engine/TransportFollower.h"

#include "sound/Tempo.h"

#include <algorithm>
#include <cmath>

Transport TransportFollower::follow (const std::optional<PlayHeadReport>& report, int numSamples, double sampleRate) noexcept
{
    if (report)
    {
        const auto lastBpm = held.bpm;
        held = report->transport;

        if (! held.bpm)
            held.bpm = lastBpm;

        if (! held.quarterNotes && held.bpm)
            held.quarterNotes = positionFromTimeline (*report, Tempo::clampBpm (*held.bpm), sampleRate);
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

std::optional<double> TransportFollower::positionFromTimeline (const PlayHeadReport& report, double bpm, double sampleRate) noexcept
{
    if (! report.samplePosition || ! report.barsBefore || ! report.quarterNotesPerBar || ! (sampleRate > 0.0))
        return std::nullopt;

    const double barLength = *report.quarterNotesPerBar;
    if (! (barLength > 0.0) || ! std::isfinite (barLength))
        return std::nullopt;

    const double position = static_cast<double> (*report.samplePosition) / sampleRate * bpm / 60.0;
    const double barStart = static_cast<double> (*report.barsBefore) * barLength;

    // A host counts its bars in whole ticks; a tick of 1/1920 of a quarter
    // note either side of the bar lets a position on a bar line through.
    constexpr double tick = 1.0 / 1920.0;
    if (position < barStart - tick || position > barStart + barLength + tick)
        return std::nullopt;

    return position;
}

void TransportFollower::reset() noexcept
{
    held = {};
}
