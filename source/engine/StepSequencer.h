#pragma once

#include <cstdint>

// The step clock: whether the pattern runs, which step of the cycle it is on,
// how many samples remain until the next step and until the open gate closes,
// and the root the pattern is played from. It counts; the engine decides what
// a step plays.
class StepSequencer
{
public:
    // Forgets everything, including the count of steps played.
    void prepare() noexcept;

    // From the top of the pattern, the first step due after `samplesToFirstStep`
    // (at once by default).
    void start (double samplesToFirstStep = 0.0) noexcept;
    // From the top of the pattern again while running: the step that sounds
    // keeps its gate, and the first step is due after `samplesToFirstStep`.
    void restart (double samplesToFirstStep) noexcept;
    void stop() noexcept;
    bool isRunning() const noexcept { return running; }

    bool isStepDue() const noexcept { return samplesUntilNextStep <= 0.0; }
    bool hasGateEnded() const noexcept { return gateSamplesRemaining <= 0.0; }

    // Moves on to the next position of a cycle of `cycleLength` and returns it.
    int advanceStep (int cycleLength) noexcept;
    // Moves to position `step` of a cycle of `cycleLength` (any whole number,
    // wrapped into the cycle) and returns it.
    int moveToStep (std::int64_t step, int cycleLength) noexcept;
    void openGate (double samples) noexcept { gateSamplesRemaining = samples; }
    void closeGate() noexcept { gateSamplesRemaining = 0.0; }
    void scheduleNextStep (double samples) noexcept { samplesUntilNextStep += samples; }
    void setSamplesUntilNextStep (double samples) noexcept { samplesUntilNextStep = samples; }

    // One sample has passed.
    void tick() noexcept
    {
        samplesUntilNextStep -= 1.0;
        gateSamplesRemaining -= 1.0;
    }

    int getStep() const noexcept { return stepCounter; }
    std::uint64_t getStepsPlayed() const noexcept { return stepsPlayed; }  // since prepare, rests included
    std::uint64_t getStepsSinceStart() const noexcept { return stepsSinceStart; }  // rests included

    // The key the pattern is built on: the latest key pressed, then the key
    // each step was played from.
    int getRoot() const noexcept { return rootNote; }
    void setRoot (int note) noexcept { rootNote = note; }

    // "1/1" ... "1/32", then dotted, then triplets, in quarter notes.
    static double divisionLengthInQuarterNotes (int rateIndex) noexcept;

private:
    bool running = false;
    int stepCounter = -1;
    double samplesUntilNextStep = 0.0;
    double gateSamplesRemaining = 0.0;
    std::uint64_t stepsPlayed = 0;
    std::uint64_t stepsSinceStart = 0;
    int rootNote = 60;
};
