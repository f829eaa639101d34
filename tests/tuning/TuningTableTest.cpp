/*
 * Checks that TuningTable turns a Scala scale and a keyboard mapping into a frequency and a scale
 * degree for each of its keys. The helpers parse the scale and mapping text and build the table.
 * On any reading error they record a test failure and fall back to a default, so the remaining
 * expectations still run. Frequencies are compared as ratios, either against 12-TET with key 69 at
 * 440 Hz (through equalTempered) or against just ratios above middle C. A key that does not sound
 * must have neither a frequency nor a degree.
 */
#include <gtest/gtest.h>

#include "tuning/ScalaTestText.h"
#include "tuning/TuningTable.h"

#include <cmath>
#include <string>
#include <vector>

using namespace ScalaTestText;

namespace
{
// The fallback is a one-degree scale whose period is 2/1, so a failed parse still yields a usable
// scale.
ScalaScale scaleOf (const std::string& text)
{
    const auto reading = ScalaScale::parse (text, "test.scl");
    if (const auto* error = reading.error())
        ADD_FAILURE() << error->message();
    return reading.value() != nullptr ? *reading.value() : *ScalaScale::parse ("d\n1\n2/1\n", "octave.scl").value();
}

KeyboardMapping mappingOf (const std::string& text)
{
    const auto reading = KeyboardMapping::parse (text, "test.kbm");
    if (const auto* error = reading.error())
        ADD_FAILURE() << error->message();
    // The fallback is the standard mapping.
    return reading.value() != nullptr ? *reading.value() : KeyboardMapping::standard();
}

TuningTable tableOf (const ScalaScale& scale, const KeyboardMapping& mapping)
{
    const auto reading = TuningTable::build (scale, mapping);
    if (const auto* error = reading.error())
        ADD_FAILURE() << error->message();
    // The fallback keeps the scale but uses the standard mapping, so a rejected mapping still
    // gives a table to test against.
    return reading.value() != nullptr ? *reading.value() : TuningTable::withStandardMapping (scale);
}

// Lists keys 0 up to keyCount - 1 in ascending order, the form in which the frequency tests
// collect the keys that sound.
std::vector<int> everyKey()
{
    std::vector<int> keys;
    for (int key = 0; key < TuningTable::keyCount; ++key)
        keys.push_back (key);
    return keys;
}

double equalTempered (int key, int stepsPerOctave, int referenceKey, double referenceFrequency)
{
    // For example, key 81 with 12 steps and key 69 at 440 Hz gives 440 · 2^(12/12) = 880 Hz; key
    // 57 gives 220 Hz.
    return referenceFrequency * std::pow (2.0, (key - referenceKey) / static_cast<double> (stepsPerOctave));
}

// Every key in first ... last on a white key has the 12-TET frequency of an
// A4 at 440 Hz, every other key none.
void expectWhiteKeysEqualTempered (const TuningTable& table, int first, int last, const char* what)
{
    // Indexed by key % 12, starting from C, since key 60 (middle C) is a multiple of 12.
    const bool white[12] { true, false, true, false, true, true, false, true, false, true, false, true };

    for (int key = 0; key < TuningTable::keyCount; ++key)
    {
        // Keys outside first ... last, and black keys inside it, must have neither a frequency nor
        // a degree.
        if (key >= first && key <= last && white[key % 12])
        {
            ASSERT_TRUE (table.frequencyOf (key).has_value()) << what << ", key " << key;
            EXPECT_NEAR (*table.frequencyOf (key) / equalTempered (key, 12, 69, 440.0), 1.0, 1e-12) << what << ", key " << key;
        }
        else
        {
            EXPECT_FALSE (table.frequencyOf (key).has_value()) << what << ", key " << key;
            EXPECT_FALSE (table.degreeOf (key).has_value()) << what << ", key " << key;
        }
    }
}
} // namespace

TEST (TuningTable, TwelveEqualStepsGiveTheEqualTemperedFrequencyOnEveryKey)
{
    // Twelve steps of 100 cents each; the standard mapping, as the checks below show, puts key 69
    // at 440 Hz and makes key 60 degree 0.
    const auto table = TuningTable::withStandardMapping (scaleOf (scaleFile ("12-TET", equalStepPitches (12, 1200.0))));

    for (int key = 0; key < TuningTable::keyCount; ++key)
    {
        ASSERT_TRUE (table.frequencyOf (key).has_value()) << key;
        EXPECT_NEAR (*table.frequencyOf (key) / equalTempered (key, 12, 69, 440.0), 1.0, 1e-9) << key;
        // Adding 12 · 11 keeps the dividend non-negative for keys below 60. For example, key 59
        // gives (59 + 72) % 12 = 11, and key 0 gives 72 % 12 = 0.
        EXPECT_EQ (table.degreeOf (key), (key + 12 * 11 - 60) % 12) << key;
        // The bulk frequencies() array must agree with frequencyOf for every key.
        EXPECT_EQ (table.frequencies()[static_cast<std::size_t> (key)], table.frequencyOf (key)) << key;
    }

    // Keys outside 0 ... 127 have no frequency and no degree, rather than an error.
    EXPECT_FALSE (table.frequencyOf (-1).has_value());
    EXPECT_FALSE (table.frequencyOf (128).has_value());
    EXPECT_FALSE (table.degreeOf (128).has_value());
}

