/*
 * Checks the geometry family as MathEngine reaches it. The fixture keeps one RuntimeParameters
 * record and an engine built over it. Each test writes the four geometry controls with
 * setControls, then asks point for one formula's coordinate at one step of a pattern. Golden cases
 * compare x, y and value bit for bit with stored reference bits, and hand-worked cases pin single
 * curves at exact angles; the rest cover order clamping, unknown formula indices, step folding and
 * the unit-square bound.
 */
#include <gtest/gtest.h>

#include "math/GeometryFamily.h"
#include "pattern/MathEngine.h"
#include "golden/WavesGeometrySequencesGolden.h"

#include <array>
#include <cmath>

namespace
{
namespace golden = WavesGeometrySequencesGolden;

// Count of formulas in the family: the loop bound for per-formula tests and, used as an index, the
// first value past the end.
constexpr int numGeometryFormulas = static_cast<int> (GeometryFamily::formulas.size());

class GeometryFamilyTest : public ::testing::Test
{
protected:
    // Writes aspect, rotation, order and scan into the record the engine was built over; tests
    // call this before reading points, and some rewrite it between two reads to compare settings.
    void setControls (float aspect, float rotation, int order, float scan)
    {
        parameters.geometryAspect = aspect;
        parameters.geometryRotation = rotation;
        parameters.geometryOrder = order;
        parameters.geometryScan = scan;
    }

    // Takes a raw int so tests can pass indices outside the family, such as -1 or the formula
    // count.
    MathCoordinate point (int formula, int step, int stepCount) const
    {
        return engine.evaluateGeometryCoordinate (formula, step, stepCount);
    }

    MathCoordinate point (GeometryFormula formula, int step, int stepCount) const
    {
        return point (choiceIndex (formula), step, stepCount);
    }

    // Compares bit patterns, not values: a last-bit rounding change or 0.0 against -0.0 fails, and
    // where names the case that broke.
    static void expectSameBits (const MathCoordinate& actual, const MathCoordinate& expected, const std::string& where)
    {
        EXPECT_EQ (golden::bitsOf (actual.x), golden::bitsOf (expected.x)) << where;
        EXPECT_EQ (golden::bitsOf (actual.y), golden::bitsOf (expected.y)) << where;
        EXPECT_EQ (golden::bitsOf (actual.value), golden::bitsOf (expected.value)) << where;
    }

