#pragma once

#include "concurrency/RelaxedAtomicArray.h"
#include "tuning/KeyboardTuning.h"
#include "parameters/RuntimeParameters.h"
#include "pattern/PatternSnapshot.h"
#include "pattern/PatternStep.h"

#include <atomic>
#include <cstdint>

// The pattern the editor draws and the step being played, published by the
// audio thread for any other thread to copy without a lock. The pattern is
// recomputed a few entries per 64 samples after anything that shapes it has
// changed; a reader retries while a group is being written, so a copy never
// mixes two versions (concurrency/SequenceLock.h).
class PatternPublisher
{
public:
    // The publisher reads the engine's parameter record and tuning, which
    // outlive it; without a tuning the patterns are those of twelve equal steps.
    explicit PatternPublisher (const RuntimeParameters&, const KeyboardTuning* = nullptr) noexcept;

    // No step is playing, and the pattern is computed afresh.
    void prepare (int root, int maximumBlockSize) noexcept;

    // Once a block: notices a changed pattern and computes a few more entries.
    void update (int root, int numSamples) noexcept;
    // The tuning changed, and with it the notes of a pattern on its degrees.
    void followTuning() noexcept;

    // The step just played, at position `stepCounter` of a cycle.
    void publishStep (const PatternStep&, int stepCounter, int cycleLength) noexcept;
    // The pattern stopped: no step is playing. The scope point stays where it was.
    void clearLiveStep() noexcept;

    // Any thread.
    PatternSnapshot snapshot() const noexcept;

    // Audio thread: how many curve points the current pattern has so far.
    int getCurveProgress() const noexcept { return curveFillPosition; }

private:
    void invalidate() noexcept;
    std::uint64_t signatureOf (int root) const noexcept;

    const RuntimeParameters& runtime;
    const KeyboardTuning* tuning;

    // The step being played; liveSequence is odd while the group is written.
    std::atomic<std::uint64_t> liveSequence { 0 };
    std::atomic<float> liveX { 0.0f };
    std::atomic<float> liveY { 0.0f };
    std::atomic<int> liveNote { -1 };
    std::atomic<int> liveStep { -1 };
    std::atomic<int> playheadCurveIndex { -1 };  // read on its own, outside the group

    // Bumped whenever the pattern is invalidated, inside a group of
    // patternSequence together with what it labels.
    std::atomic<std::uint64_t> version { 0 };
    std::atomic<std::uint64_t> patternSequence { 0 };

    static constexpr int curvePoints = PatternSnapshot::curvePoints;
    static constexpr int maximumSteps = PatternSnapshot::maximumSteps;

    // What readers copy is atomic; the rest is the audio thread's own.
    RelaxedAtomicArray<float, curvePoints> curveValues, curveGates, curveVelocities;
    RelaxedAtomicArray<int, maximumSteps> stepNotes;
    RelaxedAtomicArray<float, maximumSteps> stepVelocities, stepX, stepY;
    std::atomic<int> validStepCount { 0 };  // stored with release once the step tables are filled
    std::atomic<int> stepCount { 16 };
    std::atomic<int> patternRoot { 60 };
    std::atomic<int> family { 0 };
    std::atomic<int> formula { 0 };
    std::atomic<float> stepLength { 0.25f };  // quarter notes
    std::atomic<float> gateLength { 0.72f };
    std::atomic<float> swing { 0.0f };

    std::uint64_t signature = 0;        // hash of every input that shapes the pattern
    int curveFillPosition = curvePoints;
    int stepFillPosition = maximumSteps;
    int countdown = 0;                  // samples until the next batch
};
