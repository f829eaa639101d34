/*
 * Tests MathEngine's step-mapping stage: the order in which counters visit steps, dispatch of the
 * current formula and scope point to the active family, shaping of raw values by pitch source,
 * offset, wrap mode and curve, the gate and velocity sources, and the mapping of shaped values
 * onto scale notes. Each test builds an engine over a local RuntimeParameters record and changes
 * fields of that record between calls. Reference-model cases from ChaosBitwiseGolden are compared
 * bit for bit, and table-driven rows carry hand-worked expectations, often traced in their labels.
 */
#include <gtest/gtest.h>

#include "pattern/MathEngine.h"
#include "math/MathFamily.h"
#include "math/StepMappingModes.h"
#include "math/golden/ChaosBitwiseGolden.inc"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace
{
// Raw bits of a double, so signed zeros and NaNs compare exactly.
std::uint64_t bitsOf (double v) { return std::bit_cast<std::uint64_t> (v); }

// Non-finite inputs for the wrap, shaping and gate rows.
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// The curve exponent written the other way round: 0.35 * (3 / 0.35)^curve.
double curved (double w, double curve)
{
    // The exponent is 0.35 at curve 0, 3 at curve 1, and sqrt (0.35 * 3), about 1.025, at curve
    // 0.5.
    const double exponent = 0.35 * std::pow (3.0 / 0.35, curve);
    // Raises the magnitude and restores the sign, so curved (-w) = -curved (w) and 0 stays 0; for
    // example curved (0.5, 1) = 0.125.
    return std::copysign (std::pow (std::abs (w), exponent), w);
}

// Collects, in order, the steps visited by count consecutive counters from firstCounter, so
// negative starts can be tested.
std::vector<int> visitedSteps (const MathEngine& engine, int firstCounter, int count, int steps)
{
    std::vector<int> visited;

    for (int counter = firstCounter; counter < firstCounter + count; ++counter)
        visited.push_back (engine.getTraversedStep (counter, steps));

    return visited;
}
} // namespace

//==============================================================================
// Traversal

TEST (StepMappingTraversal, VisitsTheDocumentedOrders)
{
    // One expected visit order: the steps visited by counters from firstCounter onwards, for the
    // given traversal, family and step count.
    struct Row
    {
        const char* what;
        Traversal traversal;
        MathFamily family;
        int steps, firstCounter;
        std::vector<int> expected;
    };

    // Reverse maps counter c to steps - 1 - c. Ping pong repeats every 2n - 2 counters, so with 4
    // steps counter -2 lands at position 4 of 6 and visits 2. Prime jump visits multiples of its
    // stride: 59, 118, 177 and 236 mod 16 give 11, 6, 1, 12. Bit reverse of 6 steps reverses three
    // bits and skips the results 6 and 7.
    const Row rows[] {
        { "forward", Traversal::forward, MathFamily::waves, 5, 0, { 0, 1, 2, 3, 4, 0, 1 } },
        { "forward looks back from counter 0 to the end", Traversal::forward, MathFamily::waves, 16, -1, { 15, 0 } },
        { "reverse", Traversal::reverse, MathFamily::waves, 16, 0, { 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15 } },
        { "ping pong over 2n - 2 counters", Traversal::pingPong, MathFamily::waves, 4, 0, { 0, 1, 2, 3, 2, 1, 0 } },
        { "ping pong wraps negative counters", Traversal::pingPong, MathFamily::waves, 4, -2, { 2, 1, 0 } },
        { "golden jump", Traversal::goldenJump, MathFamily::waves, 16, 0, { 0, 9, 3 } },
        { "prime jump, Waves: stride 59", Traversal::primeJump, MathFamily::waves, 16, 0, { 0, 11, 6, 1, 12 } },
        { "prime jump, Geometry: stride 5", Traversal::primeJump, MathFamily::geometry, 16, 0, { 0, 5, 10, 15, 4 } },
        // start = (3 * 4 + 7) mod 17 = 2: prime 5, coprime to 7.
        { "prime jump, Bitwise, 7 steps", Traversal::primeJump, MathFamily::bitwise, 7, 0, { 0, 5, 3, 1, 6, 4, 2 } },
        // start = (9 + 6) mod 17 = 15: 53 is coprime to 6.
        { "prime jump, Chaos, 6 steps", Traversal::primeJump, MathFamily::chaos, 6, 0, { 0, 5, 4, 3, 2, 1 } },
        { "bit reverse of 8", Traversal::bitReverse, MathFamily::waves, 8, 0, { 0, 4, 2, 6, 1, 5, 3, 7 } },
        { "bit reverse skips 6 and 7", Traversal::bitReverse, MathFamily::waves, 6, 0, { 0, 4, 2, 1, 5, 3 } },
        { "bit reverse wraps the counter", Traversal::bitReverse, MathFamily::waves, 6, -1, { 3, 0 } },
        { "fewer than three steps count as two", Traversal::forward, MathFamily::waves, 1, 0, { 0, 1, 0 } },
    };

    RuntimeParameters parameters;
    const MathEngine engine { parameters };

    for (const auto& row : rows)
    {
        // Both fields are rewritten per row, since the family picks the prime-jump stride and all
        // rows share one record.
        parameters.traversal = choiceIndex (row.traversal);
        parameters.mathFamily = choiceIndex (row.family);
        // The number of counters read is the length of the expected list.
        EXPECT_EQ (visitedSteps (engine, row.firstCounter, static_cast<int> (row.expected.size()), row.steps), row.expected) << row.what;
    }
}

