#include <gtest/gtest.h>

#include "tuning/KeyboardTuning.h"
#include "tuning/ScalaTestText.h"
#include "tuning/Tuning.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

// Each key's pitch as a note number and its total degree (TuningTable), and
// the record the voices and the pattern play from (KeyboardTuning). Every
// expected value is worked out here from the formats' rules: a key k is entry
// (k - middle) mod m of the map in repetition floor ((k - middle) / m) and
// plays the total degree  entry + formal octave * repetition;  its pitch lies
// (cents (k) - cents (reference key)) / 100 semitones from the reference
// frequency's note number  69 + 12 log2 (f / 440).

using namespace ScalaTestText;

namespace
{
int floorDivide (int a, int b)
{
    return static_cast<int> (std::floor (static_cast<double> (a) / b));
}

int floorModulo (int a, int b)
{
    return a - b * floorDivide (a, b);
}

Tuning tuningOf (const std::string& scale, const std::string& mapping = {})
{
    const auto reading = Tuning::load ({ scale, "test.scl", mapping, mapping.empty() ? "" : "test.kbm" });
    if (const auto* error = reading.error())
        ADD_FAILURE() << error->message();
    return reading.value() != nullptr ? *reading.value() : *Tuning::load ({ "d\n1\n2/1\n", "octave.scl", {}, {} }).value();
}

// A .kbm with middle key 60, a map of as many keys as it has entries.
std::string mappingFile (int referenceKey, const std::string& referenceFrequency, int formalOctave,
                         const std::vector<std::string>& entries, int firstKey = 0, int lastKey = 127)
{
    std::vector<std::string> lines { "! test.kbm", std::to_string (entries.size()), std::to_string (firstKey), std::to_string (lastKey),
                                     "60", std::to_string (referenceKey), referenceFrequency, std::to_string (formalOctave) };
    lines.insert (lines.end(), entries.begin(), entries.end());
    return linesOf (lines);
}

// The total degree the map gives key k; empty for an x entry.
std::optional<int> totalDegreeByTheMap (int key, const std::vector<std::optional<int>>& entries, int formalOctave)
{
    const int size = static_cast<int> (entries.size());
    const int offset = key - 60;
    const auto& entry = entries[static_cast<std::size_t> (floorModulo (offset, size))];

    if (! entry)
        return std::nullopt;

    return *entry + formalOctave * floorDivide (offset, size);
}

const std::string twelveEqual = scaleFile ("12-TET", equalStepPitches (12, 1200.0));
const std::string nineteenEqual = scaleFile ("19-EDO", equalStepPitches (19, 1200.0));
const std::string justMajor = scaleFile ("5-limit just major", justMajorRatios);

// C major on the white keys, the black keys unmapped, seven degrees a repetition.
const std::vector<std::optional<int>> diatonicEntries { 0, {}, 1, {}, 2, 3, {}, 4, {}, 5, {}, 6 };
const std::vector<std::string> diatonicEntryTexts { "0", "x", "1", "x", "2", "3", "x", "4", "x", "5", "x", "6" };
const std::string diatonicScale = "C major\n7\n200.0\n400.0\n500.0\n700.0\n900.0\n1100.0\n2/1\n";

std::vector<std::string> entryTexts (int count)
{
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i)
        texts.push_back (std::to_string (i));
    return texts;
}

double noteNumberOf (double frequency)
{
    return 69.0 + 12.0 * std::log2 (frequency / 440.0);
}
} // namespace

TEST (TuningTablePitch, TwelveEqualStepsGiveExactlyTheNoteNumbers)
{
    // Middle C at its own 12-TET frequency, written as 17 digits.
    char middleC[32];
    std::snprintf (middleC, sizeof (middleC), "%.17g", 440.0 * std::pow (2.0, -9.0 / 12.0));

    const struct
    {
        const char* what;
        std::string mapping;  // empty: none given
    } rows[] {
        { "no .kbm", {} },
        { "a .kbm stating the standard mapping", linesOf ({ "0", "0", "127", "60", "69", "440.0", "0" }) },
        { "a twelve-key map stating it", mappingFile (69, "440.0", 12, entryTexts (12)) },
        { "the reference on middle C", mappingFile (60, middleC, 12, entryTexts (12)) },
        // A few trillionths of a semitone sharp: within the billionth that
        // counts as the note itself.
        { "A4 a hair above 440 Hz", mappingFile (69, "440.0000000001", 12, entryTexts (12)) },
    };

    for (const auto& row : rows)
    {
        const auto tuning = tuningOf (twelveEqual, row.mapping);

        for (int key = 0; key < TuningTable::keyCount; ++key)
        {
            ASSERT_TRUE (tuning.table().pitchOf (key).has_value()) << row.what << ", key " << key;
            EXPECT_TRUE (*tuning.table().pitchOf (key) == static_cast<double> (key))
                << row.what << ", key " << key << ": " << *tuning.table().pitchOf (key);
        }

        EXPECT_FALSE (tuning.table().pitchOf (-1).has_value()) << row.what;
        EXPECT_FALSE (tuning.table().pitchOf (128).has_value()) << row.what;
    }
}

