#pragma once

#include <cstdint>

// The song's grid of steps as one block sees it. Line n of the grid lies at
// n step lengths from the song's start, in quarter notes; with swing, each
// odd line (the second step of a pair, pairs counted from the song's start)
// lies later by swing times half a step. A step starts on the first sample at
// or after its line; a line less than a thousandth of a sample away from a
// sample's start counts as on that sample, so that a line the host's position
// puts exactly on a sample is not pushed to the next one by rounding.
//
// Within the block, the position moves on at the block's tempo from the
// host's position at its first sample; the next block starts again from the
// host's own position, which is how tempo changes and ramps are followed.
class SongGrid
{
public:
    SongGrid() = default;
    SongGrid (double quarterNotesAtFirstSample, double samplesPerQuarterNote, double stepQuarterNotes, double swing) noexcept;

    // Where line `line` lies, in quarter notes from the song's start.
    double lineQuarterNotes (std::int64_t line) const noexcept;

    // The sample, counted from the block's first, on which line `line` starts
    // its step (negative for a line before the block).
    std::int64_t sampleOfLine (std::int64_t line) const noexcept;

    // The first line at or after the song's start whose step starts at or
    // after `sample`: the line a pattern started at that sample waits for. A
    // position before the song's start (a pre-roll) waits for line 0.
    std::int64_t firstLineFrom (std::int64_t sample) const noexcept;

    double getStepQuarterNotes() const noexcept { return stepQuarterNotes; }
    double getQuarterNotesAtFirstSample() const noexcept { return firstSample; }
    double getSamplesPerQuarterNote() const noexcept { return samplesPerQuarterNote; }

    // A host position this grid can place lines from: finite and within a
    // range whose line numbers and sample offsets stay exact.
    static bool isUsablePosition (double quarterNotes) noexcept;

private:
    double firstSample = 0.0;
    double samplesPerQuarterNote = 1.0;
    double stepQuarterNotes = 0.25;
    double swingQuarterNotes = 0.0;
};