TEST (StepMappingTraversal, PrimeJumpMultipliesInThirtyTwoBits)
{
    RuntimeParameters parameters;
    const MathEngine engine { parameters };
    parameters.traversal = choiceIndex (Traversal::primeJump);
    parameters.mathFamily = choiceIndex (MathFamily::waves);  // 7 steps: start 7, prime 19

    // 200000000 * 19 = 3800000000 wraps to -494967296, which is 2 mod 7
    // (the unwrapped product would give 6).
    EXPECT_EQ (engine.getTraversedStep (200000000, 7), 2);
}

TEST (StepMappingTraversal, EveryOrderVisitsEachStepOfACycle)
{
    RuntimeParameters parameters;
    const MathEngine engine { parameters };

    // Ping pong and golden jump are checked for range only, in the next test; these four must
    // visit every step once over steps counters from 0, with step counts that are not powers of
    // two and primes such as 17 included.
    for (const auto traversal : { Traversal::forward, Traversal::reverse, Traversal::primeJump, Traversal::bitReverse })
        for (const int steps : { 4, 5, 6, 7, 12, 16, 17, 33, 64 })
        {
            parameters.traversal = choiceIndex (traversal);
            auto visited = visitedSteps (engine, 0, steps, steps);
            // Sorting turns the visit order into a set check: the sorted list must be exactly 0
            // ... steps - 1, so any repeat leaves a gap.
            std::sort (visited.begin(), visited.end());

            for (int i = 0; i < steps; ++i)
                ASSERT_EQ (visited[static_cast<size_t> (i)], i) << "traversal " << choiceIndex (traversal) << ", " << steps << " steps";
        }
}

TEST (StepMappingTraversal, GoldenJumpAndPingPongStayInRange)
{
    RuntimeParameters parameters;
    const MathEngine engine { parameters };

    for (const auto traversal : { Traversal::pingPong, Traversal::goldenJump })
        for (const int steps : { 4, 7, 64 })
            for (int counter = -200; counter < 200; ++counter)
            {
                // Counters from -200 include negative values, which must wrap into 0 ... steps - 1
                // like positive ones.
                parameters.traversal = choiceIndex (traversal);
                const int t = engine.getTraversedStep (counter, steps);
                ASSERT_GE (t, 0);
                ASSERT_LT (t, steps);
            }
}

//==============================================================================
// Formula dispatch and scope point

