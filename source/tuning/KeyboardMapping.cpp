/*
 * Parses a Scala .kbm text into a KeyboardMapping line by line through ScalaLines, stopping at the
 * first problem with the file name, a line number and a reason. The five header whole numbers are
 * read in a loop over a small table of names and upper bounds. The reference frequency and formal
 * octave come next, then entries until the text ends. Each value's line is kept, so errors found
 * later, when the mapping meets a scale, can still point into the file.
 */
#include "tuning/KeyboardMapping.h"

#include "tuning/ScalaLines.h"
#include "tuning/ScalaNumbers.h"

#include <climits>
#include <utility>

namespace
{
constexpr int highestKey = 127;

// A whole number in lowest ... highest, or why not.
struct WholeReading
{
    int value = 0;
    std::string problem;
};

// The bounds are compared on the parsed value before the cast to int, so an upper bound of INT_MAX
// keeps the cast within int.
WholeReading readWhole (std::string_view word, std::string_view what, long long lowest, long long highest)
{
    const auto number = ScalaNumbers::readWholeNumber (word);

    if (! number)
        return { 0, std::string (what) + " is not a whole number: " + quotedWord (word) };

    if (*number < lowest || *number > highest)
        return { 0, std::string (what) + " must be from " + std::to_string (lowest) + " to " + std::to_string (highest)
                        + ", not " + quotedWord (word) };

    return { static_cast<int> (*number), {} };
}
} // namespace

KeyboardMapping KeyboardMapping::standard()
{
    return {};
}

ScalaReading<KeyboardMapping> KeyboardMapping::parse (std::string_view text, std::string_view fileName)
{
    const auto refuse = [fileName] (int line, std::string reason)
    {
        return ScalaReading<KeyboardMapping> { ScalaError { fileName, line, std::move (reason) } };
    };

    if (text.size() > largestScalaFile)
        return refuse (0, "larger than 1 MiB, too large for a keyboard mapping");

    ScalaLines lines { text };
    KeyboardMapping mapping;
    mapping.file = fileName;

    // The first five header values, whole numbers each on its own line.
    struct Field
    {
        const char* what;
        int highest;
        int value = 0;
        int line = 0;
    };

    // Each field's upper bound: the map size up to largestMapSize, and the four keys up to 127.
    // All of them start at 0.
    Field header[] {
        { "the map size", largestMapSize },
        { "the first key", highestKey },
        { "the last key", highestKey },
        { "the middle key", highestKey },
        { "the reference key", highestKey },
    };

    for (auto& field : header)
    {
        const auto line = lines.nextValue();
        if (! line)
            return refuse (lines.lastLineNumber(), std::string ("the file ends before ") + field.what);

        auto number = readWhole (line->firstWord(), field.what, 0, field.highest);
        if (! number.problem.empty())
            return refuse (line->number, std::move (number.problem));

        field.value = number.value;
        field.line = line->number;
    }

    // The binding follows the table's order, which is the file's order.
    const auto& [sizeField, firstField, lastField, middleField, referenceField] = header;

    // A range that holds no key is a mistake rather than a way to silence the
    // keyboard, which an all-x map says plainly.
    if (lastField.value < firstField.value)
        return refuse (lastField.line, "the last key (" + std::to_string (lastField.value) + ") lies below the first key ("
                                      + std::to_string (firstField.value) + ") on line " + std::to_string (firstField.line));

    mapping.size = sizeField.value;
    mapping.first = firstField.value;
    mapping.last = lastField.value;
    mapping.middle = middleField.value;
    mapping.reference = referenceField.value;

    const auto frequencyLine = lines.nextValue();
    if (! frequencyLine)
        return refuse (lines.lastLineNumber(), "the file ends before the reference frequency");

    const auto hertz = ScalaNumbers::readDecimal (frequencyLine->firstWord());
    // The negated comparison also refuses NaN, which fails every comparison.
    if (! hertz || ! (*hertz > 0.0))
        return refuse (frequencyLine->number, "the reference frequency must be a finite number of Hz above 0, not "
                                                  + quotedWord (frequencyLine->firstWord()));
    mapping.frequency = *hertz;

    const auto octaveLine = lines.nextValue();
    if (! octaveLine)
        return refuse (lines.lastLineNumber(), "the file ends before the formal octave degree");

    // Any degree count a scale may have, and more: several periods per
    // repetition. The bound only keeps the key arithmetic within range.
    auto octave = readWhole (octaveLine->firstWord(), "the formal octave degree", 0, INT_MAX);
    if (! octave.problem.empty())
        return refuse (octaveLine->number, std::move (octave.problem));
    mapping.formalOctave = octave.value;

    const auto sizeText = std::to_string (mapping.size);

    while (const auto line = lines.nextValue())
    {
        // Checked before each new entry, so a map size of 0 refuses the first entry it meets, and
        // a size of 12 refuses the thirteenth.
        if (static_cast<int> (mapping.degrees.size()) == mapping.size)
            return refuse (line->number, "more entries than the map size of " + sizeText);

        const auto word = line->firstWord();

        if (word == "x" || word == "X")
        {
            // An empty optional marks a silent key.
            mapping.degrees.emplace_back();
        }
        else
        {
            auto degree = readWhole (word, "an entry", 0, INT_MAX);
            if (! degree.problem.empty())
                return refuse (line->number, std::move (degree.problem) + " (a scale degree or x)");

            mapping.degrees.emplace_back (degree.value);
        }

        // lines stays parallel to degrees, one line number per entry read.
        mapping.lines.push_back (line->number);
    }

    mapping.degrees.resize (static_cast<std::size_t> (mapping.size));
    mapping.lines.resize (static_cast<std::size_t> (mapping.size), 0);
    return mapping;
}