TEST (TuningTablePitch, OtherScalesAgreeWithTheirFrequenciesAndTheRules)
{
    // Both tuned from middle C at 261.6256 Hz.
    const double middleC = 261.6256;

    const struct
    {
        const char* what;
        std::string scale;
        std::string mapping;
        double (*semitonesAboveMiddleC) (int key);
    } rows[] {
        { "19-EDO", nineteenEqual, linesOf ({ "0", "0", "127", "60", "60", "261.6256", "0" }),
          [] (int key) { return (key - 60) * 12.0 / 19.0; } },
        { "5-limit just major", justMajor, mappingFile (60, "261.6256", 12, entryTexts (12)),
          [] (int key)
          {
              const double ratios[] { 1.0, 16.0 / 15, 9.0 / 8, 6.0 / 5, 5.0 / 4, 4.0 / 3, 45.0 / 32, 3.0 / 2, 8.0 / 5, 5.0 / 3, 9.0 / 5, 15.0 / 8 };
              return 12.0 * floorDivide (key - 60, 12) + 12.0 * std::log2 (ratios[floorModulo (key - 60, 12)]);
          } },
    };

    for (const auto& row : rows)
    {
        const auto table = tuningOf (row.scale, row.mapping).table();

        for (int key = 0; key < TuningTable::keyCount; ++key)
        {
            ASSERT_TRUE (table.pitchOf (key).has_value()) << row.what << ", key " << key;
            ASSERT_TRUE (table.frequencyOf (key).has_value()) << row.what << ", key " << key;
            EXPECT_NEAR (*table.pitchOf (key), noteNumberOf (*table.frequencyOf (key)), 1e-9) << row.what << ", key " << key;
            EXPECT_NEAR (*table.pitchOf (key), noteNumberOf (middleC) + row.semitonesAboveMiddleC (key), 1e-9)
                << row.what << ", key " << key;
        }
    }
}