TEST (StepMappingDispatch, CurrentFormulaEvaluatesTheVisitedStepOfTheActiveFamily)
{
    RuntimeParameters parameters;
    const MathEngine engine { parameters };
    // Reverse makes counter 2 of 16 visit step 16 - 1 - 2 = 13, which the expectations below pass
    // directly.
    parameters.traversal = choiceIndex (Traversal::reverse);
    parameters.bitwiseFormula = choiceIndex (BitwiseFormula::grayCode);
    parameters.chaosFormula = choiceIndex (ChaosFormula::lorenzX);

    parameters.mathFamily = choiceIndex (MathFamily::bitwise);
    EXPECT_EQ (bitsOf (engine.evaluateCurrentFormula (2, 16)), bitsOf (engine.evaluateBitwiseFormula (choiceIndex (BitwiseFormula::grayCode), 13, 16)));

    parameters.mathFamily = choiceIndex (MathFamily::chaos);
    EXPECT_EQ (bitsOf (engine.evaluateCurrentFormula (2, 16)), bitsOf (engine.evaluateChaosCoordinate (choiceIndex (ChaosFormula::lorenzX), 13, 16).value));

    // Index 5 is past the five families, so the current formula falls back to 0.
    parameters.mathFamily = 5;
    EXPECT_EQ (bitsOf (engine.evaluateCurrentFormula (2, 16)), bitsOf (0.0));
}

TEST (StepMappingDispatch, ScopePointOfBitwiseIsPositionAcrossAndValueUp)
{
    RuntimeParameters parameters;
    const MathEngine engine { parameters };
    parameters.mathFamily = choiceIndex (MathFamily::bitwise);

    for (int formula = 0; formula < static_cast<int> (BitwiseFamily::formulas.size()); ++formula)
    {
        parameters.bitwiseFormula = formula;

        for (int step = 0; step < 7; ++step)
        {
            // x spreads the steps evenly from -1, 2 / 7 apart, y is the bitwise formula at the
            // step, and value is the current formula.
            const auto point = engine.evaluateScopeCoordinate (step, 7);
            const double value = engine.evaluateBitwiseFormula (formula, step, 7);
            EXPECT_EQ (bitsOf (point.x), bitsOf (2.0 * step / 7.0 - 1.0));
            EXPECT_EQ (bitsOf (point.y), bitsOf (value));
            EXPECT_EQ (bitsOf (point.value), bitsOf (engine.evaluateCurrentFormula (step, 7)));
        }
    }
}

TEST (StepMappingDispatch, ScopePointOfChaosIsTheFamilysOwnPoint)
{
    RuntimeParameters parameters;
    const MathEngine engine { parameters };
    parameters.mathFamily = choiceIndex (MathFamily::chaos);
    // Golden jump makes the visited step differ from the counter, so the chaos point must be taken
    // at the visited step.
    parameters.traversal = choiceIndex (Traversal::goldenJump);

    for (const auto chaosFormula : { ChaosFormula::logistic, ChaosFormula::lorenzZ, ChaosFormula::circleMap, ChaosFormula::rosslerZ })
    {
        const int formula = choiceIndex (chaosFormula);
        parameters.chaosFormula = formula;

        for (int step = 0; step < 16; ++step)
        {
            const auto point = engine.evaluateScopeCoordinate (step, 16);
            const auto expected = engine.evaluateChaosCoordinate (formula, engine.getTraversedStep (step, 16), 16);
            EXPECT_EQ (bitsOf (point.x), bitsOf (expected.x));
            EXPECT_EQ (bitsOf (point.y), bitsOf (expected.y));
            EXPECT_EQ (bitsOf (point.value), bitsOf (engine.evaluateCurrentFormula (step, 16)));
        }
    }
}

TEST (StepMappingDispatch, ScopePointOfWavesRunsFromMinusOneToOneMinusTwoOverN)
{
    RuntimeParameters parameters;
    const MathEngine engine { parameters };
    parameters.mathFamily = choiceIndex (MathFamily::waves);

    EXPECT_EQ (engine.evaluateScopeCoordinate (0, 16).x, -1.0);
    // The last of 16 steps sits at 1 - 2 / 16 = 0.875, so x never reaches 1.
    EXPECT_EQ (engine.evaluateScopeCoordinate (15, 16).x, 1.0 - 2.0 / 16.0);
    EXPECT_EQ (bitsOf (engine.evaluateScopeCoordinate (3, 16).value), bitsOf (engine.evaluateCurrentFormula (3, 16)));
}

