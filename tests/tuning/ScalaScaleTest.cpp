/*
 * Table-driven tests for ScalaScale::parse. Texts are built with the ScalaTestText helpers or
 * written out. Each read scale's description, degree texts, degree cents and period are compared
 * with values worked out independently of the parser. Refused texts are checked for the file name,
 * the line number and words in the reason, and the full message is checked for the form
 * "file:line: reason", with the line part absent for whole-file errors.
 */
#include <gtest/gtest.h>

#include "tuning/ScalaTestText.h"
#include "tuning/ScalaScale.h"

#include <string>
#include <vector>

using namespace ScalaTestText;

namespace
{
// Degree i is periodCents * i / steps for i = 1..steps: 12 steps of 1200 give 100, 200, ... 1200.
// The unison is left out and the last value is the period.
std::vector<double> equalSteps (int steps, double periodCents)
{
    std::vector<double> cents;
    for (int i = 1; i <= steps; ++i)
        cents.push_back (periodCents * i / steps);
    return cents;
}

// Cents of ratios, from their logarithms worked out elsewhere (to 1e-9).
const std::vector<double> justMajorCents { 111.731285270, 203.910001731, 315.641287001, 386.313713865,
                                           498.044999135, 590.223715596, 701.955000865, 813.686286135,
                                           884.358712999, 1017.596287866, 1088.268714730, 1200.0 };

// The thirteen ratios of a scale whose period is 3/1, paired entry by entry with
// bohlenPierceCents. The last of those cents, 1901.955..., is the expected period.
const std::vector<std::string> bohlenPierceRatios { "27/25", "25/21", "9/7", "7/5", "75/49", "5/3", "9/5",
                                                     "49/25", "15/7", "7/3", "63/25", "25/9", "3/1" };
const std::vector<double> bohlenPierceCents { 133.237574866, 301.846520395, 435.084095262, 582.512192604,
                                              736.930615657, 884.358712999, 1017.596287866, 1165.024385209,
                                              1319.442808261, 1466.870905604, 1600.108480470, 1768.717425999,
                                              1901.955000865 };
} // namespace

TEST (ScalaScale, ReadsTheDegreesAndPeriodOfEachFile)
{
    struct Row
    {
        const char* what;
        std::string text;
        std::string description;
        std::vector<double> cents;
        std::vector<std::string> texts;  // empty: not checked
    };

    // The same strings serve as the file's pitch lines and as the expected degree texts.
    const auto twelve = equalStepPitches (12, 1200.0);
    const auto nineteen = equalStepPitches (19, 1200.0);

    // In "a whole number n is n/1", the line "2" reads as 2/1, which is 1200 cents. In the
    // blank-lines row, the description line is the empty line after the comment.
    const Row rows[] {
        { "12-TET in cents", scaleFile ("12-TET", twelve), "12-TET", equalSteps (12, 1200.0), twelve },
        { "5-limit just major in ratios", scaleFile ("5-limit just major", justMajorRatios), "5-limit just major",
          justMajorCents, justMajorRatios },
        { "19-EDO", scaleFile ("19-EDO", nineteen), "19-EDO", equalSteps (19, 1200.0), nineteen },
        { "Bohlen-Pierce: period 3/1", scaleFile ("Bohlen-Pierce", bohlenPierceRatios), "Bohlen-Pierce",
          bohlenPierceCents, bohlenPierceRatios },
        { "a whole number n is n/1", "Octave\n1\n2\n", "Octave", { 1200.0 }, { "2" } },
        { "notes after values", "Fifths\n2\n3/2 a fifth\n1200.0\tthe octave\n", "Fifths", { 701.955000865, 1200.0 },
          { "3/2", "1200.0" } },
        { "an empty description, indented values, blank lines among the pitches",
          "! c\n\n 2\n\n   100.0\n\n\t2/1\n\n", "", { 100.0, 1200.0 }, { "100.0", "2/1" } },
        { "pitches need not rise; negative cents", "Wander\n3\n-50.0\n1/1\n2/1\n", "Wander", { -50.0, 0.0, 1200.0 }, {} },
        { "cents written as 1200. and .5", "Dots\n2\n.5\n1200.\n", "Dots", { 0.5, 1200.0 }, {} },
        { "the description keeps its bytes, even invalid UTF-8", "Caf\xC3\xA9 \xFF\xFE\n1\n2/1\n", "Caf\xC3\xA9 \xFF\xFE",
          { 1200.0 }, {} },
        { "1024 degrees", scaleFile ("many", equalStepPitches (1024, 1200.0)), "many", equalSteps (1024, 1200.0), {} },
    };

    for (const auto& row : rows)
    {
        const auto reading = ScalaScale::parse (row.text, "test.scl");
        const auto* scale = reading.value();
        ASSERT_NE (scale, nullptr) << row.what << ": " << reading.error()->message();

        EXPECT_EQ (scale->description(), row.description) << row.what;
        ASSERT_EQ (scale->degreeCount(), static_cast<int> (row.cents.size())) << row.what;

        // The tolerance of 1e-8 sits above the 1e-9 precision of the expected cents.
        for (std::size_t i = 0; i < row.cents.size(); ++i)
            EXPECT_NEAR (scale->degreesInCents()[i], row.cents[i], 1e-8) << row.what << ", degree " << i + 1;

        EXPECT_NEAR (scale->periodInCents(), row.cents.back(), 1e-8) << row.what;

        if (! row.texts.empty())
        {
            EXPECT_EQ (scale->degreeTexts(), row.texts) << row.what;
        }
    }
}

