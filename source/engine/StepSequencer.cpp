/*
 * Keeps the step clock's counters: prepare zeroes them all, start and restart arm the clock from
 * the top of the pattern, and advanceStep or moveToStep pick each step's position in the cycle.
 */
#include "engine/StepSequencer.h"

#include "math/MathHelpers.h"

#include <algorithm>
#include <array>
#include <cstddef>

void StepSequencer::prepare() noexcept
{
    running = false;
    stepCounter = -1;
    samplesUntilNextStep = 0.0;
    gateSamplesRemaining = 0.0;
    stepsPlayed = 0;
    stepsSinceStart = 0;
}

void StepSequencer::start (double samplesToFirstStep) noexcept
{
    restart (samplesToFirstStep);
    // Unlike restart, start also closes any open gate, so a note from before never carries into a
    // fresh start.
    gateSamplesRemaining = 0.0;
}

void StepSequencer::restart (double samplesToFirstStep) noexcept
{
    running = true;
    stepCounter = -1;
    samplesUntilNextStep = samplesToFirstStep;
    // stepsPlayed is kept, but stepsSinceStart goes back to 0, so swing pairs count anew from the
    // first step.
    stepsSinceStart = 0;
}

void StepSequencer::stop() noexcept
{
    running = false;
    samplesUntilNextStep = 0.0;
    gateSamplesRemaining = 0.0;
}

int StepSequencer::advanceStep (int cycleLength) noexcept
{
    stepCounter = MathHelpers::positiveModulo (stepCounter + 1, cycleLength);
    ++stepsPlayed;
    ++stepsSinceStart;
    return stepCounter;
}

int StepSequencer::moveToStep (std::int64_t step, int cycleLength) noexcept
{
    const auto cycle = static_cast<std::int64_t> (std::max (1, cycleLength));
    // A negative step wraps upward: step -1 in a cycle of 16 gives 15. A cycle below 1 counts as
    // 1.
    stepCounter = static_cast<int> (((step % cycle) + cycle) % cycle);
    ++stepsPlayed;
    ++stepsSinceStart;
    return stepCounter;
}

double StepSequencer::divisionLengthInQuarterNotes (int rateIndex) noexcept
{
    static constexpr std::array<double, 12> quarterNotes { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125,
                                                          1.5, 0.75, 0.375,
                                                          2.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0 };
    // An index out of range takes the nearest end: 20 gives index 11, a sixth of a quarter note.
    return quarterNotes[static_cast<std::size_t> (std::clamp (rateIndex, 0, 11))];
}