TEST (StepMappingDispatch, UnknownFamilyGivesTheOrigin)
{
    RuntimeParameters parameters;
    const MathEngine engine { parameters };
    // Index 9 is no family; every field of the scope point is 0.
    parameters.mathFamily = 9;
    const auto point = engine.evaluateScopeCoordinate (3, 16);
    EXPECT_EQ (point.x, 0.0);
    EXPECT_EQ (point.y, 0.0);
    EXPECT_EQ (point.value, 0.0);
}

//==============================================================================
// Value shaping

TEST (StepMappingShaping, MatchesReferenceModelBitForBit)
{
    RuntimeParameters parameters;
    const MathEngine engine { parameters };
    // Chaos seeds, energy and iterations come from the first golden chaos setting and the bit
    // controls are fixed, so only the per-case fields below change between cases.
    const auto& chaosDefaults = ChaosBitwiseGolden::chaosSettings[0];
    parameters.chaosSeedX = static_cast<float> (chaosDefaults.seedX);
    parameters.chaosSeedY = static_cast<float> (chaosDefaults.seedY);
    parameters.chaosEnergy = static_cast<float> (chaosDefaults.energy);
    parameters.chaosIterations = chaosDefaults.iterations;
    parameters.bitShiftA = 5;
    parameters.bitShiftB = 8;
    parameters.bitMask = 63;
    parameters.bitStride = 5;

    for (const auto& c : ChaosBitwiseGolden::pitchCases)
    {
        parameters.mathFamily = c.family;
        parameters.chaosFormula = c.chaosFormula;
        parameters.bitwiseFormula = c.bitwiseFormula;
        parameters.traversal = c.traversal;
        parameters.pitchMode = c.pitchMode;
        parameters.wrapMode = c.wrapMode;
        parameters.valueCurve = static_cast<float> (c.curve);
        parameters.valueOffset = static_cast<float> (c.offset);

        // The engine's shaped value must carry the golden case's bits for its raw value, counter
        // and step count.
        EXPECT_EQ (bitsOf (engine.applyPitchMapping (c.rawValue, c.stepCounter, c.stepCount)), bitsOf (c.shaped))
            << "pitch " << c.pitchMode << ", wrap " << c.wrapMode << ", curve " << c.curve << ", offset " << c.offset
            << ", raw " << c.rawValue << ", counter " << c.stepCounter << " of " << c.stepCount;
    }
}

