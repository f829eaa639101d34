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
}

void StepSequencer::start() noexcept
{
    running = true;
    stepCounter = -1;
    samplesUntilNextStep = 0.0;
    gateSamplesRemaining = 0.0;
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
    return stepCounter;
}

double StepSequencer::divisionLengthInQuarterNotes (int rateIndex) noexcept
{
    static constexpr std::array<double, 12> quarterNotes { 4.0, 2.0, 1.0, 0.5, 0.25, 0.125,
                                                          1.5, 0.75, 0.375,
                                                          2.0 / 3.0, 1.0 / 3.0, 1.0 / 6.0 };
    return quarterNotes[static_cast<std::size_t> (std::clamp (rateIndex, 0, 11))];
}
