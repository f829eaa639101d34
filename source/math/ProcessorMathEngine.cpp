/*
 * Forwards each of the processor's math members to a MathEngine built over the runtime parameter
 * record, so the formulas live in one place. A fresh engine is built for every call, so each call
 * reads the record as it stands at that moment. The static asserts keep the processor's own
 * constants equal to the engine's.
 */
#include "core/PluginProcessor.h"

#include "math/StepMappingModes.h"

// The processor's math members hand their calls to an engine over the
// processor's own parameter record; the engine holds only a reference, so
// making one per call costs nothing on the audio thread.

static_assert (QuillmereAudioProcessor::pingPongTraversal == static_cast<int> (Traversal::pingPong));
// Both sides must agree on how many curve points make one cycle.
static_assert (QuillmereAudioProcessor::displayCurvePoints == CurvePoint::pointsPerCycle);

// The five family entry points take a step already mapped by traversal. Geometry and chaos return
// a plotted point, and the other three a bare value.
double QuillmereAudioProcessor::evaluateWaveFormula (int formulaIndex, int visitedStep, int stepCount) const noexcept
{
    return MathEngine (runtime).evaluateWaveFormula (formulaIndex, visitedStep, stepCount);
}

MathCoordinate QuillmereAudioProcessor::evaluateGeometryCoordinate (int formulaIndex, int visitedStep, int stepCount) const noexcept
{
    return MathEngine (runtime).evaluateGeometryCoordinate (formulaIndex, visitedStep, stepCount);
}

double QuillmereAudioProcessor::evaluateSequenceFormula (int formulaIndex, int visitedStep, int stepCount) const noexcept
{
    return MathEngine (runtime).evaluateSequenceFormula (formulaIndex, visitedStep, stepCount);
}

MathCoordinate QuillmereAudioProcessor::evaluateChaosCoordinate (int formulaIndex, int visitedStep, int stepCount) const noexcept
{
    return MathEngine (runtime).evaluateChaosCoordinate (formulaIndex, visitedStep, stepCount);
}

double QuillmereAudioProcessor::evaluateBitwiseFormula (int formulaIndex, int visitedStep, int stepCount) const noexcept
{
    return MathEngine (runtime).evaluateBitwiseFormula (formulaIndex, visitedStep, stepCount);
}

// Maps a running counter onto the pattern step that the current traversal visits.
int QuillmereAudioProcessor::getTraversedStep (int step, int stepCount) const noexcept
{
    return MathEngine (runtime).getTraversedStep (step, stepCount);
}

double QuillmereAudioProcessor::evaluateCurrentFormula (int step, int stepCount) const noexcept
{
    return MathEngine (runtime).evaluateCurrentFormula (step, stepCount);
}

// Returns the formula value together with the point the scope draws for it.
MathCoordinate QuillmereAudioProcessor::evaluateScopeCoordinate (int step, int stepCount) const noexcept
{
    return MathEngine (runtime).evaluateScopeCoordinate (step, stepCount);
}

// Shaping comes first: the gate, velocity and note members below take the shaped value, not the
// raw one.
double QuillmereAudioProcessor::applyPitchMapping (double rawValue, int step, int stepCount) const noexcept
{
    return MathEngine (runtime).applyPitchMapping (rawValue, step, stepCount);
}

bool QuillmereAudioProcessor::evaluateGate (int step, int stepCount, double shapedValue) const noexcept
{
    return MathEngine (runtime).evaluateGate (step, stepCount, shapedValue);
}

float QuillmereAudioProcessor::evaluateVelocity (int step, int stepCount, double shapedValue) const noexcept
{
    return MathEngine (runtime).evaluateVelocity (step, stepCount, shapedValue);
}

int QuillmereAudioProcessor::mapValueToScaleNote (double shapedValue, int root) const noexcept
{
    return MathEngine (runtime).mapValueToScaleNote (shapedValue, root);
}

QuillmereAudioProcessor::PatternStep QuillmereAudioProcessor::evaluatePatternStep (int step, int root) const noexcept
{
    return MathEngine (runtime).evaluatePatternStep (step, root);
}

QuillmereAudioProcessor::CurvePoint QuillmereAudioProcessor::evaluateCurvePoint (int pointIndex) const noexcept
{
    return MathEngine (runtime).evaluateCurvePoint (pointIndex);
}

// Counters per full pass; the curve display spreads its points over one such cycle.
int QuillmereAudioProcessor::getCycleLength() const noexcept
{
    return MathEngine (runtime).getCycleLength();
}