TEST (StepMappingShaping, WrapModesBeforeTheCurve)
{
    // One wrap case: the raw value and offset go in, and wrapped is the expected value after the
    // offset is added and the wrap applied, before the curve.
    struct Row
    {
        const char* what;
        ValueWrap wrapMode;
        double raw;
        float offset;
        double wrapped;
    };

    // Wrap moves values by whole periods of 2 into -1 up to but not including 1: 1.5 becomes -0.5,
    // -1.25 becomes 0.75, and 0.5 + 1 becomes -0.5. Fold reflects at the edges: 1.5 becomes 0.5,
    // 3.5 becomes -0.5, and 0.75 + 0.5 = 1.25 becomes 0.75. Clamp with offset turns 0.25 - 2 =
    // -1.75 into -1.
    const Row rows[] {
        { "clamp limits", ValueWrap::clamp, 1.5, 0.0f, 1.0 },
        { "clamp adds the offset first", ValueWrap::clamp, 0.25, -2.0f, -1.0 },
        { "clamp turns infinity into 0", ValueWrap::clamp, infinity, 0.0f, 0.0 },
        { "clamp turns NaN into 0", ValueWrap::clamp, notANumber, 0.0f, 0.0 },
        { "wrap maps 1 to -1", ValueWrap::wrap, 1.0, 0.0f, -1.0 },
        { "wrap maps 1.5 to -0.5", ValueWrap::wrap, 1.5, 0.0f, -0.5 },
        { "wrap maps -1.25 to 0.75", ValueWrap::wrap, -1.25, 0.0f, 0.75 },
        { "wrap with offset", ValueWrap::wrap, 0.5, 1.0f, -0.5 },
        { "fold maps 1.5 to 0.5", ValueWrap::fold, 1.5, 0.0f, 0.5 },
        { "fold maps -1.5 to -0.5", ValueWrap::fold, -1.5, 0.0f, -0.5 },
        { "fold maps 3.5 to -0.5", ValueWrap::fold, 3.5, 0.0f, -0.5 },
        { "fold leaves 1 at 1", ValueWrap::fold, 1.0, 0.0f, 1.0 },
        { "fold with offset", ValueWrap::fold, 0.75, 0.5f, 0.75 },
        { "soft is tanh", ValueWrap::soft, 0.5, 0.0f, std::tanh (0.5) },
        { "soft of infinity is 1", ValueWrap::soft, infinity, 0.0f, 1.0 },
    };

    RuntimeParameters parameters;
    const MathEngine engine { parameters };

    for (const float curve : { 0.0f, 0.5f, 1.0f })
        for (const auto& row : rows)
        {
            parameters.wrapMode = choiceIndex (row.wrapMode);
            parameters.valueOffset = row.offset;
            parameters.valueCurve = curve;
            // Each expectation runs the wrapped value through curved, so the curve acts after the
            // offset and wrap.
            EXPECT_NEAR (engine.applyPitchMapping (row.raw, 0, 16), curved (row.wrapped, curve), 1.0e-12)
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

    // Curve 1 gives 0.5 to the power 3, 0.125; curve 0 gives 0.5 to the power 0.35, about 0.785;
    // curve 0.5 gives 0.5 to the power 1.025, about 0.491, hence the wider tolerance.
    constexpr Row rows[] {
        { 1.0f, 0.125, 1.0e-9 },
        { 0.0f, 0.785, 1.0e-3 },
        { 0.5f, 0.5, 1.0e-2 },
    };

    RuntimeParameters parameters;
    const MathEngine engine { parameters };
    parameters.wrapMode = choiceIndex (ValueWrap::clamp);

    for (const auto& row : rows)
    {
        parameters.valueCurve = row.curve;
        EXPECT_NEAR (engine.applyPitchMapping (0.5, 0, 16), row.expected, row.tolerance) << "curve " << row.curve;
        // Mirrors the first expectation: the curve must keep the sign.
        EXPECT_NEAR (engine.applyPitchMapping (-0.5, 0, 16), -row.expected, row.tolerance) << "curve " << row.curve;
    }
}

TEST (StepMappingShaping, CurveOutsideItsRangeNeverLeavesUnitRange)
{
    RuntimeParameters parameters;
    const MathEngine engine { parameters };
    parameters.wrapMode = choiceIndex (ValueWrap::clamp);

    // Curves far outside 0 ... 1: whatever exponent they lead to, each result must stay finite and
    // within -1 ... 1.
    for (const float curve : { -40.0f, -1.0f, 2.0f, 40.0f })
        for (const double raw : { -1.0, -0.5, 0.0, 0.3, 1.0 })
        {
            parameters.valueCurve = curve;
            const double shaped = engine.applyPitchMapping (raw, 0, 16);
            EXPECT_TRUE (std::isfinite (shaped));
            EXPECT_LE (std::abs (shaped), 1.0);
        }
}

// Each pitch source replaces the raw value by another number and then shapes
// it like "Value" would.
TEST (StepMappingShaping, PitchSourcesFeedTheSameShaping)
{
    // Two records and engines: source has its pitch mode changed, plain keeps its default, and
    // each source result must equal plain's shaping of a replaced raw value.
    RuntimeParameters sourceParameters, plainParameters;
    const MathEngine source { sourceParameters }, plain { plainParameters };
    sourceParameters.mathFamily = plainParameters.mathFamily = choiceIndex (MathFamily::bitwise);
    sourceParameters.bitwiseFormula = plainParameters.bitwiseFormula = choiceIndex (BitwiseFormula::grayCode);
    // Family, formula and offset match on both, so only the pitch mode differs.
    sourceParameters.valueOffset = plainParameters.valueOffset = 0.3f;

    for (const auto traversal : { Traversal::forward, Traversal::reverse, Traversal::pingPong })
    {
        sourceParameters.traversal = plainParameters.traversal = choiceIndex (traversal);

        for (const int counter : { 0, 1, 2, 7 })
            for (const double raw : { -0.8, 0.0, 0.45 })
            {
                SCOPED_TRACE (testing::Message() << "traversal " << choiceIndex (traversal) << ", counter " << counter << ", raw " << raw);

                sourceParameters.pitchMode = choiceIndex (PitchSource::absolute);
                // Absolute feeds 2 |raw| - 1: -0.8 becomes 0.6 and 0 becomes -1.
                EXPECT_EQ (bitsOf (source.applyPitchMapping (raw, counter, 16)), bitsOf (plain.applyPitchMapping (2.0 * std::abs (raw) - 1.0, counter, 16)));

                // The parity of the counter decides, not that of the visited step.
                sourceParameters.pitchMode = choiceIndex (PitchSource::alternating);
                // Counter 7 is odd, so 0.45 goes in as -0.45.
                const double alternated = (counter % 2 != 0) ? -raw : raw;
                EXPECT_EQ (bitsOf (source.applyPitchMapping (raw, counter, 16)), bitsOf (plain.applyPitchMapping (alternated, counter, 16)));

                // Counter 0 looks back at counter -1, the end of the pattern.
                sourceParameters.pitchMode = choiceIndex (PitchSource::delta);
                // Delta feeds tanh of 2.5 times the change from the previous counter's current
                // formula; a change of 0.4 gives tanh (1).
                const double previous = plain.evaluateCurrentFormula (counter - 1, 16);
                EXPECT_EQ (bitsOf (source.applyPitchMapping (raw, counter, 16)), bitsOf (plain.applyPitchMapping (std::tanh ((raw - previous) * 2.5), counter, 16)));
            }
    }

    sourceParameters.pitchMode = choiceIndex (PitchSource::delta);
    // A non-finite raw value under delta must shape like 0.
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
        GateSource gateMode;
        Traversal traversal;
        std::vector<bool> expected;  // counters 0, 1, 2, ... of 16 steps
    };

    // Thue-Morse opens on steps with an odd number of 1 bits: forward, 1 and 2 open while 0 and 3
    // close; reverse visits 15, 14, 13, 12, with four, three, three and two 1 bits.
    const Row rows[] {
        { "fixed", GateSource::fixed, Traversal::forward, { true, true, true, true } },
        { "thue-morse", GateSource::thueMorse, Traversal::forward, { false, true, true, false, true, false, false, true } },
        { "thue-morse reads the visited step", GateSource::thueMorse, Traversal::reverse, { false, true, true, false } },
        { "prime", GateSource::prime, Traversal::forward, { true, true, false, true, false, true, false, false, false, true, false, true } },
        { "fibonacci word", GateSource::fibonacciWord, Traversal::forward, { false, true, false, false, true, false, true, false, false, true, false, false } },
        { "sierpinski", GateSource::sierpinski, Traversal::forward, { true, true, false } },
    };

    RuntimeParameters parameters;
    const MathEngine engine { parameters };

    for (const auto& row : rows)
    {
        parameters.gateMode = choiceIndex (row.gateMode);
        parameters.traversal = choiceIndex (row.traversal);

        // Each counter is read against 16 steps with shaped value 0, so the step pattern alone
        // decides these gates.
        for (size_t counter = 0; counter < row.expected.size(); ++counter)
            EXPECT_EQ (engine.evaluateGate (static_cast<int> (counter), 16, 0.0), row.expected[counter]) << row.what << ", counter " << counter;
    }
}