TEST (ScalaScale, ReadsTheSameScaleWhateverTheLineEnds)
{
    const std::string plain = "! just.scl\n!\n5-limit just\n 3\n!\n5/4\n701.955 fifth\n2/1\n";

    struct Row
    {
        const char* what;
        std::string text;
    };

    // Only from[0] is matched, so `from` must be a single character; each LF becomes `to`.
    const auto replaced = [&] (std::string_view from, std::string_view to)
    {
        std::string text;
        for (const auto c : plain)
            text += c == from[0] ? std::string (to) : std::string (1, c);
        return text;
    };

    const auto crlf = replaced ("\n", "\r\n");

    const Row rows[] {
        { "CR LF", crlf },
        { "a byte order mark", "\xEF\xBB\xBF" + plain },
        { "a byte order mark before a value line", "\xEF\xBB\xBF" "5-limit just\n 3\n5/4\n701.955 fifth\n2/1" },
        { "no final line end", plain.substr (0, plain.size() - 1) },
        { "spaces and tabs at the ends of lines", replaced ("\n", " \t \n") },
        { "CR LF, byte order mark and no final line end", "\xEF\xBB\xBF" + crlf.substr (0, crlf.size() - 2) },
    };

    for (const auto& row : rows)
    {
        const auto reading = ScalaScale::parse (row.text, "just.scl");
        const auto* scale = reading.value();
        ASSERT_NE (scale, nullptr) << row.what << ": " << reading.error()->message();

        EXPECT_EQ (scale->description(), "5-limit just") << row.what;
        EXPECT_EQ (scale->degreeTexts(), (std::vector<std::string> { "5/4", "701.955", "2/1" })) << row.what;
        ASSERT_EQ (scale->degreeCount(), 3) << row.what;
        EXPECT_NEAR (scale->degreesInCents()[0], 386.313713865, 1e-8) << row.what;
        // Exact equality holds because the line "701.955" reads as cents, which must be the same
        // double as the literal, and 2/1 must give exactly 1200.
        EXPECT_EQ (scale->degreesInCents()[1], 701.955) << row.what;
        EXPECT_EQ (scale->periodInCents(), 1200.0) << row.what;
    }
}

