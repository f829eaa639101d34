#pragma once

#include "tuning/ScalaReading.h"

#include <string>
#include <string_view>
#include <vector>

// A scale read from a Scala .scl file:
//
//     ! comments start with an exclamation mark
//     5-limit just major          <- the description (may be empty)
//     3                           <- the number of pitches that follow
//     5/4                         <- a ratio, or a whole number n for n/1
//     701.955 a perfect fifth     <- a value with a '.' is in cents
//     2/1                         <- the last pitch is the period
//
// The unison (degree 0, 0 cents) is implicit; the listed pitches are degrees
// 1 to n, and degree n, the period, is where the scale repeats. Blank lines
// after the description are skipped; anything after a value on its line is a
// note and ignored. The pitches need not rise, but the period must lie above
// the unison, or the scale would never leave its first octave.
//
// A scale exists only as `parse` made it, so every scale has 1 to 1024
// finite degrees and a period above 0 cents.
class ScalaScale
{
public:
    static constexpr int largestDegreeCount = 1024;

    // The scale in `text`, or why not; `fileName` names the file in errors.
    static ScalaReading<ScalaScale> parse (std::string_view text, std::string_view fileName);

    // The description line as written (its bytes are not checked as UTF-8),
    // without blanks at either end.
    const std::string& description() const noexcept { return descriptionText; }

    // Degrees 1 to n in cents, as listed; the last is the period.
    const std::vector<double>& degreesInCents() const noexcept { return cents; }

    // Each listed degree's value as the file writes it ("5/4", "701.955").
    const std::vector<std::string>& degreeTexts() const noexcept { return texts; }

    // n, the number of listed degrees: the scale's steps per period.
    int degreeCount() const noexcept { return static_cast<int> (cents.size()); }

    double periodInCents() const noexcept { return cents.back(); }

private:
    ScalaScale() = default;

    std::string descriptionText;
    std::vector<double> cents;
    std::vector<std::string> texts;
};
