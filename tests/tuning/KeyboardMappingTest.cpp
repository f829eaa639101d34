/*
 * Tests KeyboardMapping::parse against .kbm texts built from a header of seven values and a list
 * of entries. One table checks every value read back from valid files, one test checks the
 * built-in standard mapping, and a second table checks that broken files are refused with the file
 * name, the blamed line and a reason. Each table test loops over its rows and tags every
 * expectation with the row's description, so a failure names its case.
 */
#include <gtest/gtest.h>

#include "tuning/ScalaTestText.h"
#include "tuning/KeyboardMapping.h"

#include <optional>
#include <string>
#include <vector>

using namespace ScalaTestText;

namespace
{
// A short name for an unmapped entry, so the expected entry lists read like the file's own x.
constexpr auto x = std::nullopt;

// The seven header lines, each with the comment the format's template puts
// above it.
std::vector<std::string> header (const std::string& size, const std::string& first, const std::string& last,
                                 const std::string& middle, const std::string& reference, const std::string& frequency,
                                 const std::string& octave)
{
    return { "! map.kbm", "! Size of map:", size, "! First MIDI note number to retune:", first,
             "! Last MIDI note number to retune:", last, "! Middle note:", middle, "! Reference note:", reference,
             "! Frequency to tune the above note to:", frequency, "! Formal octave:", octave, "! Mapping." };
}

// The header is taken by value so that appending the entries changes a copy; linesOf turns the
// result into the file text.
std::string mappingFile (std::vector<std::string> lines, const std::vector<std::string>& entries)
{
    lines.insert (lines.end(), entries.begin(), entries.end());
    return linesOf (lines);
}
} // namespace

TEST (KeyboardMapping, ReadsEachValueOfTheFile)
{
    // One valid file and the values parse must report for it. In every row, `entries` has as many
    // items as the map size, with x for unmapped keys.
    struct Row
    {
        const char* what;
        std::string text;
        int size, first, last, middle, reference;
        double frequency;
        int octave;
        std::vector<std::optional<int>> entries;
    };

    const std::vector<std::string> twelve { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11" };

    // The last row packs its variations into one raw text: a UTF-8 byte order mark before the
    // comment, CR LF endings, a blank line before the first key, that key wrapped in tabs, a space
    // after 127, and a final entry x with no line end. The row that leaves out unmapped entries
    // writes five entries for a map of eight and expects the last three as x.
    const Row rows[] {
        { "a whole octave from middle C", mappingFile (header ("12", "0", "127", "60", "60", "261.6256", "12"), twelve),
          12, 0, 127, 60, 60, 261.6256, 12, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } },
        { "white keys only, x and X, notes after values",
          mappingFile (header ("12 keys", "21", "108", "60", "69", "440.0 Hz", "7"),
                       { "0 C", "x", "1", "X", "2", "3", "x", "4", "x", "5", "x", "6 B" }),
          12, 21, 108, 60, 69, 440.0, 7, { 0, x, 1, x, 2, 3, x, 4, x, 5, x, 6 } },
        { "a linear map", mappingFile (header ("0", "0", "127", "62", "69", "432.0", "0"), {}), 0, 0, 127, 62, 69, 432.0, 0, {} },
        { "unmapped entries at the end left out",
          mappingFile (header ("8", "0", "127", "60", "64", "330.0", "5"), { "0", "1", "2", "3", "4" }),
          8, 0, 127, 60, 64, 330.0, 5, { 0, 1, 2, 3, 4, x, x, x } },
        { "a frequency without a point; a single key",
          mappingFile (header ("1", "60", "60", "60", "60", "440", "1"), { "0" }), 1, 60, 60, 60, 60, 440.0, 1, { 0 } },
        { "an exponent", mappingFile (header ("1", "0", "127", "0", "127", "4.4e2", "1"), { "0" }), 1, 0, 127, 0, 127, 440.0, 1, { 0 } },
        { "CR LF, a byte order mark, blank lines, tabs and no final line end",
          "\xEF\xBB\xBF! m\r\n2\r\n\r\n\t0\t\r\n127 \r\n60\r\n69\r\n440.0\r\n2\r\n0\r\nx", 2, 0, 127, 60, 69, 440.0, 2, { 0, x } },
    };

    for (const auto& row : rows)
    {
        const auto reading = KeyboardMapping::parse (row.text, "map.kbm");
        const auto* mapping = reading.value();
        ASSERT_NE (mapping, nullptr) << row.what << ": " << reading.error()->message();

        EXPECT_EQ (mapping->mapSize(), row.size) << row.what;
        EXPECT_EQ (mapping->firstKey(), row.first) << row.what;
        EXPECT_EQ (mapping->lastKey(), row.last) << row.what;
        EXPECT_EQ (mapping->middleKey(), row.middle) << row.what;
        EXPECT_EQ (mapping->referenceKey(), row.reference) << row.what;
        // Compared exactly, not within a tolerance: each expected value is the double the text
        // denotes, so 4.4e2 must read as exactly 440.0.
        EXPECT_EQ (mapping->referenceFrequency(), row.frequency) << row.what;
        EXPECT_EQ (mapping->formalOctaveDegree(), row.octave) << row.what;
        EXPECT_EQ (mapping->entries(), row.entries) << row.what;
        EXPECT_EQ (mapping->fileName(), "map.kbm") << row.what;
    }
}

