#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "math/golden/ChaosBitwiseGolden.inc"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
std::uint64_t bitsOf (double v) { return std::bit_cast<std::uint64_t> (v); }

enum Traversal { forward = 0, reverse, pingPong, goldenJump, primeJump, bitReverse };
enum Family { waves = 0, geometry, sequences, chaos, bitwise };
enum Wrap { clampWrap = 0, wrapAround, fold, soft };
enum PitchSource { valueSource = 0, absoluteSource, deltaSource, alternatingSource };
enum GateMode { fixedGate = 0, positiveGate, thresholdGate, fibonacciGate, thueMorseGate, primeGate, sierpinskiGate, magnitudeGate };
enum VelocityMode { fixedVelocity = 0, magnitudeVelocity, heightVelocity, goldenVelocity, logisticVelocity };

constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The curve exponent written the other way round: 0.35 * (3 / 0.35)^curve.
double curved (double w, double curve)
{
    const double exponent = 0.35 * std::pow (3.0 / 0.35, curve);
    return std::copysign (std::pow (std::abs (w), exponent), w);
}

std::vector<int> visitedSteps (const QuillmereAudioProcessor& processor, int firstCounter, int count, int steps)
{
    std::vector<int> visited;

    for (int counter = firstCounter; counter < firstCounter + count; ++counter)
        visited.push_back (processor.getTraversedStep (counter, steps));

    return visited;
}
} // namespace

//==============================================================================
// Traversal

TEST (StepMappingTraversal, VisitsTheDocumentedOrders)
{
    struct Row
    {
        const char* what;
        int traversal, family, steps, firstCounter;
        std::vector<int> expected;
    };

    const Row rows[] {
        { "forward", forward, waves, 5, 0, { 0, 1, 2, 3, 4, 0, 1 } },
        { "forward looks back from counter 0 to the end", forward, waves, 16, -1, { 15, 0 } },
        { "reverse", reverse, waves, 16, 0, { 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15 } },
        { "ping pong over 2n - 2 counters", pingPong, waves, 4, 0, { 0, 1, 2, 3, 2, 1, 0 } },
        { "ping pong wraps negative counters", pingPong, waves, 4, -2, { 2, 1, 0 } },
        { "golden jump", goldenJump, waves, 16, 0, { 0, 9, 3 } },
        { "prime jump, Waves: stride 59", primeJump, waves, 16, 0, { 0, 11, 6, 1, 12 } },
        { "prime jump, Geometry: stride 5", primeJump, geometry, 16, 0, { 0, 5, 10, 15, 4 } },
        // start = (3 * 4 + 7) mod 17 = 2: prime 5, coprime to 7.
        { "prime jump, Bitwise, 7 steps", primeJump, bitwise, 7, 0, { 0, 5, 3, 1, 6, 4, 2 } },
        // start = (9 + 6) mod 17 = 15: 53 is coprime to 6.
        { "prime jump, Chaos, 6 steps", primeJump, chaos, 6, 0, { 0, 5, 4, 3, 2, 1 } },
        { "bit reverse of 8", bitReverse, waves, 8, 0, { 0, 4, 2, 6, 1, 5, 3, 7 } },
        { "bit reverse skips 6 and 7", bitReverse, waves, 6, 0, { 0, 4, 2, 1, 5, 3 } },
        { "bit reverse wraps the counter", bitReverse, waves, 6, -1, { 3, 0 } },
        { "fewer than three steps count as two", forward, waves, 1, 0, { 0, 1, 0 } },
    };

    QuillmereAudioProcessor processor;

    for (const auto& row : rows)
    {
        processor.runtime.traversal = row.traversal;
        processor.runtime.mathFamily = row.family;
        EXPECT_EQ (visitedSteps (processor, row.firstCounter, static_cast<int> (row.expected.size()), row.steps), row.expected) << row.what;
    }
}

