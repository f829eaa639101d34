/*
 * Checks that each math member of QuillmereAudioProcessor answers exactly as a MathEngine built
 * over the processor's own runtime record. The test sets non-default controls in that record,
 * then, for each of the five families, compares every member with the engine bit for bit, over
 * negative and positive counters and over sampled points of the curve.
 */
#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "pattern/MathEngine.h"
#include "math/MathFamily.h"
#include "math/StepMappingModes.h"

#include <bit>
#include <cstdint>

namespace
{
// Raw bits of a double, and below of a float, so equal NaNs compare equal and 0.0 differs from
// -0.0.
std::uint64_t bitsOf (double v) { return std::bit_cast<std::uint64_t> (v); }
std::uint32_t bitsOf (float v) { return std::bit_cast<std::uint32_t> (v); }
} // namespace

// The processor's math members are what the sequencer, the display and the
// exports call; each must hand its arguments to an engine over the
// processor's own record, unchanged and in order.
TEST (ProcessorMathEngine, EveryMemberAnswersAsAnEngineOverTheProcessorsRecord)
{
    QuillmereAudioProcessor processor;
    // A reference to the record the processor owns, so settings written below reach it and the
    // engine built over it alike.
    auto& parameters = processor.runtime;
    const MathEngine engine { parameters };

    // Non-default knobs everywhere, so that a member reading another record
    // (or swapping two arguments) gives different bits.
    parameters.steps = 13;
    parameters.traversal = choiceIndex (Traversal::pingPong);
    parameters.pitchMode = choiceIndex (PitchSource::delta);
    parameters.wrapMode = choiceIndex (ValueWrap::soft);
    parameters.gateMode = choiceIndex (GateSource::threshold);
    parameters.gateThreshold = -0.2f;
    parameters.velocityMode = choiceIndex (VelocitySource::height);
    parameters.scale = 3;
    parameters.waveFormula = 6;
    parameters.geometryFormula = 12;
    parameters.sequenceFormula = 10;
    parameters.chaosFormula = 14;
    parameters.bitwiseFormula = 11;

    for (const auto family : { MathFamily::waves, MathFamily::geometry, MathFamily::sequences, MathFamily::chaos, MathFamily::bitwise })
    {
        // Set before anything is read, so members that dispatch on the family are checked for each
        // of the five.
        parameters.mathFamily = choiceIndex (family);
        SCOPED_TRACE (testing::Message() << "family " << choiceIndex (family));

        // Checked once per family, since the family is the only setting changed between passes.
        ASSERT_EQ (processor.getCycleLength(), engine.getCycleLength());

        for (int counter = -3; counter < 30; ++counter)
        {
            // In C++ the remainder takes the dividend's sign, so counters -3 ... -1 give formulas
            // -3 ... -1 and the members also see indices outside every family.
            const int formula = counter % 7;
            EXPECT_EQ (bitsOf (processor.evaluateWaveFormula (formula, counter, 9)), bitsOf (engine.evaluateWaveFormula (formula, counter, 9)));
            EXPECT_EQ (bitsOf (processor.evaluateGeometryCoordinate (formula, counter, 9).x), bitsOf (engine.evaluateGeometryCoordinate (formula, counter, 9).x));
            EXPECT_EQ (bitsOf (processor.evaluateSequenceFormula (formula, counter, 9)), bitsOf (engine.evaluateSequenceFormula (formula, counter, 9)));
            EXPECT_EQ (bitsOf (processor.evaluateChaosCoordinate (formula, counter, 9).y), bitsOf (engine.evaluateChaosCoordinate (formula, counter, 9).y));
            EXPECT_EQ (bitsOf (processor.evaluateBitwiseFormula (formula, counter, 9)), bitsOf (engine.evaluateBitwiseFormula (formula, counter, 9)));

            EXPECT_EQ (processor.getTraversedStep (counter, 9), engine.getTraversedStep (counter, 9));
            EXPECT_EQ (bitsOf (processor.evaluateCurrentFormula (counter, 9)), bitsOf (engine.evaluateCurrentFormula (counter, 9)));
            EXPECT_EQ (bitsOf (processor.evaluateScopeCoordinate (counter, 9).value), bitsOf (engine.evaluateScopeCoordinate (counter, 9).value));
            EXPECT_EQ (bitsOf (processor.applyPitchMapping (0.37, counter, 9)), bitsOf (engine.applyPitchMapping (0.37, counter, 9)));
            EXPECT_EQ (processor.evaluateGate (counter, 9, -0.1), engine.evaluateGate (counter, 9, -0.1));
            EXPECT_EQ (bitsOf (processor.evaluateVelocity (counter, 9, 0.4)), bitsOf (engine.evaluateVelocity (counter, 9, 0.4)));
            // 0.05 * counter runs from -0.15 to 1.45 and the root from 45 to 77, so values past 1
            // reach the note mapping too.
            EXPECT_EQ (processor.mapValueToScaleNote (0.05 * counter, 48 + counter), engine.mapValueToScaleNote (0.05 * counter, 48 + counter));

            // Every field of the pattern step is compared: integers and the gate directly,
            // floating-point fields by bits.
            const auto step = processor.evaluatePatternStep (counter, 55);
            const auto expected = engine.evaluatePatternStep (counter, 55);
            EXPECT_EQ (step.visitedStep, expected.visitedStep);
            EXPECT_EQ (bitsOf (step.rawValue), bitsOf (expected.rawValue));
            EXPECT_EQ (bitsOf (step.shapedValue), bitsOf (expected.shapedValue));
            EXPECT_EQ (step.gate, expected.gate);
            EXPECT_EQ (step.note, expected.note);
            EXPECT_EQ (bitsOf (step.velocity), bitsOf (expected.velocity));
            EXPECT_EQ (bitsOf (step.x), bitsOf (expected.x));
            EXPECT_EQ (bitsOf (step.y), bitsOf (expected.y));
        }

        // Every ninth point from 0 up to pointsPerCycle samples the curve without evaluating all
        // of it.
        for (int point = 0; point < CurvePoint::pointsPerCycle; point += 9)
        {
            const auto curve = processor.evaluateCurvePoint (point);
            const auto expected = engine.evaluateCurvePoint (point);
            EXPECT_EQ (curve.stepCounter, expected.stepCounter);
            EXPECT_EQ (bitsOf (curve.shapedValue), bitsOf (expected.shapedValue));
            EXPECT_EQ (curve.gate, expected.gate);
            EXPECT_EQ (bitsOf (curve.velocity), bitsOf (expected.velocity));
        }
    }
}