TEST (TuningTablePitch, TotalDegreesCountPeriodsFromTheMiddleKey)
{
    // Three keys a repetition for a scale of two degrees, the third entry its
    // period: two keys in a row play the same total degree. The keys climb
    // two thirds of an octave each, so only keys 45 ... 75 are retuned, all
    // well within 1 Hz ... 1 MHz.
    const std::vector<std::optional<int>> threeKeys { 0, 1, 2 };

    const struct
    {
        const char* what;
        std::string scale;
        std::string mapping;
        std::vector<std::optional<int>> entries;
        int formalOctave;
        int degreeCount;
        int firstKey = 0;
        int lastKey = 127;
    } rows[] {
        { "19-EDO, standard mapping", nineteenEqual, {}, { 0 }, 1, 19 },
        { "just major on twelve keys", justMajor, mappingFile (60, "261.6256", 12, entryTexts (12)), { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, 12, 12 },
        { "C major on the white keys", diatonicScale, mappingFile (69, "440.0", 7, diatonicEntryTexts), diatonicEntries, 7, 7 },
        { "a formal octave of 0", diatonicScale, mappingFile (69, "440.0", 0, diatonicEntryTexts), diatonicEntries, 7, 7 },
        { "a map reaching the period", "fifths\n2\n3/2\n2/1\n", mappingFile (60, "200.0", 2, { "0", "1", "2" }, 45, 75), threeKeys, 2, 2, 45, 75 },
    };

    for (const auto& row : rows)
    {
        const auto table = tuningOf (row.scale, row.mapping).table();
        int negative = 0;

        for (int key = 0; key < TuningTable::keyCount; ++key)
        {
            const auto expected = key >= row.firstKey && key <= row.lastKey ? totalDegreeByTheMap (key, row.entries, row.formalOctave)
                                                                            : std::nullopt;
            EXPECT_EQ (table.totalDegreeOf (key), expected) << row.what << ", key " << key;

            if (expected)
            {
                EXPECT_EQ (table.degreeOf (key), floorModulo (*expected, row.degreeCount)) << row.what << ", key " << key;
                negative += *expected < 0 ? 1 : 0;
            }
        }

        EXPECT_GT (negative, 0) << row.what << ": keys below the middle key have negative degrees";
        EXPECT_EQ (table.totalDegreeOf (60), 0) << row.what;
        EXPECT_FALSE (table.totalDegreeOf (-1).has_value()) << row.what;
        EXPECT_FALSE (table.totalDegreeOf (128).has_value()) << row.what;
    }
}

TEST (KeyboardTuning, TheDefaultRecordIsTwelveEqualStepsAndNotMicrotuned)
{
    const KeyboardTuning standard;
    EXPECT_FALSE (standard.isMicrotuned());

    // A loaded 12-TET plays the same pitches but is a loaded tuning.
    const auto loaded = tuningOf (twelveEqual).keyboard();
    EXPECT_TRUE (loaded.isMicrotuned());
    EXPECT_FALSE (loaded == standard);

    for (int key = 0; key < KeyboardTuning::keyCount; ++key)
    {
        EXPECT_TRUE (standard.isMapped (key)) << key;
        EXPECT_TRUE (standard.pitchOf (key) == static_cast<double> (key)) << key << ": " << standard.pitchOf (key);
        EXPECT_TRUE (loaded.isMapped (key)) << key;
        EXPECT_TRUE (loaded.pitchOf (key) == static_cast<double> (key)) << key << ": " << loaded.pitchOf (key);
    }

    for (const auto& record : { standard, loaded })
    {
        EXPECT_FALSE (record.isMapped (-1));
        EXPECT_FALSE (record.isMapped (128));

        // Key 60 is degree 0 and every key one degree: a step of s from any
        // root lands s keys away, held at the keyboard's ends.
        for (const int root : { 0, 36, 60, 61, 127 })
            for (int steps = -140; steps <= 140; steps += 7)
                EXPECT_EQ (record.keyForDegreeStep (root, steps), std::clamp (root + steps, 0, 127)) << root << " + " << steps;
    }
}

TEST (KeyboardTuning, KeysOnXEntriesOutsideTheRangeOrOutOfBoundsAreNotMapped)
{
    // The diatonic map on keys 21 ... 108 only.
    const auto tuning = tuningOf (diatonicScale, mappingFile (69, "440.0", 7, diatonicEntryTexts, 21, 108));
    const auto record = tuning.keyboard();
    const auto& table = tuning.table();

    for (int key = 0; key < KeyboardTuning::keyCount; ++key)
    {
        const bool mapped = key >= 21 && key <= 108 && totalDegreeByTheMap (key, diatonicEntries, 7).has_value();
        EXPECT_EQ (record.isMapped (key), mapped) << key;

        if (mapped)
        {
            EXPECT_EQ (record.pitchOf (key), *table.pitchOf (key)) << key;
        }
    }

    // A period of 1000/1 puts every key but two beyond 1 Hz ... 1 MHz.
    const auto wide = tuningOf ("d\n1\n1000/1\n").keyboard();
    std::vector<int> mapped;
    for (int key = 0; key < KeyboardTuning::keyCount; ++key)
        if (wide.isMapped (key))
            mapped.push_back (key);

    // 440 * 1000^(k - 69) within 1 Hz ... 1 MHz: k = 69 and 70 alone.
    EXPECT_EQ (mapped, (std::vector<int> { 69, 70 }));
}

TEST (KeyboardTuning, DegreeStepsOnNineteenEqualSteps)
{
    const auto record = tuningOf (nineteenEqual).keyboard();

    // Under the standard mapping key 60 + d plays degree d, so a step lands
    // on that key while it exists, and on the end of the keyboard (the
    // nearest degree a key plays) beyond it.
    for (int steps = -25; steps <= 40; ++steps)
        EXPECT_EQ (record.keyForDegreeStep (60, steps), 60 + steps) << steps;

    for (const int steps : { -61, -60, -100, 67, 68, 1000 })
        EXPECT_EQ (record.keyForDegreeStep (60, steps), std::clamp (60 + steps, 0, 127)) << steps;
}

TEST (KeyboardTuning, DegreeStepsOnADiatonicMapLandOnWhiteKeys)
{
    const auto record = tuningOf (diatonicScale, mappingFile (69, "440.0", 7, diatonicEntryTexts)).keyboard();

    // Every key with its total degree, by the map's rule.
    std::vector<std::pair<int, int>> keyAndDegree;
    for (int key = 0; key < KeyboardTuning::keyCount; ++key)
        if (const auto degree = totalDegreeByTheMap (key, diatonicEntries, 7))
            keyAndDegree.emplace_back (key, *degree);

    const auto lowest = keyAndDegree.front().second;
    const auto highest = keyAndDegree.back().second;

    const auto keyOfDegree = [&] (int degree)
    {
        const auto clamped = std::clamp (degree, lowest, highest);
        for (const auto& [key, each] : keyAndDegree)
            if (each == clamped)
                return key;
        return -1;
    };

    const auto degreeOfKey = [&] (int key)
    {
        return *totalDegreeByTheMap (key, diatonicEntries, 7);
    };

    for (const auto& [root, rootDegree] : keyAndDegree)
        for (int steps = -80; steps <= 80; ++steps)
            EXPECT_EQ (record.keyForDegreeStep (root, steps), keyOfDegree (rootDegree + steps)) << root << " + " << steps;

    // A black key counts from the white key below it.
    for (const int blackRoot : { 1, 61, 66, 70, 126 })
        for (int steps = -10; steps <= 10; ++steps)
            EXPECT_EQ (record.keyForDegreeStep (blackRoot, steps), keyOfDegree (degreeOfKey (blackRoot - 1) + steps))
                << blackRoot << " + " << steps;

    // Starting on C, a step up is D and seven are the C an octave up.
    EXPECT_EQ (record.keyForDegreeStep (60, 1), 62);
    EXPECT_EQ (record.keyForDegreeStep (60, 7), 72);
    EXPECT_EQ (record.keyForDegreeStep (60, -1), 59);
}

TEST (KeyboardTuning, ARootBelowEveryMappedKeyCountsFromTheLowest)
{
    // The diatonic map on keys 21 (A0) ... 108 only: keys 0 ... 20 play nothing.
    const auto record = tuningOf (diatonicScale, mappingFile (69, "440.0", 7, diatonicEntryTexts, 21, 108)).keyboard();

    // A0, B0, C1, D1: the white keys up from 21.
    const int whiteKeysFromA0[] { 21, 23, 24, 26 };

    for (const int root : { 0, 5, 20 })
    {
        for (int steps = 0; steps < 4; ++steps)
            EXPECT_EQ (record.keyForDegreeStep (root, steps), whiteKeysFromA0[steps]) << root << " + " << steps;

        EXPECT_EQ (record.keyForDegreeStep (root, -3), 21) << root << ": nothing lower is mapped";
    }
}

TEST (KeyboardTuning, SeveralKeysOnADegreeOrNoneOnIt)
{
    // Keys 62 and 63 both play total degree 2 (62 is entry 2, the period;
    // 63 is entry 0 of the next repetition): the lower key is chosen.
    const auto shared = tuningOf ("fifths\n2\n3/2\n2/1\n", mappingFile (60, "200.0", 2, { "0", "1", "2" })).keyboard();
    EXPECT_EQ (shared.keyForDegreeStep (60, 2), 62);
    EXPECT_EQ (shared.keyForDegreeStep (60, 4), 65);
    EXPECT_EQ (shared.keyForDegreeStep (61, 1), 62);

    // Every other degree of 12-TET, one key each: an odd degree is played by
    // no key and lies as near to the even degree below as to the one above;
    // the lower wins.
    const auto evenOnly = tuningOf (twelveEqual, mappingFile (69, "440.0", 4, { "0", "2" })).keyboard();
    for (int steps = -9; steps <= 9; ++steps)
    {
        const int target = 2 * floorDivide (steps, 2);  // the even degree at or below
        EXPECT_EQ (evenOnly.keyForDegreeStep (60, steps), 60 + target / 2) << steps;
    }
}

TEST (KeyboardTuning, AMapWithNoKeyMappedHasNoStepTarget)
{
    const struct
    {
        const char* what;
        std::string mapping;
    } rows[] {
        { "every entry x", mappingFile (69, "440.0", 12, std::vector<std::string> (12, "x")) },
        { "a map of one x", mappingFile (69, "440.0", 1, { "x" }) },
        // The format lets a file leave out unmapped entries at the map's end.
        { "no entries written", linesOf ({ "7", "0", "127", "60", "69", "440.0", "7" }) },
    };

    for (const auto& row : rows)
    {
        const auto record = tuningOf (twelveEqual, row.mapping).keyboard();
        EXPECT_TRUE (record.isMicrotuned()) << row.what;

        for (int key = 0; key < KeyboardTuning::keyCount; ++key)
            EXPECT_FALSE (record.isMapped (key)) << row.what << ", key " << key;

        for (const int root : { 0, 60, 127 })
            for (const int steps : { -5, 0, 5 })
                EXPECT_EQ (record.keyForDegreeStep (root, steps), -1) << row.what << ", " << root << " + " << steps;
    }
}
