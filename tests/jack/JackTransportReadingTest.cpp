// The JACK transport read into a play head's terms: quarter notes from JACK's
// beats of the time signature's note value, and no timebase claimed where a
// master gave none or gave no usable tempo.

#include "standalone/JackTransportReading.h"

#include <gtest/gtest.h>

namespace
{
jack_position_t barBeatTick (int32_t bar, int32_t beat, int32_t tick, float beatsPerBar, float beatType, double bpm)
{
    jack_position_t position {};
    position.frame_rate = 48000;
    position.frame = 123456;
    position.valid = JackPositionBBT;
    position.bar = bar;
    position.beat = beat;
    position.tick = tick;
    position.beats_per_bar = beatsPerBar;
    position.beat_type = beatType;
    position.ticks_per_beat = 1920.0;
    position.beats_per_minute = bpm;
    return position;
}
} // namespace

TEST (JackTransportReading, FourFourIsCountedInQuarterNotesFromBarOne)
{
    const auto reading = readJackTransport (JackTransportRolling, barBeatTick (3, 2, 960, 4.0f, 4.0f, 90.0));

    ASSERT_TRUE (reading.hasTimebase);
    EXPECT_TRUE (reading.rolling);
    EXPECT_DOUBLE_EQ (reading.quarterNotesPerMinute, 90.0);
    ASSERT_TRUE (reading.hasPosition);
    // Two whole bars, one beat and half a beat: 9.5 quarter notes.
    EXPECT_DOUBLE_EQ (reading.ppqPosition, 9.5);
    EXPECT_DOUBLE_EQ (reading.ppqPositionOfBarStart, 8.0);
    EXPECT_EQ (reading.barsBefore, 2);
    ASSERT_TRUE (reading.hasTimeSignature);
    EXPECT_EQ (reading.numerator, 4);
    EXPECT_EQ (reading.denominator, 4);
    EXPECT_EQ (reading.frame, 123456);
    EXPECT_DOUBLE_EQ (reading.frameRate, 48000.0);
}

TEST (JackTransportReading, EighthNoteBeatsAreHalfQuarterNotes)
{
    // 6/8 at 180 eighth notes per minute, the fourth eighth of bar 2, a
    // quarter of the way through it.
    const auto reading = readJackTransport (JackTransportStopped, barBeatTick (2, 4, 480, 6.0f, 8.0f, 180.0));

    ASSERT_TRUE (reading.hasTimebase);
    EXPECT_FALSE (reading.rolling);
    EXPECT_DOUBLE_EQ (reading.quarterNotesPerMinute, 90.0);
    ASSERT_TRUE (reading.hasPosition);
    EXPECT_DOUBLE_EQ (reading.ppqPositionOfBarStart, 3.0);
    EXPECT_DOUBLE_EQ (reading.ppqPosition, (6.0 + 3.0 + 0.25) / 2.0);
    EXPECT_EQ (reading.numerator, 6);
    EXPECT_EQ (reading.denominator, 8);
}

TEST (JackTransportReading, BarBeatTickOfAnEarlierFrameAreCarriedToTheCycle)
{
    // Half-note beats (2/2) at 60 a minute, named for 4800 frames (a tenth
    // of a second, a tenth of a beat) before the cycle, with the tick in
    // double resolution.
    auto position = barBeatTick (1, 2, 0, 2.0f, 2.0f, 60.0);
    position.valid = static_cast<jack_position_bits_t> (JackPositionBBT | JackBBTFrameOffset | JackTickDouble);
    position.bbt_offset = 4800;
    position.tick_double = 96.0;   // 0.05 beat; the integer tick says 0

    const auto reading = readJackTransport (JackTransportRolling, position);

    ASSERT_TRUE (reading.hasPosition);
    EXPECT_DOUBLE_EQ (reading.quarterNotesPerMinute, 120.0);
    EXPECT_NEAR (reading.ppqPosition, (1.0 + 0.05 + 0.1) * 2.0, 1e-12);
}

TEST (JackTransportReading, NoMasterOrNoUsableTempoIsNoTimebase)
{
    auto withoutMaster = barBeatTick (1, 1, 0, 4.0f, 4.0f, 120.0);
    withoutMaster.valid = static_cast<jack_position_bits_t> (0);
    const auto plain = readJackTransport (JackTransportRolling, withoutMaster);
    EXPECT_FALSE (plain.hasTimebase);
    EXPECT_FALSE (plain.rolling);
    EXPECT_FALSE (plain.hasPosition);
    EXPECT_EQ (plain.frame, 123456);

    EXPECT_FALSE (readJackTransport (JackTransportRolling, barBeatTick (1, 1, 0, 4.0f, 4.0f, 0.0)).hasTimebase);
    EXPECT_FALSE (readJackTransport (JackTransportRolling, barBeatTick (1, 1, 0, 4.0f, 0.0f, 120.0)).hasTimebase);

    // A tempo without a usable position is still the tempo.
    const auto noPosition = readJackTransport (JackTransportRolling, barBeatTick (0, 1, 0, 7.5f, 4.0f, 100.0));
    EXPECT_TRUE (noPosition.hasTimebase);
    EXPECT_DOUBLE_EQ (noPosition.quarterNotesPerMinute, 100.0);
    EXPECT_FALSE (noPosition.hasPosition);
    EXPECT_FALSE (noPosition.hasTimeSignature);
}
