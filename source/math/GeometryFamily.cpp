#include "core/PluginProcessor.h"
#include "math/MathHelpers.h"

#include <algorithm>
#include <cmath>

// The Geometry family: twenty plane curves. A step is a point travelling along
// the curve; the point is scaled into the unit square, rotated, and its
// vertical coordinate is the step's value.
namespace
{
using namespace MathHelpers;

// phi^4, the radius the golden spiral reaches at the end of its sweep.
constexpr double goldenSpiralReach = 6.854101966249686;
constexpr double butterflyReach = 4.8;
constexpr double minimumNormaliser = 1.0e-8;

struct CurveControls
{
    double shape = 1.0;       // P = 2^(2 aspect - 1), 0.5 ... 2
    double order = 5.0;       // N, 2 ... 12
    double phaseOffset = 0.0; // (P - 0.5) pi, used by the Lissajous forms
};

// A point of a curve before rotation, and what it must be divided by to fit
// the unit square.
struct PlanePoint
{
    double x = 0.0;
    double y = 0.0;
    double normaliser = 1.0;
};

double safeNormaliser (double z) noexcept
{
    return std::max (std::abs (z), minimumNormaliser);
}

PlanePoint polar (double radius, double angle) noexcept
{
    return { radius * std::cos (angle), radius * std::sin (angle) };
}

PlanePoint ellipse (double theta, const CurveControls& c) noexcept
{
    const double p = c.shape;
    return { p * std::cos (theta), std::sin (theta) / p, safeNormaliser (std::max (p, 1.0 / p)) };
}

PlanePoint parabola (double s) noexcept
{
    const double u = 2.0 * s - 1.0;
    return { u, 1.0 - 2.0 * (u * u) };
}

// Two branches, one per half of the sweep: the lower one first.
PlanePoint hyperbola (double s, const CurveControls& c) noexcept
{
    const double b = 0.55 * c.shape + 0.55;
    const double u = 2.0 * frac (2.0 * s) - 1.0;
    const double height = std::cosh (b * u);
    return { std::sinh (b * u), s < 0.5 ? -height : height, safeNormaliser (std::cosh (b)) };
}

PlanePoint lissajous (double theta, const CurveControls& c) noexcept
{
    const double n = c.order;
    return { std::sin (n * theta + c.phaseOffset), std::sin ((n - 1.0) * theta) };
}

PlanePoint archimedeanSpiral (double s, double theta, const CurveControls& c) noexcept
{
    return polar (0.04 + 0.96 * s, c.order * theta / 3.0);
}

PlanePoint goldenSpiral (double s, double theta, const CurveControls& c) noexcept
{
    auto point = polar (std::pow (phi, 4.0 * s), c.order * theta / 3.0);
    point.normaliser = goldenSpiralReach;
    return point;
}

PlanePoint cycloid (double theta) noexcept
{
    return { (theta - std::sin (theta)) / pi - 1.0, -std::cos (theta) };
}

PlanePoint astroid (double theta) noexcept
{
    return { std::pow (std::cos (theta), 3.0), std::pow (std::sin (theta), 3.0) };
}

PlanePoint cardioid (double theta) noexcept
{
    return polar (0.5 * (1.0 - std::cos (theta)), theta);
}

PlanePoint lemniscate (double theta) noexcept
{
    const double sine = std::sin (theta);
    const double cosine = std::cos (theta);
    const double q = 1.0 + sine * sine;
    return { cosine / q, sine * cosine / q };
}

// A regular N-gon whose inscribed circle has radius cos (pi / N); theta = 0
// lies in the middle of a side.
PlanePoint polygon (double theta, const CurveControls& c) noexcept
{
    const double sector = twoPi / c.order;
    double h = std::fmod (theta + sector / 2.0, sector);

    if (h < 0.0)
        h += sector;

    const double radius = std::cos (pi / c.order) / std::max (std::cos (h - sector / 2.0), 0.05);
    return polar (radius, theta);
}

PlanePoint roseCurve (double theta, const CurveControls& c) noexcept
{
    return polar (std::cos (c.order * theta), theta);
}

PlanePoint epicycloid (double theta, const CurveControls& c) noexcept
{
    const double lobes = c.order + 1.0;
    return { lobes * std::cos (theta) - std::cos (lobes * theta),
             lobes * std::sin (theta) - std::sin (lobes * theta),
             c.order + 2.0 };
}

PlanePoint hypotrochoid (double theta, const CurveControls& c) noexcept
{
    const double outerRadius = c.order;
    const double innerRadius = std::max (c.order - 1.0, 1.0);
    const double e = outerRadius - innerRadius;
    const double pen = 0.25 + 1.25 * c.shape;
    const double penAngle = e * theta / innerRadius;

    return { e * std::cos (theta) + pen * std::cos (penAngle),
             e * std::sin (theta) - pen * std::sin (penAngle),
             safeNormaliser (pen + e) };
}

PlanePoint spiralLissajous (double s, double theta, const CurveControls& c) noexcept
{
    const double r = 0.05 + 0.95 * s;
    const double n = c.order;
    return { r * std::sin (n * theta + c.phaseOffset), r * std::sin ((n - 1.0) * theta) };
}

// |x|^q + |y|^q = 1 with q = 0.5 + 2.5 P; each power keeps the sign bit of its
// base, so -0 stays -0.
PlanePoint superellipse (double theta, const CurveControls& c) noexcept
{
    const double exponent = 2.0 / (0.5 + 2.5 * c.shape);
    const double cosine = std::cos (theta);
    const double sine = std::sin (theta);
    return { std::copysign (std::pow (std::abs (cosine), exponent), cosine),
             std::copysign (std::pow (std::abs (sine), exponent), sine) };
}

PlanePoint fermatSpiral (double s, double theta, const CurveControls& c) noexcept
{
    return polar (std::sqrt (s), c.order * theta / 2.0);
}

PlanePoint butterfly (double theta) noexcept
{
    const double a = 2.0 * theta;
    const double r = std::exp (std::sin (a)) - 2.0 * std::cos (4.0 * a) + std::pow (std::sin ((2.0 * a - pi) / 24.0), 5.0);
    return { r * std::sin (a), r * std::cos (a), butterflyReach };
}

PlanePoint torusKnot (double theta, const CurveControls& c) noexcept
{
    const double tube = 0.2 + 0.45 * c.shape;
    const double g = 1.0 + tube * std::cos ((c.order - 1.0) * theta);
    return { g * std::cos (c.order * theta), g * std::sin (c.order * theta), safeNormaliser (1.0 + tube) };
}

double clampedOrZero (double v) noexcept
{
    if (! isFinite (v))
        return 0.0;

    return std::clamp (v, -1.0, 1.0);
}
} // namespace