TEST (StepMappingTraversal, PrimeJumpMultipliesInThirtyTwoBits)
{
    QuillmereAudioProcessor processor;
    processor.runtime.traversal = primeJump;
    processor.runtime.mathFamily = waves;  // 7 steps: start 7, prime 19

    // 200000000 * 19 = 3800000000 wraps to -494967296, which is 2 mod 7
    // (the unwrapped product would give 6).
    EXPECT_EQ (processor.getTraversedStep (200000000, 7), 2);
}

TEST (StepMappingTraversal, EveryOrderVisitsEachStepOfACycle)
{
    QuillmereAudioProcessor processor;

    for (const int traversal : { forward, reverse, primeJump, bitReverse })
        for (const int steps : { 4, 5, 6, 7, 12, 16, 17, 33, 64 })
        {
            processor.runtime.traversal = traversal;
            auto visited = visitedSteps (processor, 0, steps, steps);
            std::sort (visited.begin(), visited.end());

            for (int i = 0; i < steps; ++i)
                ASSERT_EQ (visited[static_cast<size_t> (i)], i) << "traversal " << traversal << ", " << steps << " steps";
        }
}

TEST (StepMappingTraversal, GoldenJumpAndPingPongStayInRange)
{
    QuillmereAudioProcessor processor;

    for (const int traversal : { pingPong, goldenJump })
        for (const int steps : { 4, 7, 64 })
            for (int counter = -200; counter < 200; ++counter)
            {
                processor.runtime.traversal = traversal;
                const int t = processor.getTraversedStep (counter, steps);
                ASSERT_GE (t, 0);
                ASSERT_LT (t, steps);
            }
}

//==============================================================================
// Formula dispatch and scope point

TEST (StepMappingDispatch, CurrentFormulaEvaluatesTheVisitedStepOfTheActiveFamily)
{
    QuillmereAudioProcessor processor;
    processor.runtime.traversal = reverse;
    processor.runtime.bitwiseFormula = 10;
    processor.runtime.chaosFormula = 4;

    processor.runtime.mathFamily = bitwise;
    EXPECT_EQ (bitsOf (processor.evaluateCurrentFormula (2, 16)), bitsOf (processor.evaluateBitwiseFormula (10, 13, 16)));

    processor.runtime.mathFamily = chaos;
    EXPECT_EQ (bitsOf (processor.evaluateCurrentFormula (2, 16)), bitsOf (processor.evaluateChaosCoordinate (4, 13, 16).value));

    processor.runtime.mathFamily = 5;
    EXPECT_EQ (bitsOf (processor.evaluateCurrentFormula (2, 16)), bitsOf (0.0));
}

TEST (StepMappingDispatch, ScopePointOfBitwiseIsPositionAcrossAndValueUp)
{
    QuillmereAudioProcessor processor;
    processor.runtime.mathFamily = bitwise;

    for (int formula = 0; formula < 20; ++formula)
    {
        processor.runtime.bitwiseFormula = formula;

        for (int step = 0; step < 7; ++step)
        {
            const auto point = processor.evaluateScopeCoordinate (step, 7);
            const double value = processor.evaluateBitwiseFormula (formula, step, 7);
            EXPECT_EQ (bitsOf (point.x), bitsOf (2.0 * step / 7.0 - 1.0));
            EXPECT_EQ (bitsOf (point.y), bitsOf (value));
            EXPECT_EQ (bitsOf (point.value), bitsOf (processor.evaluateCurrentFormula (step, 7)));
        }
    }
}

