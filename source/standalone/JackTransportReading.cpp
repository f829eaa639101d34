#include "JackTransportReading.h"

#include <cmath>

namespace
{
bool isPositiveAndFinite (double value) noexcept
{
    return std::isfinite (value) && value > 0.0;
}

// A time signature's numerator or denominator is a whole count; a master
// that gives 7.5 beats per bar still has a tempo, but no signature a play
// head could name.
bool isCount (double value) noexcept
{
    const bool hasFraction = value > std::floor (value);
    return value >= 1.0 && value <= 1024.0 && ! hasFraction;
}

double tickWithinBeat (const jack_position_t& position) noexcept
{
   #ifdef JACK_TICK_DOUBLE
    if ((position.valid & JackTickDouble) != 0 && std::isfinite (position.tick_double))
        return position.tick_double;
   #endif

    return static_cast<double> (position.tick);
}

// A master may fill in bar, beat and tick for a moment up to bbt_offset
// frames before the cycle begins; the play head speaks of the cycle's first
// frame.
double beatsSinceBbtMoment (const jack_position_t& position, double beatsPerMinute) noexcept
{
    if ((position.valid & JackBBTFrameOffset) == 0 || position.frame_rate == 0)
        return 0.0;

    return static_cast<double> (position.bbt_offset) * beatsPerMinute / (60.0 * static_cast<double> (position.frame_rate));
}
} // namespace

JackTransportReading readJackTransport (jack_transport_state_t state, const jack_position_t& position) noexcept
{
    JackTransportReading reading;
    reading.frame = static_cast<std::int64_t> (position.frame);
    reading.frameRate = static_cast<double> (position.frame_rate);

    if ((position.valid & JackPositionBBT) == 0)
        return reading;

    const double beatsPerMinute = position.beats_per_minute;
    const double beatType = position.beat_type;

    if (! isPositiveAndFinite (beatsPerMinute) || ! isPositiveAndFinite (beatType))
        return reading;

    const double quarterNotesPerBeat = 4.0 / beatType;
    reading.hasTimebase = true;
    reading.rolling = state == JackTransportRolling;
    reading.quarterNotesPerMinute = beatsPerMinute * quarterNotesPerBeat;

    const double beatsPerBar = position.beats_per_bar;
    const double ticksPerBeat = position.ticks_per_beat;

    if (position.bar >= 1 && position.beat >= 1 && isPositiveAndFinite (beatsPerBar) && isPositiveAndFinite (ticksPerBeat))
    {
        const double beatsBeforeBar = static_cast<double> (position.bar - 1) * beatsPerBar;
        const double beats = beatsBeforeBar + static_cast<double> (position.beat - 1)
                           + tickWithinBeat (position) / ticksPerBeat
                           + beatsSinceBbtMoment (position, beatsPerMinute);

        reading.hasPosition = true;
        reading.ppqPositionOfBarStart = beatsBeforeBar * quarterNotesPerBeat;
        reading.ppqPosition = beats * quarterNotesPerBeat;
        reading.barsBefore = position.bar - 1;
    }

    if (isCount (beatsPerBar) && isCount (beatType))
    {
        reading.hasTimeSignature = true;
        reading.numerator = static_cast<int> (beatsPerBar);
        reading.denominator = static_cast<int> (beatType);
    }

    return reading;
}
