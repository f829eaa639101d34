/*
 * Keeps two tempo sources for the processor's play head: the own tempo, stored atomically from the
 * message thread, and the JACK transport reading copied at the start of each cycle. getPosition
 * reports the JACK reading only between cycleStarts and cycleEnds, and only when that reading has
 * a timebase. Otherwise it reports the own tempo and not playing. jackTempoShown mirrors the
 * master's tempo for the window, with 0 meaning none, and deviceStopped clears it together with
 * the cycle flag.
 */
#include "StandaloneClock.h"

void StandaloneClock::setOwnTempo (double bpm) noexcept
{
    ownTempo.store (Tempo::clampBpm (bpm), std::memory_order_relaxed);
}

double StandaloneClock::getOwnTempo() const noexcept
{
    return ownTempo.load (std::memory_order_relaxed);
}

std::optional<double> StandaloneClock::getJackTempo() const noexcept
{
    const double tempo = jackTempoShown.load (std::memory_order_relaxed);
    // Because 0 stands for "none", a stored tempo of 0 or below reads as no master.
    return tempo > 0.0 ? std::optional<double> (tempo) : std::nullopt;
}

juce::Optional<juce::AudioPlayHead::PositionInfo> StandaloneClock::getPosition() const
{
    PositionInfo info;

    if (! inJackCycle.load (std::memory_order_relaxed) || ! cycle.hasTimebase)
    {
        // A song that is not there neither plays nor has a position: the
        // instrument runs on its held keys, at the own tempo.
        info.setBpm (getOwnTempo());
        info.setIsPlaying (false);
        return info;
    }

    info.setBpm (cycle.quarterNotesPerMinute);
    info.setIsPlaying (cycle.rolling);
    info.setTimeInSamples (cycle.frame);

    // A zero frame rate would divide by zero, so seconds are left unset in that case.
    if (cycle.frameRate > 0.0)
        info.setTimeInSeconds (static_cast<double> (cycle.frame) / cycle.frameRate);

    if (cycle.hasPosition)
    {
        info.setPpqPosition (cycle.ppqPosition);
        info.setPpqPositionOfLastBarStart (cycle.ppqPositionOfBarStart);
        info.setBarCount (cycle.barsBefore);
    }

    if (cycle.hasTimeSignature)
        info.setTimeSignature (TimeSignature { cycle.numerator, cycle.denominator });

    return info;
}

void StandaloneClock::cycleStarts (const JackTransportReading& reading) noexcept
{
    cycle = reading;
    inJackCycle.store (true, std::memory_order_relaxed);
    jackTempoShown.store (reading.hasTimebase ? reading.quarterNotesPerMinute : 0.0, std::memory_order_relaxed);
}

void StandaloneClock::cycleEnds() noexcept
{
    inJackCycle.store (false, std::memory_order_relaxed);
}

void StandaloneClock::deviceStopped() noexcept
{
    inJackCycle.store (false, std::memory_order_relaxed);
    jackTempoShown.store (0.0, std::memory_order_relaxed);
}