TEST (StepMappingDispatch, ScopePointOfChaosIsTheFamilysOwnPoint)
{
    QuillmereAudioProcessor processor;
    processor.runtime.mathFamily = chaos;
    processor.runtime.traversal = goldenJump;

    for (const int formula : { 0, 6, 11, 18 })
    {
        processor.runtime.chaosFormula = formula;

        for (int step = 0; step < 16; ++step)
        {
            const auto point = processor.evaluateScopeCoordinate (step, 16);
            const auto expected = processor.evaluateChaosCoordinate (formula, processor.getTraversedStep (step, 16), 16);
            EXPECT_EQ (bitsOf (point.x), bitsOf (expected.x));
            EXPECT_EQ (bitsOf (point.y), bitsOf (expected.y));
            EXPECT_EQ (bitsOf (point.value), bitsOf (processor.evaluateCurrentFormula (step, 16)));
        }
    }
}

TEST (StepMappingDispatch, ScopePointOfWavesRunsFromMinusOneToOneMinusTwoOverN)
{
    QuillmereAudioProcessor processor;
    processor.runtime.mathFamily = waves;

    EXPECT_EQ (processor.evaluateScopeCoordinate (0, 16).x, -1.0);
    EXPECT_EQ (processor.evaluateScopeCoordinate (15, 16).x, 1.0 - 2.0 / 16.0);
    EXPECT_EQ (bitsOf (processor.evaluateScopeCoordinate (3, 16).value), bitsOf (processor.evaluateCurrentFormula (3, 16)));
}

TEST (StepMappingDispatch, UnknownFamilyGivesTheOrigin)
{
    QuillmereAudioProcessor processor;
    processor.runtime.mathFamily = 9;
    const auto point = processor.evaluateScopeCoordinate (3, 16);
    EXPECT_EQ (point.x, 0.0);
    EXPECT_EQ (point.y, 0.0);
    EXPECT_EQ (point.value, 0.0);
}

//==============================================================================
// Value shaping

TEST (StepMappingShaping, MatchesReferenceModelBitForBit)
{
    QuillmereAudioProcessor processor;
    const auto& chaosDefaults = ChaosBitwiseGolden::chaosSettings[0];
    processor.runtime.chaosSeedX = static_cast<float> (chaosDefaults.seedX);
    processor.runtime.chaosSeedY = static_cast<float> (chaosDefaults.seedY);
    processor.runtime.chaosEnergy = static_cast<float> (chaosDefaults.energy);
    processor.runtime.chaosIterations = chaosDefaults.iterations;
    processor.runtime.bitShiftA = 5;
    processor.runtime.bitShiftB = 8;
    processor.runtime.bitMask = 63;
    processor.runtime.bitStride = 5;

    for (const auto& c : ChaosBitwiseGolden::pitchCases)
    {
        processor.runtime.mathFamily = c.family;
        processor.runtime.chaosFormula = c.chaosFormula;
        processor.runtime.bitwiseFormula = c.bitwiseFormula;
        processor.runtime.traversal = c.traversal;
        processor.runtime.pitchMode = c.pitchMode;
        processor.runtime.wrapMode = c.wrapMode;
        processor.runtime.valueCurve = static_cast<float> (c.curve);
        processor.runtime.valueOffset = static_cast<float> (c.offset);

        EXPECT_EQ (bitsOf (processor.applyPitchMapping (c.rawValue, c.stepCounter, c.stepCount)), bitsOf (c.shaped))
            << "pitch " << c.pitchMode << ", wrap " << c.wrapMode << ", curve " << c.curve << ", offset " << c.offset
            << ", raw " << c.rawValue << ", counter " << c.stepCounter << " of " << c.stepCount;
    }
}

