/*
 * Implements the twenty Geometry curves and the evaluate function that turns a pattern step into a
 * scope point. evaluate maps the visited step to a share s of one trip around the curve, using the
 * Scan knob. It derives shape, order and phase from the other knobs and calls the selected row's
 * curve. It then rotates the returned PlanePoint, divides it by the point's normaliser and clamps
 * each coordinate to -1 ... 1. Each curve supplies a normaliser that brings its own reach to about
 * 1. Helpers in the anonymous namespace keep computed normalisers away from zero and turn
 * non-finite coordinates into zero.
 */
#include "math/GeometryFamily.h"

#include "math/MathHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace MathHelpers;
using GeometryFamily::PlanePoint;

// phi^4, the radius the golden spiral reaches at the end of its sweep.
constexpr double goldenSpiralReach = 6.854101966249686;
// Divisor for the butterfly curve. Its radius can reach e + 2 + 1, about 5.7, so the outermost
// loops pass beyond 1 and are cut off by clampedOrZero.
constexpr double butterflyReach = 4.8;
// Floor for normalisers computed from the knobs, so the division in evaluate never divides by
// zero.
constexpr double minimumNormaliser = 1.0e-8;

// |z|, but never below 1e-8. Used by the curves whose normaliser depends on shape or order.
double safeNormaliser (double z) noexcept
{
    return std::max (std::abs (z), minimumNormaliser);
}

PlanePoint polar (double radius, double angle) noexcept
{
    return { radius * std::cos (angle), radius * std::sin (angle) };
}

// A NaN or infinite coordinate becomes 0 instead of being clamped. std::clamp returns NaN
// unchanged, because every comparison with NaN is false.
double clampedOrZero (double v) noexcept
{
    if (! isFinite (v))
        return 0.0;

    return std::clamp (v, -1.0, 1.0);
}
} // namespace