TEST (TuningTable, NineteenEqualStepsUnderTheStandardMapping)
{
    // Each key is one step of 1200/19 cents. Key 69 stays at 440 Hz, so equalTempered with 19
    // steps per octave is the expected value.
    const auto table = TuningTable::withStandardMapping (scaleOf (scaleFile ("19-EDO", equalStepPitches (19, 1200.0))));

    for (int key = 0; key < TuningTable::keyCount; ++key)
    {
        ASSERT_TRUE (table.frequencyOf (key).has_value()) << key;
        EXPECT_NEAR (*table.frequencyOf (key) / equalTempered (key, 19, 69, 440.0), 1.0, 1e-12) << key;
    }

    // Key 60 + 19 is the period above the middle key: degree 0 again.
    EXPECT_EQ (table.degreeOf (79), 0);
    // 60 - 19 = 41 is a full period below the middle key, so it is degree 0 again.
    EXPECT_EQ (table.degreeOf (41), 0);
    // Key 78 = 60 + 18 is the last degree before the period.
    EXPECT_EQ (table.degreeOf (78), 18);
}

TEST (TuningTable, AJustScaleTunedFromMiddleC)
{
    const auto scale = scaleOf (scaleFile ("5-limit just major", justMajorRatios));
    // In order: 12 entries, keys 0 to 127, middle key 60, reference key 60 at 261.6256 Hz, formal
    // octave of 12 degrees, then entries 0 to 11. Each key therefore takes the matching degree,
    // and middle C sounds at the reference frequency.
    const auto mapping = mappingOf (
        linesOf ({ "12", "0", "127", "60", "60", "261.6256", "12", "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11" }));
    const auto table = tableOf (scale, mapping);

    const struct
    {
        int key;
        double ratio;  // to middle C
    } keys[] {
        { 60, 1.0 }, { 61, 16.0 / 15.0 }, { 62, 9.0 / 8.0 }, { 64, 5.0 / 4.0 }, { 65, 4.0 / 3.0 }, { 67, 3.0 / 2.0 },
        { 69, 5.0 / 3.0 }, { 71, 15.0 / 8.0 }, { 72, 2.0 }, { 76, 5.0 / 2.0 }, { 59, 15.0 / 16.0 }, { 55, 3.0 / 4.0 },
        { 48, 0.5 }, { 0, 1.0 / 32.0 }, { 127, 32.0 * 3.0 / 2.0 },
    };

    // Each ratio is traced through octaves. Key 0 lies five periods below key 60, giving 1/32. Key
    // 127 = 60 + 5 · 12 + 7 is the fifth degree five octaves up, giving 32 · 3/2. Key 59 is degree
    // 11 (15/8) one octave down, giving 15/16.
    for (const auto& [key, ratio] : keys)
    {
        ASSERT_TRUE (table.frequencyOf (key).has_value()) << key;
        EXPECT_NEAR (*table.frequencyOf (key) / (ratio * 261.6256), 1.0, 1e-9) << key;
    }
}

TEST (TuningTable, KeysOnXEntriesAndOutsideTheRangeStaySilent)
{
    // C major in 12-TET cents on the white keys of keys 21 ... 108, the black
    // keys unmapped: the white keys must sound exactly as in 12-TET. The
    // reference moves to an unmapped key (A sharp, at its 12-TET frequency)
    // and outside the range without changing a frequency, and a formal octave
    // of 0 means the scale's 7 degrees.
    const auto scale = scaleOf ("C major\n7\n200.0\n400.0\n500.0\n700.0\n900.0\n1100.0\n2/1\n");
    const auto map = [] (const std::string& first, const std::string& last, const std::string& reference,
                         const std::string& frequency, const std::string& octave)
    {
        // Entries 0 to 11 put degrees 0 to 6 on C, D, E, F, G, A and B, and x on the five black
        // keys.
        return linesOf ({ "12", first, last, "60", reference, frequency, octave, "0", "x", "1", "x", "2", "3", "x", "4", "x", "5", "x", "6" });
    };

    const struct
    {
        const char* what;
        std::string mapping;
        // The inclusive range of keys that should sound; only its white keys do.
        int first, last;
    } rows[] {
        { "A4 at 440 Hz", map ("21", "108", "69", "440.0", "7"), 21, 108 },
        { "a formal octave of 0", map ("21", "108", "69", "440.0", "0"), 21, 108 },
        { "the reference on A sharp, an x entry", map ("21", "108", "70", "466.1637615180899", "7"), 21, 108 },
        { "the reference on the C sharp below the map's middle", map ("21", "108", "49", "138.59131548843604", "7"), 21, 108 },
        { "the reference outside the keys retuned", map ("72", "100", "69", "440.0", "7"), 72, 100 },
    };

    // Each mapping variant must give the same 12-TET white keys, so moving the reference key or
    // the formal octave changes no frequency.
    for (const auto& row : rows)
        expectWhiteKeysEqualTempered (tableOf (scale, mappingOf (row.mapping)), row.first, row.last, row.what);

    const auto table = tableOf (scale, mappingOf (map ("21", "108", "69", "440.0", "7")));
    // Key 60 is entry 0 and therefore degree 0.
    EXPECT_EQ (table.degreeOf (60), 0);
    // Key 69 is entry 9, which holds degree 5.
    EXPECT_EQ (table.degreeOf (69), 5);
    EXPECT_EQ (table.degreeOf (71), 6);
    // Key 72 starts the next repetition, so its degree wraps to 0.
    EXPECT_EQ (table.degreeOf (72), 0);
}