TEST (StepMappingShaping, WrapModesBeforeTheCurve)
{
    struct Row
    {
        const char* what;
        int wrapMode;
        double raw;
        float offset;
        double wrapped;
    };

    const Row rows[] {
        { "clamp limits", clampWrap, 1.5, 0.0f, 1.0 },
        { "clamp adds the offset first", clampWrap, 0.25, -2.0f, -1.0 },
        { "clamp turns infinity into 0", clampWrap, infinity, 0.0f, 0.0 },
        { "clamp turns NaN into 0", clampWrap, notANumber, 0.0f, 0.0 },
        { "wrap maps 1 to -1", wrapAround, 1.0, 0.0f, -1.0 },
        { "wrap maps 1.5 to -0.5", wrapAround, 1.5, 0.0f, -0.5 },
        { "wrap maps -1.25 to 0.75", wrapAround, -1.25, 0.0f, 0.75 },
        { "wrap with offset", wrapAround, 0.5, 1.0f, -0.5 },
        { "fold maps 1.5 to 0.5", fold, 1.5, 0.0f, 0.5 },
        { "fold maps -1.5 to -0.5", fold, -1.5, 0.0f, -0.5 },
        { "fold maps 3.5 to -0.5", fold, 3.5, 0.0f, -0.5 },
        { "fold leaves 1 at 1", fold, 1.0, 0.0f, 1.0 },
        { "fold with offset", fold, 0.75, 0.5f, 0.75 },
        { "soft is tanh", soft, 0.5, 0.0f, std::tanh (0.5) },
        { "soft of infinity is 1", soft, infinity, 0.0f, 1.0 },
    };

    QuillmereAudioProcessor processor;

    for (const float curve : { 0.0f, 0.5f, 1.0f })
        for (const auto& row : rows)
        {
            processor.runtime.wrapMode = row.wrapMode;
            processor.runtime.valueOffset = row.offset;
            processor.runtime.valueCurve = curve;
            EXPECT_NEAR (processor.applyPitchMapping (row.raw, 0, 16), curved (row.wrapped, curve), 1.0e-12)
                << row.what << ", curve " << curve;
        }
}

TEST (StepMappingShaping, CurveShapesHalfAsDocumented)
{
    struct Row
    {
        float curve;
        double expected, tolerance;
    };

    constexpr Row rows[] {
        { 1.0f, 0.125, 1.0e-9 },
        { 0.0f, 0.785, 1.0e-3 },
        { 0.5f, 0.5, 1.0e-2 },
    };

    QuillmereAudioProcessor processor;
    processor.runtime.wrapMode = clampWrap;

    for (const auto& row : rows)
    {
        processor.runtime.valueCurve = row.curve;
        EXPECT_NEAR (processor.applyPitchMapping (0.5, 0, 16), row.expected, row.tolerance) << "curve " << row.curve;
        EXPECT_NEAR (processor.applyPitchMapping (-0.5, 0, 16), -row.expected, row.tolerance) << "curve " << row.curve;
    }
}

TEST (StepMappingShaping, CurveOutsideItsRangeNeverLeavesUnitRange)
{
    QuillmereAudioProcessor processor;
    processor.runtime.wrapMode = clampWrap;

    for (const float curve : { -40.0f, -1.0f, 2.0f, 40.0f })
        for (const double raw : { -1.0, -0.5, 0.0, 0.3, 1.0 })
        {
            processor.runtime.valueCurve = curve;
            const double shaped = processor.applyPitchMapping (raw, 0, 16);
            EXPECT_TRUE (std::isfinite (shaped));
            EXPECT_LE (std::abs (shaped), 1.0);
        }
}