TEST (StepMappingGate, ValueGatesCompareTheShapedValue)
{
    struct Row
    {
        const char* what;
        GateSource gateMode;
        float threshold;
        double shaped;
        bool open;
    };

    // Positive opens at 0 and above. Threshold opens when the shaped value reaches the threshold,
    // negative thresholds included. Magnitude compares sizes on both sides: |-0.6| = 0.6 reaches
    // 0.5, 0.4 misses |-0.5| = 0.5, and -0.5 meets it. NaN closes positive, while fixed ignores
    // it.
    const Row rows[] {
        { "positive at 0", GateSource::positive, 0.0f, 0.0, true },
        { "positive below 0", GateSource::positive, 0.0f, -0.01, false },
        { "positive NaN", GateSource::positive, 0.0f, notANumber, false },
        { "threshold reached", GateSource::threshold, 0.25f, 0.25, true },
        { "threshold missed", GateSource::threshold, 0.25f, 0.2, false },
        { "negative threshold", GateSource::threshold, -0.5f, -0.4, true },
        { "magnitude of a negative value", GateSource::magnitude, 0.5f, -0.6, true },
        { "magnitude against a negative threshold", GateSource::magnitude, -0.5f, 0.4, false },
        { "magnitude reached", GateSource::magnitude, -0.5f, -0.5, true },
        { "fixed ignores NaN", GateSource::fixed, 0.0f, notANumber, true },
    };

    RuntimeParameters parameters;
    const MathEngine engine { parameters };

    for (const auto& row : rows)
    {
        parameters.gateMode = choiceIndex (row.gateMode);
        parameters.gateThreshold = row.threshold;
        // Counter 3 of 16 throughout, so only the shaped value and threshold differ between rows.
        EXPECT_EQ (engine.evaluateGate (3, 16, row.shaped), row.open) << row.what;
    }
}

