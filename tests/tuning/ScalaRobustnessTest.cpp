/*
 * Each input goes through readEveryWay. It parses the text as a scale and as a keyboard mapping,
 * checks each result with expectValueOrError and then checkScale or checkMapping, and builds
 * tuning tables for checkTable. Where a parse of the changed text fails, it pairs the changed text
 * with a valid partner of the other kind, so a table is built on every call. Inputs come from two
 * sources: every prefix of each valid pair, and random edits or random bytes drawn from one
 * std::mt19937. That generator is shared across all rounds in order, so the sequence of draws
 * fixes every input.
 */
#include <gtest/gtest.h>

#include "tuning/ScalaTestText.h"
#include "tuning/TuningTable.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <string_view>
#include <vector>

// Whatever bytes a file holds, reading it gives a value that keeps its
// promises or an error that names a line of it: never a crash, a hang, a
// NaN or a frequency outside the table's bounds. The inputs are valid files
// cut short and changed at random (with a fixed seed, so a failure repeats).

using namespace ScalaTestText;

namespace
{
// Paired by index with validMappings, so both vectors must keep the same length. The second text
// adds a byte order mark, CR LF, comment lines, an indented count, a note after a cents value and
// no final line end.
const std::vector<std::string> validScales {
    scaleFile ("5-limit just major", justMajorRatios),
    "\xEF\xBB\xBF! bp.scl\r\n!\r\nBohlen-Pierce, a few\r\n 3\r\n27/25\r\n1017.596 a ninth\r\n3/1",
    "Octave\n1\n2\n",
};

// The first mapping has a map size of 12 with twelve entries, some of them "x". The second has a
// map size of 0 and no entries, with CR LF and no final line end. The third has three entries for
// a map size of 3.
const std::vector<std::string> validMappings {
    linesOf ({ "! white keys", "12", "21", "108", "60", "69", "440.0", "7", "0", "x", "1", "x", "2", "3", "x", "4", "x", "5", "x", "6" }),
    "0\r\n0\r\n127\r\n60\r\n69\r\n440\r\n0",
    linesOf ({ "3", "0", "127", "60", "61", "261.6256", "2", "0", "1", "2" }),
};

int lineCountOf (std::string_view text)
{
    return static_cast<int> (std::count (text.begin(), text.end(), '\n')) + 1;
}

template <typename Value>
void expectValueOrError (const ScalaReading<Value>& reading, std::string_view text, const std::string& input)
{
    // Comparing the two null tests fails when both or neither is set, so a reading must hold
    // exactly one.
    ASSERT_NE (reading.value() == nullptr, reading.error() == nullptr) << input;

    if (const auto* error = reading.error())
    {
        EXPECT_EQ (error->fileName(), "fuzzed");
        EXPECT_GE (error->line(), 0) << input;
        EXPECT_LE (error->line(), lineCountOf (text)) << input;
        EXPECT_FALSE (error->reason().empty()) << input;
    }
}

void checkScale (const ScalaScale& scale, const std::string& input)
{
    // A scale that is read must have between 1 and largestDegreeCount degrees, one text per
    // degree, only finite cents and a period above 0.
    ASSERT_GE (scale.degreeCount(), 1) << input;
    ASSERT_LE (scale.degreeCount(), ScalaScale::largestDegreeCount) << input;
    EXPECT_EQ (scale.degreeTexts().size(), scale.degreesInCents().size()) << input;
    EXPECT_TRUE (std::all_of (scale.degreesInCents().begin(), scale.degreesInCents().end(), [] (double c) { return std::isfinite (c); }))
        << input;
    EXPECT_GT (scale.periodInCents(), 0.0) << input;
}

void checkMapping (const KeyboardMapping& mapping, const std::string& input)
{
    EXPECT_EQ (static_cast<int> (mapping.entries().size()), mapping.mapSize()) << input;
    EXPECT_EQ (mapping.entryLines().size(), mapping.entries().size()) << input;
    // All four keys must lie in 0..127, the range of the table's keys.
    for (const auto key : { mapping.firstKey(), mapping.lastKey(), mapping.middleKey(), mapping.referenceKey() })
        EXPECT_TRUE (key >= 0 && key <= 127) << input;
    EXPECT_LE (mapping.firstKey(), mapping.lastKey()) << input;
    EXPECT_TRUE (std::isfinite (mapping.referenceFrequency()) && mapping.referenceFrequency() > 0.0) << input;
}

void checkTable (const TuningTable& table, int degreeCount, const std::string& input)
{
    for (int key = 0; key < TuningTable::keyCount; ++key)
    {
        const auto frequency = table.frequencyOf (key);
        const auto degree = table.degreeOf (key);
        // Each key either has both a frequency and a degree or has neither. A mapped key's
        // frequency must stay within the table's bounds, and its degree must index the scale.
        ASSERT_EQ (frequency.has_value(), degree.has_value()) << input << ", key " << key;

        if (frequency)
        {
            EXPECT_TRUE (*frequency >= TuningTable::lowestFrequency && *frequency <= TuningTable::highestFrequency)
                << input << ", key " << key << ": " << *frequency;
            EXPECT_TRUE (*degree >= 0 && *degree < degreeCount) << input << ", key " << key;
        }
    }
}

// Reads `text` as both kinds of file and, where both are read, tunes a table
// from them.
void readEveryWay (const std::string& text, const std::string& scaleText, const std::string& mappingText)
{
    // "fuzzed" is the name that expectValueOrError expects errors to carry.
    const auto scale = ScalaScale::parse (text, "fuzzed");
    expectValueOrError (scale, text, text);
    if (const auto* value = scale.value())
        checkScale (*value, text);

    const auto mapping = KeyboardMapping::parse (text, "fuzzed");
    expectValueOrError (mapping, text, text);
    if (const auto* value = mapping.value())
        checkMapping (*value, text);

    // The changed file against a valid partner of the other kind.
    const auto partnerScale = ScalaScale::parse (scaleText, "scale");
    const auto partnerMapping = KeyboardMapping::parse (mappingText, "mapping");

    // The partners are parsed from valid texts, so the asserts below fail only if a valid file
    // stops parsing.
    const auto* tableScale = scale.value() != nullptr ? scale.value() : partnerScale.value();
    const auto* tableMapping = mapping.value() != nullptr ? mapping.value() : partnerMapping.value();
    ASSERT_NE (tableScale, nullptr);
    ASSERT_NE (tableMapping, nullptr);

    const auto table = TuningTable::build (*tableScale, *tableMapping);
    // build may refuse a pair, but it must still give exactly one of a value or an error.
    ASSERT_NE (table.value() == nullptr, table.error() == nullptr) << text;
    if (const auto* value = table.value())
        checkTable (*value, tableScale->degreeCount(), text);
    // withStandardMapping returns a table directly, so it is checked even when build refused the
    // pair.
    checkTable (TuningTable::withStandardMapping (*tableScale), tableScale->degreeCount(), text);
}

std::string mutated (std::string text, std::mt19937& random)
{
    // Bytes that mean something to the formats are tried more often than
    // chance would pick them.
    constexpr std::string_view telling = "!/.-+x \t\r\n0123456789eE\xEF\xBB\xBF\xFF";
    // The result is uniform in [0, count - 1]. Every call passes a count of at least 1, either a
    // constant or a size plus one.
    const auto pick = [&] (std::size_t count) { return std::uniform_int_distribution<std::size_t> (0, count - 1) (random); };
    // Half the time the byte comes from `telling`; otherwise it is any of the 256 byte values.
    const auto byte = [&]
    { return pick (2) == 0 ? telling[pick (telling.size())] : static_cast<char> (pick (256)); };

    const auto changes = 1 + pick (4);

    for (std::size_t i = 0; i < changes; ++i)
    {
        // `at` can equal text.size(), so inserts can append. The replacing and erasing cases skip
        // that position.
        const auto at = pick (text.size() + 1);

        switch (pick (5))
        {
            case 0: if (at < text.size()) text[at] = byte(); break;
            case 1: text.insert (at, 1, byte()); break;
            // std::string::erase stops at the end of the text, so erasing up to 8 bytes near the
            // end is allowed.
            case 2: if (at < text.size()) text.erase (at, 1 + pick (8)); break;
            case 3: text.insert (at, std::string (1 + pick (30), byte())); break;
            default:
            {
                // A copy of some other stretch of the file, such as a line.
                const auto from = pick (text.size() + 1);
                // substr clamps the count, and `from` equal to the size gives an empty copy.
                text.insert (at, text.substr (from, pick (40)));
                break;
            }
        }
    }

    return text;
}
} // namespace

