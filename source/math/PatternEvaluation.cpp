/*
 * Assembles one sequencer step from a running counter, and samples the cycle for the curve
 * display. The formula value is shaped first, and gate, note and velocity all read that shaped
 * value. The scope point comes from the same coordinate as the raw value.
 */
#include "core/PluginProcessor.h"
#include "math/MathHelpers.h"

#include <algorithm>
#include <cmath>

// The step and curve records that the sequencer, the display snapshot and the
// command-line tool share, so that what is drawn, played and exported agree.

namespace
{
// Non-finite axes plot at the centre.
double scopeAxis (double v) noexcept { return std::isfinite (v) ? std::clamp (v, -1.0, 1.0) : 0.0; }
} // namespace

int QuillmereAudioProcessor::getCycleLength() const noexcept
{
    const int n = MathHelpers::effectiveStepCount (runtime.steps);
    // Ping-pong repeats neither end: n = 4 visits 0, 1, 2, 3, 2, 1, a cycle of 6.
    return runtime.traversal == pingPongTraversal ? std::max (2 * n - 2, 1) : n;
}

QuillmereAudioProcessor::PatternStep QuillmereAudioProcessor::evaluatePatternStep (int counter, int root) const noexcept
{
    const int steps = runtime.steps;
    const auto coordinate = evaluateScopeCoordinate (counter, steps);

    PatternStep step;
    step.visitedStep = getTraversedStep (counter, steps);
    step.rawValue = coordinate.value;
    step.shapedValue = applyPitchMapping (coordinate.value, counter, steps);
    step.gate = evaluateGate (counter, steps, step.shapedValue);
    // A closed gate gives note -1.
    step.note = step.gate ? mapValueToScaleNote (step.shapedValue, root) : -1;
    step.velocity = evaluateVelocity (counter, steps, step.shapedValue);
    step.x = scopeAxis (coordinate.x);
    step.y = scopeAxis (coordinate.y);
    return step;
}

QuillmereAudioProcessor::CurvePoint QuillmereAudioProcessor::evaluateCurvePoint (int pointIndex) const noexcept
{
    const int steps = runtime.steps;
    const int span = std::max (getCycleLength(), 2) - 1;

    CurvePoint point;
    // Spreads point indices over counters 0 ... span: with span 15, index 64 gives 64 / 127 * 15 =
    // 7.56, so counter 8.
    point.stepCounter = MathHelpers::roundHalfEvenToInt (static_cast<double> (pointIndex) / 127.0 * static_cast<double> (span));
    point.shapedValue = applyPitchMapping (evaluateCurrentFormula (point.stepCounter, steps), point.stepCounter, steps);
    point.gate = evaluateGate (point.stepCounter, steps, point.shapedValue);
    point.velocity = evaluateVelocity (point.stepCounter, steps, point.shapedValue);
    return point;
}