TEST (StepMappingGate, SierpinskiUsesTheStepCountAsModulus)
{
    RuntimeParameters parameters;
    const MathEngine engine { parameters };
    parameters.gateMode = choiceIndex (GateSource::sierpinski);

    // t = 1: (4 mod 16) AND 1 = 0 opens; t = 2: 7 AND 2 = 2 closes.
    EXPECT_TRUE (engine.evaluateGate (1, 16, 0.0));
    EXPECT_FALSE (engine.evaluateGate (2, 16, 0.0));

    // With 5 steps, t = 3: (10 mod 5) AND 3 = 0 opens; t = 4: 3 AND 4 = 0 opens.
    EXPECT_TRUE (engine.evaluateGate (3, 5, 0.0));
    EXPECT_TRUE (engine.evaluateGate (4, 5, 0.0));
    // t = 1: 4 AND 1 = 0 opens; t = 2: 2 AND 2 closes.
    EXPECT_TRUE (engine.evaluateGate (1, 5, 0.0));
    EXPECT_FALSE (engine.evaluateGate (2, 5, 0.0));
}

//==============================================================================
// Velocities

TEST (StepMappingVelocity, MatchesReferenceModelBitForBit)
{
    RuntimeParameters parameters;
    const MathEngine engine { parameters };
    // Waves throughout; each case sets mode, traversal, chaos seed, energy and depth.
    parameters.mathFamily = choiceIndex (MathFamily::waves);

    for (const auto& c : ChaosBitwiseGolden::velocityCases)
    {
        parameters.velocityMode = c.velocityMode;
        parameters.traversal = c.traversal;
        parameters.chaosSeedX = static_cast<float> (c.seedX);
        parameters.chaosEnergy = static_cast<float> (c.energy);
        parameters.velocityDepth = static_cast<float> (c.depth);

        const float velocity = engine.evaluateVelocity (c.stepCounter, c.stepCount, c.shaped);
        // The float velocity is compared by bits with the golden double narrowed to float.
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
        VelocitySource mode;
        float depth;
        double shaped;
        float expected;
    };

    // Height maps -1 ... 1 onto 0 ... 1, so 0 gives 0.5 and -1 gives 0, raised to the floor of
    // 0.08. Magnitude takes |shaped|, limited to 1. Depth 0.5 lifts a level of 0 to 0.5, and depth
    // 0 plays everything at 1. Golden at step 0 gives the fractional part of phi, about 0.618.
    const Row rows[] {
        { "height never goes below 0.08", VelocitySource::height, 1.0f, -1.0, 0.08f },
        { "height at the top", VelocitySource::height, 1.0f, 1.0, 1.0f },
        { "height in the middle", VelocitySource::height, 1.0f, 0.0, 0.5f },
        { "magnitude", VelocitySource::magnitude, 1.0f, -0.75, 0.75f },
        { "magnitude beyond 1 is limited", VelocitySource::magnitude, 1.0f, -3.0, 1.0f },
        { "depth lifts the floor", VelocitySource::magnitude, 0.5f, 0.0, 0.5f },
        { "depth 0 plays everything at 1", VelocitySource::height, 0.0f, -1.0, 1.0f },
        { "fixed", VelocitySource::fixed, 0.65f, -1.0, 1.0f },
        { "unknown mode plays as fixed", static_cast<VelocitySource> (9), 0.65f, -1.0, 1.0f },
        { "golden at step 0: frac (phi)", VelocitySource::golden, 1.0f, 0.0, static_cast<float> (1.618033988749895 - 1.0) },
    };

    RuntimeParameters parameters;
    const MathEngine engine { parameters };

    for (const auto& row : rows)
    {
        parameters.velocityMode = choiceIndex (row.mode);
        parameters.velocityDepth = row.depth;
        EXPECT_EQ (engine.evaluateVelocity (0, 16, row.shaped), row.expected) << row.what;
    }
}