TEST (TuningTable, EntriesReachUpToThePeriodAndNoFurther)
{
    const auto scale = scaleOf (scaleFile ("fifths", { "3/2", "2/1" }));
    // In order: 3 entries, keys 0 to 127, middle key 60, reference key 60 at 200 Hz, formal octave
    // of 2 degrees, then entries 0, 1 and lastEntry. The "!" lines are comments in the file.
    const auto map = [] (const std::string& lastEntry)
    { return linesOf ({ "! two keys", "3", "0", "127", "60", "60", "200.0", "2", "0", "1", "! the period", lastEntry }); };

    // Entry 2 is the period: key 62 sounds an octave above key 60, and the
    // next repetition (formal octave 2) starts an octave up again.
    const auto table = tableOf (scale, mappingOf (map ("2")));
    EXPECT_NEAR (*table.frequencyOf (60), 200.0, 1e-9);
    // Degree 1 is 3/2, so 200 · 3/2 = 300 Hz.
    EXPECT_NEAR (*table.frequencyOf (61), 300.0, 1e-9);
    EXPECT_NEAR (*table.frequencyOf (62), 400.0, 1e-9);
    // Key 63 is entry 0 of the next repetition, which sits a formal octave of 2 degrees (the
    // period, 2/1) above key 60: 400 Hz, the same as key 62.
    EXPECT_NEAR (*table.frequencyOf (63), 400.0, 1e-9);
    // Key 57 is entry 0 one repetition down, so one period below: 100 Hz.
    EXPECT_NEAR (*table.frequencyOf (57), 100.0, 1e-9);
    // Key 62 sounds the period itself but reports it as degree 0.
    EXPECT_EQ (table.degreeOf (62), 0);
    EXPECT_EQ (table.degreeOf (61), 1);

    const auto beyond = TuningTable::build (scale, mappingOf (map ("3")));
    ASSERT_NE (beyond.error(), nullptr);
    // The error names the mapping file and its twelfth line, because the "!" comment lines are
    // counted too.
    EXPECT_EQ (beyond.error()->message(), "test.kbm:12: degree 3 lies beyond the scale, whose degrees run from 0 to 2");
}

TEST (TuningTable, FrequenciesStayWithinOneHertzAndOneMegahertz)
{
    struct Row
    {
        const char* what;
        std::string scale;
        // The keys expected to have a frequency, in ascending order.
        std::vector<int> soundingKeys;
    };

    // Under the standard mapping key 69 is pinned to 440 Hz. With a 1000/1 period, key 70 reaches
    // 440 kHz while key 71 (about 4.4e8 Hz) and key 68 (0.44 Hz) fall outside 1 Hz ... 1 MHz. With
    // a 0.01-cent period every key stays close to 440 Hz.
    const Row rows[] {
        // Each key is a period of about 12 000 cents above the one below it.
        { "a period of 1000/1", "d\n1\n1000/1\n", { 69, 70 } },
        { "a period of 10^300 cents", "d\n1\n1.0e300\n", { 69 } },
        // Even the reference key's cents are infinite here, so nothing sounds.
        { "degrees whose cents overflow when periods are added", "d\n2\n-1.7e308\n1.7e308\n", {} },
        { "a period of 0.01 cents", "d\n1\n0.01\n", everyKey() },
    };

    for (const auto& row : rows)
    {
        const auto table = TuningTable::withStandardMapping (scaleOf (row.scale));
        std::vector<int> sounding;

        for (int key = 0; key < TuningTable::keyCount; ++key)
            if (const auto frequency = table.frequencyOf (key))
            {
                sounding.push_back (key);
                // The frequency must lie within the inclusive range 1 Hz ... 1 MHz.
                EXPECT_TRUE (*frequency >= 1.0 && *frequency <= 1.0e6) << row.what << ", key " << key << ": " << *frequency;
                // A key that sounds must also have a degree, and one that does not must have none.
                EXPECT_TRUE (table.degreeOf (key).has_value()) << row.what << ", key " << key;
            }
            else
            {
                EXPECT_FALSE (table.degreeOf (key).has_value()) << row.what << ", key " << key;
            }

        // Comparing whole vectors checks both which keys sound and that no expected key is silent.
        EXPECT_EQ (sounding, row.soundingKeys) << row.what;
    }
}