TEST (ScalaScale, RefusesBrokenFilesNamingTheLine)
{
    struct Row
    {
        const char* what;
        std::string text;
        int line;
        std::string reason;  // words the reason must contain
    };

    std::string tooLarge = "Large\n1\n2/1\n";
    tooLarge += "!" + std::string (1 << 20, 'a') + "\n";

    const Row rows[] {
        { "an empty file", "", 1, "ends before the description" },
        { "nothing but comments", "! one\n! two\n", 2, "ends before the description" },
        { "no note count", "! c\nDescription\n\n", 3, "ends before the note count" },
        { "a note count in words", "d\ntwelve\n", 2, "note count is not a whole number: \"twelve\"" },
        { "a note count in cents", "d\n12.0\n", 2, "note count is not a whole number" },
        { "no pitches", "d\n0\n", 2, "at least one pitch" },
        { "a negative note count", "d\n-3\n", 2, "at least one pitch" },
        { "more than 1024 degrees", scaleFile ("many", equalStepPitches (1025, 1200.0)), 4, "more than 1024 degrees" },
        { "a note count of 10^20", "d\n100000000000000000000\n", 2, "more than 1024 degrees" },
        { "fewer pitches than the count", "d\n3\n100.0\n! c\n2/1\n", 5, "ends after 2 pitches; the note count on line 2 is 3" },
        { "fewer pitches, CR LF", "d\r\n3\r\n100.0\r\n2/1\r\n", 4, "ends after 2 pitches" },
        { "more pitches than the count", "d\n2\n100.0\n2/1\n3/1\n", 5, "more pitches than the note count of 2 on line 2" },
        { "a zero numerator", "d\n2\n0/1\n2/1\n", 3, "a ratio's parts must be above 0: \"0/1\"" },
        { "a zero denominator", "d\n2\n3/0\n2/1\n", 3, "a ratio's parts must be above 0" },
        { "a negative ratio", "d\n2\n-3/2\n2/1\n", 3, "a ratio's parts must be above 0" },
        { "a negative denominator", "d\n2\n3/-2\n2/1\n", 3, "a ratio's parts must be above 0" },
        { "a whole number of zero", "d\n1\n0\n", 3, "a ratio's parts must be above 0" },
        { "a ratio too large to hold", "d\n1\n100000000000000000000/1\n", 3, "below 10^18" },
        { "a word", "d\n2\nfifth\n2/1\n", 3, "not a number: \"fifth\"" },
        { "a bare x", "d\n1\nx\n", 3, "not a number" },
        { "two dots", "d\n1\n1.2.3\n", 3, "not a number" },
        { "two slashes", "d\n1\n3/2/1\n", 3, "not a number" },
        { "a slash with nothing after it", "d\n1\n3/\n", 3, "not a number" },
        { "a decimal comma", "d\n1\n1200,0\n", 3, "not a number" },
        { "a NaN", "d\n1\nnan.0\n", 3, "not a number" },
        { "cents beyond a double", "d\n1\n1.0e999\n", 3, "not a number" },
        { "an indented '!' is no comment", "d\n1\n ! octave\n2/1\n", 3, "not a number: \"!\"" },
        { "a period of 0 cents", "d\n2\n100.0\n0.0\n", 4, "the period (the last pitch) must lie above 0 cents" },
        { "a period of 1/1", "d\n2\n100.0\n1/1\n", 4, "the period" },
        { "a period below the unison", "d\n1\n! c\n1/2 down\n! c\n", 4, "the period" },
        { "a file over 1 MiB", tooLarge, 0, "larger than 1 MiB" },
    };

    for (const auto& row : rows)
    {
        const auto reading = ScalaScale::parse (row.text, "broken.scl");
        const auto* error = reading.error();
        ASSERT_NE (error, nullptr) << row.what;

        EXPECT_EQ (error->fileName(), "broken.scl") << row.what;
        EXPECT_EQ (error->line(), row.line) << row.what << ": " << error->message();
        EXPECT_NE (error->reason().find (row.reason), std::string::npos) << row.what << ": " << error->message();
    }
}

TEST (ScalaScale, ErrorMessagesReadLikeACompilers)
{
    EXPECT_EQ (ScalaScale::parse ("d\n2\n3/2\nfifth\n", "tunings/odd.scl").error()->message(),
               "tunings/odd.scl:4: not a number: \"fifth\"");

    // 2 MiB of comment bytes is refused on size alone, and the message has no line part.
    std::string huge (std::size_t { 1 } << 21, '!');
    EXPECT_EQ (ScalaScale::parse (huge, "huge.scl").error()->message(), "huge.scl: larger than 1 MiB, too large for a scale");

    // A 101-byte word is quoted only by its first characters followed by "...".
    const std::string longWord = std::string (100, 'q') + ".";
    EXPECT_EQ (ScalaScale::parse ("d\n1\n" + longWord + "\n", "long.scl").error()->message(),
               "long.scl:3: not a number: \"qqqqqqqqqqqqqqqqqqqqqqqq...\"");
}