TEST (ScalaRobustness, EveryTruncationGivesAValueOrAnError)
{
    for (std::size_t i = 0; i < validScales.size(); ++i)
    {
        const auto& scale = validScales[i];
        const auto& mapping = validMappings[i];

        // Lengths run to the longer text of the pair. substr clamps, so the shorter text is also
        // read whole several times.
        for (std::size_t length = 0; length <= std::max (scale.size(), mapping.size()); ++length)
        {
            readEveryWay (scale.substr (0, length), scale, mapping);
            readEveryWay (mapping.substr (0, length), scale, mapping);
        }

        // An ASSERT inside a helper returns only from that helper, so the test stops here after
        // the first fatal failure.
        if (HasFatalFailure())
            return;
    }
}

TEST (ScalaRobustness, MutatedFilesAndRandomBytesGiveAValueOrAnError)
{
    // A fixed seed gives the same inputs on every run. Adding rounds or draws before a failing
    // input changes which input it is.
    std::mt19937 random { 20240611 };

    for (int round = 0; round < 4000; ++round)
    {
        // With three pairs, even rounds mutate a scale and odd rounds a mapping, so each pair gets
        // both kinds over six rounds: round 0 mutates the scale of pair 0, round 3 the mapping of
        // pair 0.
        const auto which = static_cast<std::size_t> (round) % validScales.size();
        const auto& scale = validScales[which];
        const auto& mapping = validMappings[which];

        readEveryWay (mutated (round % 2 == 0 ? scale : mapping, random), scale, mapping);

        if (HasFatalFailure())
            return;
    }

    for (int round = 0; round < 1000; ++round)
    {
        // The length can be 0, so the empty text is among the random inputs.
        std::string bytes (std::uniform_int_distribution<std::size_t> (0, 400) (random), '\0');
        for (auto& b : bytes)
            b = static_cast<char> (std::uniform_int_distribution<int> (0, 255) (random));

        readEveryWay (bytes, validScales[0], validMappings[0]);

        if (HasFatalFailure())
            return;
    }
}