    // Declared before engine because members are initialised in declaration order, so the record
    // exists when engine is built over it.
    RuntimeParameters parameters;
    const MathEngine engine { parameters };
};

TEST_F (GeometryFamilyTest, MatchesReferenceBitForBit)
{
    for (const auto& c : golden::geometryGoldenCases)
    {
        setControls (c.aspect, c.rotation, c.order, c.scan);
        const auto actual = point (c.formula, c.step, c.stepCount);
        const MathCoordinate expected { golden::doubleFromBits (c.xBits),
                                        golden::doubleFromBits (c.yBits),
                                        golden::doubleFromBits (c.valueBits) };

        expectSameBits (actual, expected,
                        "formula " + std::to_string (c.formula) + ", step " + std::to_string (c.step)
                            + " of " + std::to_string (c.stepCount) + ", aspect " + std::to_string (c.aspect)
                            + ", rotation " + std::to_string (c.rotation) + ", order " + std::to_string (c.order)
                            + ", scan " + std::to_string (c.scan));
    }
}

// Scan 0.2 gives a sweep of one turn only up to the single-precision
// rounding of 0.2, hence the tolerance.
TEST_F (GeometryFamilyTest, CircleOverFourStepsVisitsTheAxes)
{
    setControls (0.5f, 0.0f, 5, 0.2f);

    // With zero rotation the four steps land a quarter turn apart, starting on the positive x axis
    // and turning counter-clockwise.
    const std::array<std::array<double, 2>, 4> expected { { { 1.0, 0.0 }, { 0.0, 1.0 }, { -1.0, 0.0 }, { 0.0, -1.0 } } };

    for (int step = 0; step < 4; ++step)
    {
        const auto p = point (GeometryFormula::circle, step, 4);
        EXPECT_NEAR (p.x, expected[(size_t) step][0], 1.0e-6) << "step " << step;
        EXPECT_NEAR (p.y, expected[(size_t) step][1], 1.0e-6) << "step " << step;
        EXPECT_EQ (p.value, p.y) << "step " << step;
    }
}

TEST_F (GeometryFamilyTest, SlowestScanCoversHalfTheCircle)
{
    // Scan 0 is the slowest sweep; no step of 5, 16 or 64 may give a negative value, so the sweep
    // stays on the upper half.
    setControls (0.5f, 0.0f, 5, 0.0f);

    for (int stepCount : { 5, 16, 64 })
        for (int step = 0; step < stepCount; ++step)
            EXPECT_GE (point (GeometryFormula::circle, step, stepCount).value, 0.0) << "step " << step << " of " << stepCount;
}

TEST_F (GeometryFamilyTest, QuarterRotationTurnsTheCircleStartUpwards)
{
    setControls (0.5f, 0.25f, 5, 0.2f);

    const auto p = point (GeometryFormula::circle, 0, 16);
    // The quarter turn moves the start from (1, 0) to (0, 1); the cosine of a quarter turn is not
    // exactly 0 in doubles, hence the tolerance on x, while y is expected exactly.
    EXPECT_NEAR (p.x, 0.0, 1.0e-15);
    EXPECT_EQ (p.y, 1.0);
    EXPECT_EQ (p.value, 1.0);
}

// Scan 1 sweeps exactly three turns, so 12 steps put s on exact quarters:
// s = 0.25 is the middle of the lower branch, s = 0.5 the left end of the
// upper one and s = 0.75 its middle.
TEST_F (GeometryFamilyTest, HyperbolaChangesBranchHalfwayThroughTheSweep)
{
    setControls (0.5f, 0.0f, 5, 1.0f);

    // Here b = 1.1: the branch middles are expected at height plus or minus sech b, and the upper
    // branch's left end at x = -tanh b.
    const double b = 0.55 * 1.0 + 0.55;

    const auto lowerMiddle = point (GeometryFormula::hyperbola, 1, 12);
    EXPECT_EQ (lowerMiddle.x, 0.0);
    EXPECT_NEAR (lowerMiddle.y, -1.0 / std::cosh (b), 1.0e-15);

    const auto upperStart = point (GeometryFormula::hyperbola, 2, 12);
    EXPECT_NEAR (upperStart.x, -std::sinh (b) / std::cosh (b), 1.0e-15);
    EXPECT_EQ (upperStart.y, 1.0);

    const auto upperMiddle = point (GeometryFormula::hyperbola, 3, 12);
    EXPECT_EQ (upperMiddle.x, 0.0);
    EXPECT_NEAR (upperMiddle.y, 1.0 / std::cosh (b), 1.0e-15);
}

TEST_F (GeometryFamilyTest, SquarePolygonTouchesItsInscribedCircleAndItsCorner)
{
    setControls (0.5f, 0.0f, 4, 1.0f);

    // Three turns over 24 steps put the steps an eighth turn apart, so step 0 meets a side's
    // middle on the inscribed circle of radius sqrt (0.5) and step 1 a corner at radius 1.
    const auto sideMiddle = point (GeometryFormula::polygon, 0, 24); // theta = 0
    EXPECT_NEAR (sideMiddle.x, std::sqrt (0.5), 1.0e-15);
    EXPECT_EQ (sideMiddle.y, 0.0);

    const auto corner = point (GeometryFormula::polygon, 1, 24); // theta = pi / 4, radius 1
    EXPECT_NEAR (corner.x, std::sqrt (0.5), 1.0e-15);
    EXPECT_NEAR (corner.y, std::sqrt (0.5), 1.0e-15);
}

// The order is clamped again inside the family, so an order outside 2 ... 12
// draws the nearest allowed curve.
TEST_F (GeometryFamilyTest, OrderOutsideItsRangeUsesTheNearestAllowedOrder)
{
    // Each pair is an order outside 2 ... 12 and the order it should act as: 1 and -7 become 2, 13
    // becomes 12.
    const std::array<std::array<int, 2>, 3> outsideAndInside { { { 1, 2 }, { -7, 2 }, { 13, 12 } } };

    for (int formula = 0; formula < numGeometryFormulas; ++formula)
        for (const auto& orders : outsideAndInside)
            for (int step = 0; step < 7; ++step)
            {
                // The in-range point is read first; the same record is then rewritten with the
                // outside order, and both points must share their bits for every formula and step.
                setControls (0.8f, 0.6f, orders[1], 0.45f);
                const auto inside = point (formula, step, 7);
                setControls (0.8f, 0.6f, orders[0], 0.45f);
                expectSameBits (point (formula, step, 7), inside,
                                "formula " + std::to_string (formula) + ", order " + std::to_string (orders[0]));
            }
}

// Order 2 makes the hypotrochoid's rolling radius 1 (e = 1), an ellipse
// ((1 + pen) cos th, (1 - pen) sin th), and the torus knot a (2, 1) knot.
// With aspect 0.5 the pen distance is 1.5 and the tube radius 0.65.
TEST_F (GeometryFamilyTest, OrderTwoGivesTheSimplestHypotrochoidAndTorusKnot)
{
    setControls (0.5f, 0.0f, 2, 1.0f); // 12 steps land on exact quarter turns

    const auto top = point (GeometryFormula::hypotrochoid, 1, 12); // theta = pi / 2
    EXPECT_NEAR (top.x, 0.0, 1.0e-15);
    // The expected y divides the ellipse's (1 - pen) by 1 + pen, its widest extent, scaling the
    // curve into the unit square: -0.5 / 2.5 = -0.2.
    EXPECT_NEAR (top.y, (1.0 - 1.5) / (1.0 + 1.5), 1.0e-15);

    const auto knotQuarter = point (GeometryFormula::torusKnot, 1, 12); // 2 theta = pi, g = 1
    // Both knot points are expected divided by 1.65, which is 1 plus the tube radius 0.65.
    EXPECT_NEAR (knotQuarter.x, -1.0 / 1.65, 1.0e-15);
    EXPECT_NEAR (knotQuarter.y, 0.0, 1.0e-15);

    const auto knotHalf = point (GeometryFormula::torusKnot, 2, 12); // 2 theta = 2 pi, g = 1 - 0.65
    EXPECT_NEAR (knotHalf.x, 0.35 / 1.65, 1.0e-15);
    EXPECT_NEAR (knotHalf.y, 0.0, 1.0e-15);
}

TEST_F (GeometryFamilyTest, FormulaIndexOutsideTheFamilyGivesTheOrigin)
{
    // Whatever the controls, the indices -1, the formula count and 57 must each give a
    // default-constructed MathCoordinate, bit for bit.
    setControls (0.3f, 0.125f, 4, 0.6f);

    for (int formula : { -1, numGeometryFormulas, 57 })
        for (int step = 0; step < 4; ++step)
            expectSameBits (point (formula, step, 4), MathCoordinate {}, "formula " + std::to_string (formula));
}

TEST_F (GeometryFamilyTest, StepsFoldIntoThePattern)
{
    setControls (0.8f, 0.6f, 7, 0.45f);

    for (int formula = 0; formula < numGeometryFormulas; ++formula)
        for (int step = 0; step < 7; ++step)
        {
            const auto inside = point (formula, step, 7);
            const auto where = "formula " + std::to_string (formula) + ", step " + std::to_string (step);
            // Step + 21 is three patterns of 7 later and step - 7 one earlier; both must fold onto
            // the same step, the negative counter included.
            expectSameBits (point (formula, step + 21, 7), inside, where);
            expectSameBits (point (formula, step - 7, 7), inside, where);
        }
}

TEST_F (GeometryFamilyTest, EveryPointLiesInTheUnitSquareAndItsValueIsItsHeight)
{
    // 0, 0.5 and 1 cover both ends and the middle of aspect and scan; the rotations include a full
    // turn and values past half a turn.
    constexpr std::array<float, 3> shapeValues { 0.0f, 0.5f, 1.0f };
    constexpr std::array<float, 5> rotations { 0.0f, 0.125f, 0.3f, 0.875f, 1.0f };

    for (float aspect : shapeValues)
        for (float rotation : rotations)
            for (int order : { 2, 5, 12 })
                for (float scan : shapeValues)
                {
                    setControls (aspect, rotation, order, scan);

                    for (int formula = 0; formula < numGeometryFormulas; ++formula)
                        for (int step = 0; step < 16; ++step)
                        {
                            const auto p = point (formula, step, 16);
                            // ASSERT rather than EXPECT ends the test at the first bad point
                            // instead of reporting every one of 135 control settings times all
                            // formulas and 16 steps.
                            ASSERT_TRUE (std::isfinite (p.x) && std::isfinite (p.y)) << "formula " << formula;
                            ASSERT_LE (std::abs (p.x), 1.0) << "formula " << formula;
                            ASSERT_LE (std::abs (p.y), 1.0) << "formula " << formula;
                            ASSERT_EQ (golden::bitsOf (p.value), golden::bitsOf (p.y)) << "formula " << formula;
                        }
                }
}
} // namespace