// Each pitch source replaces the raw value by another number and then shapes
// it like "Value" would.
TEST (StepMappingShaping, PitchSourcesFeedTheSameShaping)
{
    QuillmereAudioProcessor source, plain;
    source.runtime.mathFamily = plain.runtime.mathFamily = bitwise;
    source.runtime.bitwiseFormula = plain.runtime.bitwiseFormula = 10;
    source.runtime.valueOffset = plain.runtime.valueOffset = 0.3f;

    for (const int traversal : { forward, reverse, pingPong })
    {
        source.runtime.traversal = plain.runtime.traversal = traversal;

        for (const int counter : { 0, 1, 2, 7 })
            for (const double raw : { -0.8, 0.0, 0.45 })
            {
                SCOPED_TRACE (testing::Message() << "traversal " << traversal << ", counter " << counter << ", raw " << raw);

                source.runtime.pitchMode = absoluteSource;
                EXPECT_EQ (bitsOf (source.applyPitchMapping (raw, counter, 16)), bitsOf (plain.applyPitchMapping (2.0 * std::abs (raw) - 1.0, counter, 16)));

                // The parity of the counter decides, not that of the visited step.
                source.runtime.pitchMode = alternatingSource;
                const double alternated = (counter % 2 != 0) ? -raw : raw;
                EXPECT_EQ (bitsOf (source.applyPitchMapping (raw, counter, 16)), bitsOf (plain.applyPitchMapping (alternated, counter, 16)));

                // Counter 0 looks back at counter -1, the end of the pattern.
                source.runtime.pitchMode = deltaSource;
                const double previous = plain.evaluateCurrentFormula (counter - 1, 16);
                EXPECT_EQ (bitsOf (source.applyPitchMapping (raw, counter, 16)), bitsOf (plain.applyPitchMapping (std::tanh ((raw - previous) * 2.5), counter, 16)));
            }
    }

    source.runtime.pitchMode = deltaSource;
    EXPECT_EQ (bitsOf (source.applyPitchMapping (infinity, 3, 16)), bitsOf (plain.applyPitchMapping (0.0, 3, 16)));
    EXPECT_EQ (bitsOf (source.applyPitchMapping (notANumber, 3, 16)), bitsOf (plain.applyPitchMapping (0.0, 3, 16)));
}

//==============================================================================
// Gates

TEST (StepMappingGate, StepPatternsOpenAtTheDocumentedSteps)
{
    struct Row
    {
        const char* what;
        int gateMode, traversal;
        std::vector<bool> expected;  // counters 0, 1, 2, ... of 16 steps
    };

    const Row rows[] {
        { "fixed", fixedGate, forward, { true, true, true, true } },
        { "thue-morse", thueMorseGate, forward, { false, true, true, false, true, false, false, true } },
        { "thue-morse reads the visited step", thueMorseGate, reverse, { false, true, true, false } },
        { "prime", primeGate, forward, { true, true, false, true, false, true, false, false, false, true, false, true } },
        { "fibonacci word", fibonacciGate, forward, { false, true, false, false, true, false, true, false, false, true, false, false } },
        { "sierpinski", sierpinskiGate, forward, { true, true, false } },
    };

    QuillmereAudioProcessor processor;

    for (const auto& row : rows)
    {
        processor.runtime.gateMode = row.gateMode;
        processor.runtime.traversal = row.traversal;

        for (size_t counter = 0; counter < row.expected.size(); ++counter)
            EXPECT_EQ (processor.evaluateGate (static_cast<int> (counter), 16, 0.0), row.expected[counter]) << row.what << ", counter " << counter;
    }
}

TEST (StepMappingGate, ValueGatesCompareTheShapedValue)
{
    struct Row
    {
        const char* what;
        int gateMode;
        float threshold;
        double shaped;
        bool open;
    };

    const Row rows[] {
        { "positive at 0", positiveGate, 0.0f, 0.0, true },
        { "positive below 0", positiveGate, 0.0f, -0.01, false },
        { "positive NaN", positiveGate, 0.0f, notANumber, false },
        { "threshold reached", thresholdGate, 0.25f, 0.25, true },
        { "threshold missed", thresholdGate, 0.25f, 0.2, false },
        { "negative threshold", thresholdGate, -0.5f, -0.4, true },
        { "magnitude of a negative value", magnitudeGate, 0.5f, -0.6, true },
        { "magnitude against a negative threshold", magnitudeGate, -0.5f, 0.4, false },
        { "magnitude reached", magnitudeGate, -0.5f, -0.5, true },
        { "fixed ignores NaN", fixedGate, 0.0f, notANumber, true },
    };

    QuillmereAudioProcessor processor;

    for (const auto& row : rows)
    {
        processor.runtime.gateMode = row.gateMode;
        processor.runtime.gateThreshold = row.threshold;
        EXPECT_EQ (processor.evaluateGate (3, 16, row.shaped), row.open) << row.what;
    }
}