MathCoordinate QuillmereAudioProcessor::evaluateGeometryCoordinate (int formulaIndex, int visitedStep, int stepCount) const noexcept
{
    if (formulaIndex < 0 || formulaIndex > 19)
        return {};

    const int n = effectiveStepCount (stepCount);
    const double k = static_cast<double> (positiveModulo (visitedStep, n));

    // How many times the pattern travels round the curve: 0.5 ... 3.
    const double sweep = 0.5 + 2.5 * static_cast<double> (runtime.geometryScan);
    const double s = frac (sweep * k / static_cast<double> (n));
    const double theta = twoPi * s;

    CurveControls controls;
    controls.shape = std::pow (2.0, 2.0 * static_cast<double> (runtime.geometryAspect) - 1.0);
    controls.order = static_cast<double> (std::clamp (runtime.geometryOrder, 2, 12));
    controls.phaseOffset = (controls.shape - 0.5) * pi;

    PlanePoint point;

    switch (formulaIndex)
    {
        case 0:  point = polar (1.0, theta); break;
        case 1:  point = ellipse (theta, controls); break;
        case 2:  point = parabola (s); break;
        case 3:  point = hyperbola (s, controls); break;
        case 4:  point = lissajous (theta, controls); break;
        case 5:  point = archimedeanSpiral (s, theta, controls); break;
        case 6:  point = goldenSpiral (s, theta, controls); break;
        case 7:  point = cycloid (theta); break;
        case 8:  point = astroid (theta); break;
        case 9:  point = cardioid (theta); break;
        case 10: point = lemniscate (theta); break;
        case 11: point = polygon (theta, controls); break;
        case 12: point = roseCurve (theta, controls); break;
        case 13: point = epicycloid (theta, controls); break;
        case 14: point = hypotrochoid (theta, controls); break;
        case 15: point = spiralLissajous (s, theta, controls); break;
        case 16: point = superellipse (theta, controls); break;
        case 17: point = fermatSpiral (s, theta, controls); break;
        case 18: point = butterfly (theta); break;
        case 19: point = torusKnot (theta, controls); break;
        default: break;
    }

    // Rotate first, then scale into the unit square.
    const double rotation = twoPi * static_cast<double> (runtime.geometryRotation);
    const double cosRotation = std::cos (rotation);
    const double sinRotation = std::sin (rotation);
    const double rotatedX = (point.x * cosRotation - point.y * sinRotation) / point.normaliser;
    const double rotatedY = (point.x * sinRotation + point.y * cosRotation) / point.normaliser;

    MathCoordinate result;
    result.x = clampedOrZero (rotatedX);
    result.y = clampedOrZero (rotatedY);
    result.value = result.y;
    return result;
}