namespace GeometryFamily
{
PlanePoint circle (const CurvePosition& p, const CurveControls&) noexcept
{
    return polar (1.0, p.theta);
}

PlanePoint ellipse (const CurvePosition& p, const CurveControls& c) noexcept
{
    const double shape = c.shape;
    // The normaliser is the longer semi-axis, max(P, 1/P). P = 2 gives x up to 2 and y up to 0.5,
    // and dividing by 2 brings the wide axis to 1.
    return { shape * std::cos (p.theta), std::sin (p.theta) / shape, safeNormaliser (std::max (shape, 1.0 / shape)) };
}

PlanePoint parabola (const CurvePosition& p, const CurveControls&) noexcept
{
    // u runs from -1 to 1 over one pass, so s = 0.5 gives u = 0 and the vertex height 1.
    const double u = 2.0 * p.s - 1.0;
    return { u, 1.0 - 2.0 * (u * u) };
}

// Two branches, one per half of the sweep: the lower one first.
PlanePoint hyperbola (const CurvePosition& p, const CurveControls& c) noexcept
{
    // With shape from 0.5 to 2, b runs from 0.825 to 1.65; shape 1 gives 1.1.
    const double b = 0.55 * c.shape + 0.55;
    // u sweeps -1 ... 1 once in each half of the pass. The sign of the height then picks the
    // branch: negative while s < 0.5, positive after.
    const double u = 2.0 * frac (2.0 * p.s) - 1.0;
    const double height = std::cosh (b * u);
    // cosh(b) is the largest height either branch reaches, at u = ±1, so the tips land on ±1
    // before rotation.
    return { std::sinh (b * u), p.s < 0.5 ? -height : height, safeNormaliser (std::cosh (b)) };
}

PlanePoint lissajous (const CurvePosition& p, const CurveControls& c) noexcept
{
    // Order is already a whole number from 2 to 12, so the frequencies N and N - 1 stay integer
    // and the figure closes after each lap.
    const double n = c.order;
    return { std::sin (n * p.theta + c.phaseOffset), std::sin ((n - 1.0) * p.theta) };
}

PlanePoint archimedeanSpiral (const CurvePosition& p, const CurveControls& c) noexcept
{
    // The angle turns order / 3 times per pass; order 3 gives one full turn while the radius grows
    // from 0.04 to 1.
    return polar (0.04 + 0.96 * p.s, c.order * p.theta / 3.0);
}

PlanePoint goldenSpiral (const CurvePosition& p, const CurveControls& c) noexcept
{
    // The radius runs from 1 at s = 0 to phi^4 at s = 1; overwriting the normaliser scales the
    // outer end back to 1.
    auto point = polar (std::pow (phi, 4.0 * p.s), c.order * p.theta / 3.0);
    point.normaliser = goldenSpiralReach;
    return point;
}

PlanePoint cycloid (const CurvePosition& p, const CurveControls&) noexcept
{
    // As theta goes from 0 to 2 pi, x runs from -1 to 1, so one arch spans the unit square's
    // width.
    return { (p.theta - std::sin (p.theta)) / pi - 1.0, -std::cos (p.theta) };
}

PlanePoint astroid (const CurvePosition& p, const CurveControls&) noexcept
{
    // std::pow with the integral exponent 3.0 is defined for negative bases, so the cube keeps
    // each coordinate's sign and the quadrant.
    return { std::pow (std::cos (p.theta), 3.0), std::pow (std::sin (p.theta), 3.0) };
}

PlanePoint cardioid (const CurvePosition& p, const CurveControls&) noexcept
{
    // The radius is 0 at theta = 0 and 1 at theta = pi, so the curve already fits the unit disc.
    return polar (0.5 * (1.0 - std::cos (p.theta)), p.theta);
}

PlanePoint lemniscate (const CurvePosition& p, const CurveControls&) noexcept
{
    const double sine = std::sin (p.theta);
    const double cosine = std::cos (p.theta);
    // q lies between 1 and 2, so the divisions are always defined.
    const double q = 1.0 + sine * sine;
    return { cosine / q, sine * cosine / q };
}

// A regular N-gon whose inscribed circle has radius cos (pi / N); theta = 0
// lies in the middle of a side.
PlanePoint polygon (const CurvePosition& p, const CurveControls& c) noexcept
{
    // Angular width of one side. The fmod result is shifted half a sector so that theta = 0 falls
    // mid-side.
    const double sector = twoPi / c.order;
    double h = std::fmod (p.theta + sector / 2.0, sector);

    // fmod keeps the sign of its first argument, so a negative angle is moved back into 0 ...
    // sector.
    if (h < 0.0)
        h += sector;

    // For N = 4, the radius is cos(pi/4) ≈ 0.707 mid-side and 1 at a corner. For N = 2 the
    // numerator cos(pi/2) is 0 and the 0.05 floor guards the near-zero denominator, so the polygon
    // collapses to the centre.
    const double radius = std::cos (pi / c.order) / std::max (std::cos (h - sector / 2.0), 0.05);
    return polar (radius, p.theta);
}

PlanePoint roseCurve (const CurvePosition& p, const CurveControls& c) noexcept
{
    // A negative cos(N theta) puts the point on the opposite side of the origin, which is how even
    // orders draw 2N petals.
    return polar (std::cos (c.order * p.theta), p.theta);
}

PlanePoint epicycloid (const CurvePosition& p, const CurveControls& c) noexcept
{
    // The farthest point lies at radius lobes + 1 = order + 2, which is exactly the normaliser.
    const double lobes = c.order + 1.0;
    return { lobes * std::cos (p.theta) - std::cos (lobes * p.theta),
             lobes * std::sin (p.theta) - std::sin (lobes * p.theta),
             c.order + 2.0 };
}

PlanePoint hypotrochoid (const CurvePosition& p, const CurveControls& c) noexcept
{
    const double outerRadius = c.order;
    // The floor of 1 keeps the divisor in penAngle at or above 1; for every order from 2 up, e is
    // then exactly 1.
    const double innerRadius = std::max (c.order - 1.0, 1.0);
    const double e = outerRadius - innerRadius;
    // Shape 0.5 ... 2 puts the pen 0.875 ... 2.75 from the rolling centre, and pen + e bounds the
    // radius.
    const double pen = 0.25 + 1.25 * c.shape;
    const double penAngle = e * p.theta / innerRadius;

    return { e * std::cos (p.theta) + pen * std::cos (penAngle),
             e * std::sin (p.theta) - pen * std::sin (penAngle),
             safeNormaliser (pen + e) };
}

PlanePoint spiralLissajous (const CurvePosition& p, const CurveControls& c) noexcept
{
    // The radius grows from 0.05 to 1 during each pass, wrapping the plain Lissajous figure into
    // an opening spiral.
    const double r = 0.05 + 0.95 * p.s;
    const double n = c.order;
    return { r * std::sin (n * p.theta + c.phaseOffset), r * std::sin ((n - 1.0) * p.theta) };
}

// |x|^q + |y|^q = 1 with q = 0.5 + 2.5 P; each power keeps the sign bit of its
// base, so -0 stays -0.
PlanePoint superellipse (const CurvePosition& p, const CurveControls& c) noexcept
{
    // Shape 1 gives q = 3 and an exponent 2/3. Taking powers of magnitudes and restoring the sign
    // with copysign avoids a negative base raised to a fractional power, which gives NaN.
    const double exponent = 2.0 / (0.5 + 2.5 * c.shape);
    const double cosine = std::cos (p.theta);
    const double sine = std::sin (p.theta);
    return { std::copysign (std::pow (std::abs (cosine), exponent), cosine),
             std::copysign (std::pow (std::abs (sine), exponent), sine) };
}

PlanePoint fermatSpiral (const CurvePosition& p, const CurveControls& c) noexcept
{
    // sqrt(s) grows fastest near s = 0, so the early turns are widely spaced; the radius ends at
    // 1.
    return polar (std::sqrt (p.s), c.order * p.theta / 2.0);
}

PlanePoint butterflyCurve (const CurvePosition& p, const CurveControls&) noexcept
{
    // The angle doubles theta, so the curve is drawn twice per pass.
    const double a = 2.0 * p.theta;
    const double r = std::exp (std::sin (a)) - 2.0 * std::cos (4.0 * a) + std::pow (std::sin ((2.0 * a - pi) / 24.0), 5.0);
    return { r * std::sin (a), r * std::cos (a), butterflyReach };
}

PlanePoint torusKnot (const CurvePosition& p, const CurveControls& c) noexcept
{
    // Tube 0.2 ... 0.65 makes g range over 1 ± tube, and 1 + tube is its largest value.
    const double tube = 0.2 + 0.45 * c.shape;
    const double g = 1.0 + tube * std::cos ((c.order - 1.0) * p.theta);
    return { g * std::cos (c.order * p.theta), g * std::sin (c.order * p.theta), safeNormaliser (1.0 + tube) };
}

MathCoordinate evaluate (const Knobs& parameters, int formulaIndex, int visitedStep, int stepCount) noexcept
{
    // An index outside the table returns a default MathCoordinate instead of calling a curve.
    const auto* row = findRow (formulas, formulaIndex);

    if (row == nullptr)
        return {};

    const int n = effectiveStepCount (stepCount);
    // The step's position within the pattern; it is not read directly, only divided by n below.
    const double k = static_cast<double> (positiveModulo (visitedStep, n));

    // How many times the pattern travels round the curve: 0.5 ... 3.
    const double sweep = 0.5 + 2.5 * static_cast<double> (parameters.geometryScan);

    CurvePosition position;
    // frac wraps multiple laps. With scan 0.4 the sweep is 1.5, so for n = 16 step 8 lands at s =
    // 0.75 and step 12 at 1.125, wrapped to 0.125.
    position.s = frac (sweep * k / static_cast<double> (n));
    position.theta = twoPi * position.s;

    CurveControls controls;
    // Aspect 0, 0.5 and 1 give shape 0.5, 1 and 2. Order is clamped before use, so curves may
    // divide by it and by order - 1.
    controls.shape = std::pow (2.0, 2.0 * static_cast<double> (parameters.geometryAspect) - 1.0);
    controls.order = static_cast<double> (std::clamp (parameters.geometryOrder, 2, 12));
    // Shape 1 gives an offset of pi/2; the range 0.5 ... 2 gives 0 ... 1.5 pi.
    controls.phaseOffset = (controls.shape - 0.5) * pi;

    const PlanePoint point = row->evaluate (position, controls);

    // Rotate first, then scale into the unit square.
    const double rotation = twoPi * static_cast<double> (parameters.geometryRotation);
    const double cosRotation = std::cos (rotation);
    const double sinRotation = std::sin (rotation);
    // Rotation keeps distances, so dividing after it scales exactly as dividing before would.
    const double rotatedX = (point.x * cosRotation - point.y * sinRotation) / point.normaliser;
    const double rotatedY = (point.x * sinRotation + point.y * cosRotation) / point.normaliser;

    MathCoordinate result;
    // Clamping catches curves that overshoot their normaliser, such as the butterfly's outer
    // loops.
    result.x = clampedOrZero (rotatedX);
    result.y = clampedOrZero (rotatedY);
    // The step's value is the rotated, scaled height, so Rotation 0.25 brings the curve's original
    // x into the value.
    result.value = result.y;
    return result;
}
} // namespace GeometryFamily
