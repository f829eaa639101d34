#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

// Building the text of Scala files for the tuning tests.
namespace ScalaTestText
{
// The lines joined, each ended with LF.
inline std::string linesOf (const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines)
        text += line + "\n";
    return text;
}

// n equal steps of `periodCents`, each in cents with ten decimals, so that
// every value carries the '.' that makes it cents (1200 alone would be the
// ratio 1200/1).
inline std::vector<std::string> equalStepPitches (int steps, double periodCents)
{
    std::vector<std::string> pitches;
    for (int i = 1; i <= steps; ++i)
    {
        char digits[64];
        const auto end = std::to_chars (digits, digits + sizeof (digits), periodCents * i / steps, std::chars_format::fixed, 10).ptr;
        pitches.emplace_back (digits, end);
    }
    return pitches;
}

inline std::string scaleFile (const std::string& description, const std::vector<std::string>& pitches)
{
    std::vector<std::string> lines { "! " + description + ".scl", "!", description, std::to_string (pitches.size()), "!" };
    lines.insert (lines.end(), pitches.begin(), pitches.end());
    return linesOf (lines);
}

inline const std::vector<std::string> justMajorRatios { "16/15", "9/8", "6/5", "5/4", "4/3", "45/32",
                                                         "3/2", "8/5", "5/3", "9/5", "15/8", "2/1" };
} // namespace ScalaTestText