TEST (StepMappingGate, SierpinskiUsesTheStepCountAsModulus)
{
    QuillmereAudioProcessor processor;
    processor.runtime.gateMode = sierpinskiGate;

    // t = 1: (4 mod 16) AND 1 = 0 opens; t = 2: 7 AND 2 = 2 closes.
    EXPECT_TRUE (processor.evaluateGate (1, 16, 0.0));
    EXPECT_FALSE (processor.evaluateGate (2, 16, 0.0));

    // With 5 steps, t = 3: (10 mod 5) AND 3 = 0 opens; t = 4: 3 AND 4 = 0 opens.
    EXPECT_TRUE (processor.evaluateGate (3, 5, 0.0));
    EXPECT_TRUE (processor.evaluateGate (4, 5, 0.0));
    // t = 1: 4 AND 1 = 0 opens; t = 2: 2 AND 2 closes.
    EXPECT_TRUE (processor.evaluateGate (1, 5, 0.0));
    EXPECT_FALSE (processor.evaluateGate (2, 5, 0.0));
}

//==============================================================================
// Velocities

TEST (StepMappingVelocity, MatchesReferenceModelBitForBit)
{
    QuillmereAudioProcessor processor;
    processor.runtime.mathFamily = waves;

    for (const auto& c : ChaosBitwiseGolden::velocityCases)
    {
        processor.runtime.velocityMode = c.velocityMode;
        processor.runtime.traversal = c.traversal;
        processor.runtime.chaosSeedX = static_cast<float> (c.seedX);
        processor.runtime.chaosEnergy = static_cast<float> (c.energy);
        processor.runtime.velocityDepth = static_cast<float> (c.depth);

        const float velocity = processor.evaluateVelocity (c.stepCounter, c.stepCount, c.shaped);
        EXPECT_EQ (std::bit_cast<std::uint32_t> (velocity), std::bit_cast<std::uint32_t> (static_cast<float> (c.velocity)))
            << "mode " << c.velocityMode << ", traversal " << c.traversal << ", counter " << c.stepCounter
            << " of " << c.stepCount << ", shaped " << c.shaped;
    }
}

TEST (StepMappingVelocity, LevelsAndDepth)
{
    struct Row
    {
        const char* what;
        int mode;
        float depth;
        double shaped;
        float expected;
    };

    const Row rows[] {
        { "height never goes below 0.08", heightVelocity, 1.0f, -1.0, 0.08f },
        { "height at the top", heightVelocity, 1.0f, 1.0, 1.0f },
        { "height in the middle", heightVelocity, 1.0f, 0.0, 0.5f },
        { "magnitude", magnitudeVelocity, 1.0f, -0.75, 0.75f },
        { "magnitude beyond 1 is limited", magnitudeVelocity, 1.0f, -3.0, 1.0f },
        { "depth lifts the floor", magnitudeVelocity, 0.5f, 0.0, 0.5f },
        { "depth 0 plays everything at 1", heightVelocity, 0.0f, -1.0, 1.0f },
        { "fixed", fixedVelocity, 0.65f, -1.0, 1.0f },
        { "unknown mode plays as fixed", 9, 0.65f, -1.0, 1.0f },
        { "golden at step 0: frac (phi)", goldenVelocity, 1.0f, 0.0, static_cast<float> (1.618033988749895 - 1.0) },
    };

    QuillmereAudioProcessor processor;

    for (const auto& row : rows)
    {
        processor.runtime.velocityMode = row.mode;
        processor.runtime.velocityDepth = row.depth;
        EXPECT_EQ (processor.evaluateVelocity (0, 16, row.shaped), row.expected) << row.what;
    }
}

