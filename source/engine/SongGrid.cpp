#include "engine/SongGrid.h"

#include <algorithm>
#include <cmath>

namespace
{
// About 6 000 hours at 400 bpm: far beyond a song, and small enough that
// a line's number and its distance in samples stay exact in a double.
constexpr double furthestPosition = 1.0e8;
// A host that adds up its position block by block rounds by more than a
// double's last place; a thousandth of a sample is far below anything heard
// and far above that rounding.
constexpr double onSampleTolerance = 1.0e-3;
} // namespace

SongGrid::SongGrid (double quarterNotesAtFirstSample, double samplesPerQuarter, double stepLength, double swing) noexcept
    : firstSample (quarterNotesAtFirstSample),
      samplesPerQuarterNote (samplesPerQuarter),
      stepQuarterNotes (stepLength),
      swingQuarterNotes (std::clamp (std::isfinite (swing) ? swing : 0.0, 0.0, 1.0) * stepLength * 0.5)
{
}

bool SongGrid::isUsablePosition (double quarterNotes) noexcept
{
    return std::isfinite (quarterNotes) && std::abs (quarterNotes) <= furthestPosition;
}

double SongGrid::lineQuarterNotes (std::int64_t line) const noexcept
{
    const bool secondOfPair = (line & 1) != 0;
    return static_cast<double> (line) * stepQuarterNotes + (secondOfPair ? swingQuarterNotes : 0.0);
}

std::int64_t SongGrid::sampleOfLine (std::int64_t line) const noexcept
{
    const double exact = (lineQuarterNotes (line) - firstSample) * samplesPerQuarterNote;
    const double nearest = std::round (exact);
    const double sample = std::abs (exact - nearest) < onSampleTolerance ? nearest : std::ceil (exact);
    return static_cast<std::int64_t> (sample);
}

std::int64_t SongGrid::firstLineFrom (std::int64_t sample) const noexcept
{
    // One line before the one the position falls in, then forward: swing
    // moves a line by at most half a step, so a few lines settle it.
    const double position = firstSample + static_cast<double> (sample) / samplesPerQuarterNote;
    auto line = std::max<std::int64_t> (0, static_cast<std::int64_t> (std::floor (position / stepQuarterNotes)) - 1);

    while (sampleOfLine (line) < sample)
        ++line;

    return line;
}
