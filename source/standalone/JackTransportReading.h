#pragma once

#include <jack/types.h>

#include <cstdint>

// The JACK transport at the first frame of a cycle, in a play head's terms.
// A play head counts in quarter notes, JACK in beats of the time signature's
// note value: the beat is what the beat and tick fields count, beat_type its
// note value (8: an eighth note), and beats_per_minute counts those beats. So
// a quarter note lasts 4 / beat_type beats, the tempo in quarter notes per
// minute is beats_per_minute * 4 / beat_type, and 6/8 at 180 beats per minute
// plays 90 quarter notes per minute. For every x/4 signature this is the
// master's own number; a master that counted quarter notes per minute in
// x/8 would be followed at half its speed, but then its tempo would not be
// the pace of its own beats.
//
// The song position assumes one time signature from bar 1 on: bar_start_tick,
// which could tell otherwise, is left at zero or filled in differently by
// different masters.
//
// Plain data, no framework: JACK's process thread fills it in every cycle.
struct JackTransportReading
{
    // A timebase master gave bar, beat and tick this cycle, with a usable
    // tempo. Without one, nothing else in the record holds.
    bool hasTimebase = false;
    bool rolling = false;
    double quarterNotesPerMinute = 0.0;

    // Only when the master's position itself is usable (bar and beat from 1,
    // a positive tick resolution and beats per bar).
    bool hasPosition = false;
    double ppqPosition = 0.0;
    double ppqPositionOfBarStart = 0.0;
    std::int64_t barsBefore = 0;

    // Only when both are whole numbers from 1 on.
    bool hasTimeSignature = false;
    int numerator = 4, denominator = 4;

    // The transport's frame, which JACK always gives, and the rate it counts at.
    std::int64_t frame = 0;
    double frameRate = 0.0;
};

// What a cycle's jack_transport_query says, read into the record above.
JackTransportReading readJackTransport (jack_transport_state_t state, const jack_position_t& position) noexcept;