// Size 0 with an empty entry list is the same linear form the "a linear map" row parses from text;
// keys 0 to 127 span the whole MIDI range.
TEST (KeyboardMapping, TheStandardMappingIsScalasDefault)
{
    const auto standard = KeyboardMapping::standard();

    EXPECT_EQ (standard.mapSize(), 0);
    EXPECT_EQ (standard.firstKey(), 0);
    EXPECT_EQ (standard.lastKey(), 127);
    EXPECT_EQ (standard.middleKey(), 60);
    EXPECT_EQ (standard.referenceKey(), 69);
    EXPECT_EQ (standard.referenceFrequency(), 440.0);
    EXPECT_TRUE (standard.entries().empty());
}

// Each row names the line the parser must blame and a fragment its reason must contain, so the
// wording around the fragment can change without breaking the test.
TEST (KeyboardMapping, RefusesBrokenFilesNamingTheLine)
{
    struct Row
    {
        const char* what;
        std::string text;
        int line;
        std::string reason;  // words the reason must contain
    };

    // Line numbers in `header`: size 3, first 5, last 7, middle 9, reference
    // 11, frequency 13, formal octave 15, entries from 17.
    const auto valid = [] (const std::string& size, const std::string& first, const std::string& last,
                           const std::string& middle, const std::string& reference, const std::string& frequency,
                           const std::string& octave, const std::vector<std::string>& entries)
    { return mappingFile (header (size, first, last, middle, reference, frequency, octave), entries); };

    const Row rows[] {
        { "an empty file", "", 1, "ends before the map size" },
        { "nothing but comments", "! a\n! b\n! c\n", 3, "ends before the map size" },
        { "five lines", "12\n0\n127\n60\n69\n", 5, "ends before the reference frequency" },
        { "no formal octave", "12\n0\n127\n60\n69\n440.0\n", 6, "ends before the formal octave degree" },
        { "a map size in words", valid ("twelve", "0", "127", "60", "69", "440.0", "12", {}), 3, "the map size is not a whole number" },
        { "a map size over 1024", valid ("1025", "0", "127", "60", "69", "440.0", "12", {}), 3, "the map size must be from 0 to 1024" },
        { "a first key of -1", valid ("0", "-1", "127", "60", "69", "440.0", "0", {}), 5, "the first key must be from 0 to 127" },
        { "a last key of 128", valid ("0", "0", "128", "60", "69", "440.0", "0", {}), 7, "the last key must be from 0 to 127" },
        { "the last key below the first", valid ("0", "64", "63", "60", "69", "440.0", "0", {}), 7,
          "the last key (63) lies below the first key (64) on line 5" },
        { "a middle key of 200", valid ("0", "0", "127", "200", "69", "440.0", "0", {}), 9, "the middle key must be from 0 to 127" },
        { "a middle key in cents", valid ("0", "0", "127", "60.0", "69", "440.0", "0", {}), 9, "the middle key is not a whole number" },
        { "a reference key of 10^20", valid ("0", "0", "127", "60", "100000000000000000000", "440.0", "0", {}), 11,
          "the reference key must be from 0 to 127" },
        { "a reference frequency of 0", valid ("0", "0", "127", "60", "69", "0.0", "0", {}), 13, "reference frequency must be" },
        { "a negative reference frequency", valid ("0", "0", "127", "60", "69", "-440.0", "0", {}), 13, "reference frequency must be" },
        { "an infinite reference frequency", valid ("0", "0", "127", "60", "69", "inf", "0", {}), 13, "reference frequency must be" },
        { "a reference frequency beyond a double", valid ("0", "0", "127", "60", "69", "1e400", "0", {}), 13, "reference frequency must be" },
        { "a NaN reference frequency", valid ("0", "0", "127", "60", "69", "nan", "0", {}), 13, "reference frequency must be" },
        { "a reference frequency in words", valid ("0", "0", "127", "60", "69", "A440", "0", {}), 13, "not \"A440\"" },
        { "a negative formal octave", valid ("0", "0", "127", "60", "69", "440.0", "-12", {}), 15, "the formal octave degree must be from 0" },
        { "an entry that is neither a degree nor x", valid ("2", "0", "127", "60", "69", "440.0", "2", { "0", "y" }), 18,
          "an entry is not a whole number: \"y\" (a scale degree or x)" },
        { "a negative entry", valid ("2", "0", "127", "60", "69", "440.0", "2", { "-1", "0" }), 17, "an entry must be from 0" },
        { "an entry in cents", valid ("2", "0", "127", "60", "69", "440.0", "2", { "0", "1.0" }), 18, "an entry is not a whole number" },
        { "more entries than the map size", valid ("2", "0", "127", "60", "69", "440.0", "2", { "0", "1", "! c", "2" }), 20,
          "more entries than the map size of 2" },
        { "an entry for a linear map", valid ("0", "0", "127", "60", "69", "440.0", "0", { "0" }), 17,
          "more entries than the map size of 0" },
        { "a file over 1 MiB", "0\n0\n127\n60\n69\n440.0\n0\n" + std::string (std::size_t { 1 } << 20, '!'), 0, "larger than 1 MiB" },
    };

    for (const auto& row : rows)
    {
        const auto reading = KeyboardMapping::parse (row.text, "broken.kbm");
        const auto* error = reading.error();
        // The ASSERT ends the test at the first row that parses, because the checks below
        // dereference the error.
        ASSERT_NE (error, nullptr) << row.what;

        EXPECT_EQ (error->fileName(), "broken.kbm") << row.what;
        EXPECT_EQ (error->line(), row.line) << row.what << ": " << error->message();
        // The fragment is searched for in reason() alone; message() is only printed to show what
        // the parser said.
        EXPECT_NE (error->reason().find (row.reason), std::string::npos) << row.what << ": " << error->message();
    }
}
