#pragma once

#include "parameters/RuntimeParameters.h"
#include "pattern/CurvePoint.h"
#include "math/MathCoordinate.h"
#include "pattern/PatternStep.h"
#include "tuning/KeyboardTuning.h"

// From a sequencer step to music: which step of the pattern is visited, its raw
// value from the active family, the shaped value, and from that the note, the
// gate and the velocity. Every function is a pure function of the parameter
// record and its arguments, and nothing here depends on the plug-in framework,
// so the audio thread, the editor's display, the exports, the tools and the
// tests all compute the same bits from a plain RuntimeParameters.
//
// An engine is a view of a record it does not own: making one costs a
// pointer, so code that holds the record makes one where it needs it.
class MathEngine
{
public:
    explicit MathEngine (const RuntimeParameters& parameters) noexcept : runtime (parameters) {}

    // With a loaded tuning and `tuningDegrees` on, the notes walk the
    // tuning's degrees instead of the 12-note scale.
    MathEngine (const RuntimeParameters& parameters, const KeyboardTuning* keyboardTuning) noexcept
        : runtime (parameters), tuning (keyboardTuning)
    {
    }

    // The families. formulaIndex is the family's formula choice; an index
    // outside the family gives 0 (or the origin).
    double evaluateWaveFormula (int formulaIndex, int visitedStep, int stepCount) const noexcept;
    MathCoordinate evaluateGeometryCoordinate (int formulaIndex, int visitedStep, int stepCount) const noexcept;
    double evaluateSequenceFormula (int formulaIndex, int visitedStep, int stepCount) const noexcept;
    MathCoordinate evaluateChaosCoordinate (int formulaIndex, int visitedStep, int stepCount) const noexcept;
    double evaluateBitwiseFormula (int formulaIndex, int visitedStep, int stepCount) const noexcept;

    int getTraversedStep (int stepCounter, int stepCount) const noexcept;
    double evaluateCurrentFormula (int stepCounter, int stepCount) const noexcept;
    MathCoordinate evaluateScopeCoordinate (int stepCounter, int stepCount) const noexcept;
    double applyPitchMapping (double rawValue, int stepCounter, int stepCount) const noexcept;
    bool evaluateGate (int stepCounter, int stepCount, double shapedValue) const noexcept;
    float evaluateVelocity (int stepCounter, int stepCount, double shapedValue) const noexcept;
    // The note of an open step: the shaped value placed on the scale around
    // `root`, or on the loaded tuning's degrees counted from the root's.
    int mapValueToScaleNote (double shapedValue, int root) const noexcept;

    PatternStep evaluatePatternStep (int stepCounter, int root) const noexcept;
    CurvePoint evaluateCurvePoint (int pointIndex) const noexcept;
    // Sequencer positions before the pattern repeats: n, or 2n - 2 for "Ping Pong".
    int getCycleLength() const noexcept;

private:
    const RuntimeParameters& runtime;
    const KeyboardTuning* tuning = nullptr;
};