TEST (StepMappingVelocity, LogisticIteratesFivePlusTheVisitedStepTimes)
{
    QuillmereAudioProcessor processor;
    processor.runtime.velocityMode = logisticVelocity;
    processor.runtime.velocityDepth = 1.0f;
    processor.runtime.traversal = reverse;

    const double r = 3.45 + 0.545 * static_cast<double> (0.72f);
    double x = 0.08 + 0.84 * static_cast<double> (0.31f);

    for (int i = 0; i < 5 + 13; ++i)
        x = (r * x) * (1.0 - x);

    // Counter 2 of 16 in reverse visits step 13.
    EXPECT_EQ (processor.evaluateVelocity (2, 16, 0.0), static_cast<float> (std::clamp (x, 0.08, 1.0)));
}

TEST (StepMappingVelocity, StaysWithinItsRangeForEveryMode)
{
    QuillmereAudioProcessor processor;

    for (int mode = 0; mode < 5; ++mode)
        for (const float depth : { 0.0f, 0.3f, 1.0f })
            for (const double shaped : { -1.0, -0.2, 0.0, 0.6, 1.0 })
                for (int counter = 0; counter < 16; ++counter)
                {
                    processor.runtime.velocityMode = mode;
                    processor.runtime.velocityDepth = depth;
                    const float velocity = processor.evaluateVelocity (counter, 16, shaped);
                    ASSERT_GE (velocity, 0.08f);
                    ASSERT_LE (velocity, 1.0f);
                }
}

//==============================================================================
// Scale notes

TEST (StepMappingNotes, MatchesReferenceModelForEveryScale)
{
    QuillmereAudioProcessor processor;

    for (const auto& c : ChaosBitwiseGolden::noteCases)
    {
        processor.runtime.scale = c.scale;
        processor.runtime.mathRange = c.range;
        EXPECT_EQ (processor.mapValueToScaleNote (c.shaped, c.root), c.note)
            << "scale " << c.scale << ", range " << c.range << ", root " << c.root << ", value " << c.shaped;
    }
}

TEST (StepMappingNotes, HandWorkedNotes)
{
    struct Row
    {
        const char* what;
        int scale, range, root;
        double shaped;
        int note;
    };

    const Row rows[] {
        { "major, top of the range: k 8, octave 1, degree 1", 1, 8, 60, 1.0, 74 },
        { "major, bottom: k -8, octave -2, degree 6", 1, 8, 60, -1.0, 47 },
        { "values beyond 1 are limited first", 1, 8, 60, 5.0, 74 },
        { "ties round to even: 8 * 0.0625 = 0.5 -> 0", 1, 8, 60, 0.0625, 60 },
        { "ties round to even: 8 * 0.1875 = 1.5 -> 2", 1, 8, 60, 0.1875, 64 },
        { "ties round to even: 8 * -0.1875 = -1.5 -> -2", 1, 8, 60, -0.1875, 57 },
        { "pentatonic: k -1 is the top degree an octave down", 8, 4, 60, -0.25, 57 },
        { "chromatic", 0, 12, 60, 0.5, 66 },
        { "clamped to 127 rather than dropped", 1, 24, 120, 1.0, 127 },
        { "clamped to 0 rather than dropped", 1, 24, 3, -1.0, 0 },
        { "range below 1 counts as 1", 1, 0, 60, 1.0, 62 },
        { "scale index past the table uses the last row", 99, 1, 60, 1.0, 62 },
        { "NaN sits on the root", 1, 8, 60, notANumber, 60 },
    };

    QuillmereAudioProcessor processor;

    for (const auto& row : rows)
    {
        processor.runtime.scale = row.scale;
        processor.runtime.mathRange = row.range;
        EXPECT_EQ (processor.mapValueToScaleNote (row.shaped, row.root), row.note) << row.what;
    }
}
