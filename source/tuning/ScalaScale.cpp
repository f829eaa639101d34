/*
 * Parses the text of a .scl file into a ScalaScale, reading it line by line through ScalaLines.
 * The description is the first non-comment line, even a blank one, and the note count is the next
 * line holding a value, which must lie in 1 ... largestDegreeCount. Each later value line becomes
 * cents through readPitch and is kept with its written word. The first bad line ends the parse
 * with its number, as do too few or too many pitches or a last pitch not above 0 cents.
 */
#include "tuning/ScalaScale.h"

#include "tuning/ScalaLines.h"
#include "tuning/ScalaNumbers.h"

#include <cmath>
#include <utility>

namespace
{
// A pitch in cents, or why its word is not one (`problem` is then not empty).
struct PitchReading
{
    double cents = 0.0;
    std::string problem;
};

PitchReading readPitch (std::string_view word)
{
    using namespace ScalaNumbers;

    // The format's one rule for telling the two kinds apart: a '.' makes cents.
    if (word.find ('.') != std::string_view::npos)
    {
        if (const auto cents = readDecimal (word))
            return { *cents, {} };

        return { 0.0, "not a number: " + quotedWord (word) };
    }

    const auto slash = word.find ('/');
    // With no slash, substr (0, npos) is the whole word and the denominator is 1; "5/" or "/4"
    // leaves an empty part, which readWholeNumber refuses.
    const auto numerator = readWholeNumber (word.substr (0, slash));
    const auto denominator = slash == std::string_view::npos ? std::optional<long long> { 1 }
                                                              : readWholeNumber (word.substr (slash + 1));

    if (! numerator || ! denominator)
        return { 0.0, "not a number: " + quotedWord (word) };

    // The minus sign is read as part of the number, so "-3/2" is refused here, as a part not above
    // 0, rather than as not a number.
    if (*numerator <= 0 || *denominator <= 0)
        return { 0.0, "a ratio's parts must be above 0: " + quotedWord (word) };

    // Parts held at the limit are no longer the numbers written.
    if (*numerator >= wholeNumberLimit || *denominator >= wholeNumberLimit)
        return { 0.0, "a ratio's parts must be below 10^18: " + quotedWord (word) };

    // For example, 3/2 gives 1200 × log2 1.5 ≈ 701.955 cents, and the word "2" gives 1200 cents.
    return { 1200.0 * std::log2 (static_cast<double> (*numerator) / static_cast<double> (*denominator)), {} };
}
} // namespace

ScalaReading<ScalaScale> ScalaScale::parse (std::string_view text, std::string_view fileName)
{
    const auto refuse = [fileName] (int line, std::string reason)
    {
        return ScalaReading<ScalaScale> { ScalaError { fileName, line, std::move (reason) } };
    };

    if (text.size() > largestScalaFile)
        return refuse (0, "larger than 1 MiB, too large for a scale");

    ScalaLines lines { text };

    const auto description = lines.nextNonComment();
    if (! description)
        return refuse (lines.lastLineNumber(), "the file ends before the description line");

    const auto countLine = lines.nextValue();
    if (! countLine)
        return refuse (lines.lastLineNumber(), "the file ends before the note count");

    const auto count = ScalaNumbers::readWholeNumber (countLine->firstWord());
    if (! count)
        return refuse (countLine->number, "the note count is not a whole number: " + quotedWord (countLine->firstWord()));
    if (*count < 1)
        return refuse (countLine->number, "a scale needs at least one pitch, its period");
    if (*count > largestDegreeCount)
        return refuse (countLine->number, "more than " + std::to_string (largestDegreeCount) + " degrees");

    const auto countText = std::to_string (*count);
    const auto countPlace = " on line " + std::to_string (countLine->number);

    ScalaScale scale;
    const auto blanks = " \t";
    const auto first = description->text.find_first_not_of (blanks);
    // Only the leading blanks are cut here; ScalaLines has already dropped the trailing ones.
    scale.descriptionText = first == std::string_view::npos ? std::string {} : std::string (description->text.substr (first));
    scale.cents.reserve (static_cast<std::size_t> (*count));
    scale.texts.reserve (static_cast<std::size_t> (*count));
    int periodLine = 0;

    while (const auto line = lines.nextValue())
    {
        // Any value line after the counted pitches is refused, at the first such line.
        if (static_cast<long long> (scale.cents.size()) == *count)
            return refuse (line->number, "more pitches than the note count of " + countText + countPlace);

        const auto word = line->firstWord();
        auto pitch = readPitch (word);
        if (! pitch.problem.empty())
            return refuse (line->number, std::move (pitch.problem));

        scale.cents.push_back (pitch.cents);
        scale.texts.emplace_back (word);
        // Keeps the line of the latest pitch, which ends up as the period's line, for the check
        // below.
        periodLine = line->number;
    }

    if (static_cast<long long> (scale.cents.size()) < *count)
        return refuse (lines.lastLineNumber(), "the file ends after " + std::to_string (scale.cents.size())
                                                   + " pitches; the note count" + countPlace + " is " + countText);

    // The count is at least 1 and equals the number of pitches read, so the last pitch, the
    // period, always exists here.
    if (! (scale.periodInCents() > 0.0))
        return refuse (periodLine, "the period (the last pitch) must lie above 0 cents");

    return scale;
}