TEST (StepMappingVelocity, LogisticIteratesFivePlusTheVisitedStepTimes)
{
    RuntimeParameters parameters;
    const MathEngine engine { parameters };
    parameters.velocityMode = choiceIndex (VelocitySource::logistic);
    parameters.velocityDepth = 1.0f;
    parameters.traversal = choiceIndex (Traversal::reverse);

    // Expected growth rate and start, from float inputs widened to double: r is about 3.842 and x
    // starts at about 0.340.
    const double r = 3.45 + 0.545 * static_cast<double> (0.72f);
    double x = 0.08 + 0.84 * static_cast<double> (0.31f);

    // Five warm-up iterations plus one per visited step, 13 here.
    for (int i = 0; i < 5 + 13; ++i)
        x = (r * x) * (1.0 - x);

    // Counter 2 of 16 in reverse visits step 13.
    EXPECT_EQ (engine.evaluateVelocity (2, 16, 0.0), static_cast<float> (std::clamp (x, 0.08, 1.0)));
}

TEST (StepMappingVelocity, StaysWithinItsRangeForEveryMode)
{
    RuntimeParameters parameters;
    const MathEngine engine { parameters };

    // Every mode index up to the name count, over depths, values and counters, must stay between
    // 0.08 and 1.
    for (int mode = 0; mode < static_cast<int> (velocitySourceNames.size()); ++mode)
        for (const float depth : { 0.0f, 0.3f, 1.0f })
            for (const double shaped : { -1.0, -0.2, 0.0, 0.6, 1.0 })
                for (int counter = 0; counter < 16; ++counter)
                {
                    parameters.velocityMode = mode;
                    parameters.velocityDepth = depth;
                    const float velocity = engine.evaluateVelocity (counter, 16, shaped);
                    ASSERT_GE (velocity, 0.08f);
                    ASSERT_LE (velocity, 1.0f);
                }
}

//==============================================================================
// Scale notes

TEST (StepMappingNotes, MatchesReferenceModelForEveryScale)
{
    RuntimeParameters parameters;
    const MathEngine engine { parameters };

    for (const auto& c : ChaosBitwiseGolden::noteCases)
    {
        parameters.scale = c.scale;
        parameters.mathRange = c.range;
        // Each golden case sets scale and range and expects an exact note number for its value and
        // root.
        EXPECT_EQ (engine.mapValueToScaleNote (c.shaped, c.root), c.note)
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

    // Major has 7 degrees, so k = 8 is octave 1, degree 1: 60 + 12 + 2 = 74, and k = -8 is octave
    // -2, degree 6: 60 - 24 + 11 = 47. Halves round to even: 1.5 gives 2, degree 2, 64; -1.5 gives
    // -2, degree 5 an octave down, 57. Chromatic 12 * 0.5 = 6 gives 66. Range 0 acts as 1, so 1.0
    // gives k = 1, degree 1, 62.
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

    RuntimeParameters parameters;
    const MathEngine engine { parameters };

    for (const auto& row : rows)
    {
        parameters.scale = row.scale;
        parameters.mathRange = row.range;
        // Scale and range are rewritten per row; value and root are passed directly.
        EXPECT_EQ (engine.mapValueToScaleNote (row.shaped, row.root), row.note) << row.what;
    }
}
