/*
 * Declares the Geometry family: twenty plane curves sampled at a point that travels along the
 * curve as the pattern advances. Each curve is a plain function taking a CurvePosition (where
 * along the sweep the step lies) and CurveControls (shape, order and phase from the knobs). It
 * returns a PlanePoint together with the divisor that fits that point into the unit square. The
 * compile-time table joins each GeometryFormula enumerator to its name, evaluator, equation text
 * and description, in the order that saved projects store. evaluate uses the four Knobs to build
 * the position and controls, calls the selected row's curve and returns the finished scope point.
 */
#pragma once

#include "math/FormulaRow.h"
#include "math/MathCoordinate.h"

#include <array>

// The Geometry family: twenty plane curves. A step is a point travelling along
// the curve; the point is scaled into the unit square, rotated, and its
// vertical coordinate is the step's value.
enum class GeometryFormula
{
    // Enumerator values are the stored formula indices, so changing their order would change which
    // curve a saved project plays; the static_assert below enforces the matching table order.
    circle, ellipse, parabola, hyperbola, lissajous, archimedeanSpiral, goldenSpiral, cycloid,
    astroid, cardioid, lemniscate, polygon, roseCurve, epicycloid, hypotrochoid,
    spiralLissajous, superellipse, fermatSpiral, butterflyCurve, torusKnot
};

namespace GeometryFamily
{
// How far along the sweep a step is.
struct CurvePosition
{
    // Wrapped with frac in evaluate, so it stays below 1 even when Scan runs several laps per
    // pattern.
    double s = 0.0;      // share of one trip round the curve, 0 ... 1
    // Kept alongside s so that curves that think in angles need not recompute it.
    double theta = 0.0;  // 2 pi s
};

// Built once per evaluation from the knobs. Circle, parabola, cycloid, astroid, cardioid,
// lemniscate and butterflyCurve read none of it.
struct CurveControls
{
    // Exponential in Aspect, so its end values 0.5 and 2 are reciprocal about 1, where the ellipse
    // is a circle.
    double shape = 1.0;       // P = 2^(2 aspect - 1), 0.5 ... 2
    // Stored as a double so it can multiply angles directly. The lower bound of 2 keeps the
    // polygon's sector finite and the hypotrochoid's inner radius at least 1.
    double order = 5.0;       // N, 2 ... 12
    // Aspect 0.5 (P = 1) gives pi/2. Only lissajous and spiralLissajous read it.
    double phaseOffset = 0.0; // (P - 0.5) pi, used by the Lissajous forms
};

// A point of a curve before rotation, and what it must be divided by to fit
// the unit square.
struct PlanePoint
{
    // Coordinates may exceed 1 before normalising, for instance up to order + 2 for the
    // epicycloid.
    double x = 0.0;
    double y = 0.0;
    // The default of 1 suits curves that already fit the unit disc. Any value must be non-zero,
    // because evaluate divides by it.
    double normaliser = 1.0;
};

using Evaluator = PlanePoint (*) (const CurvePosition&, const CurveControls&) noexcept;

// The curves, defined in GeometryFamily.cpp.
PlanePoint circle (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint ellipse (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint parabola (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint hyperbola (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint lissajous (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint archimedeanSpiral (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint goldenSpiral (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint cycloid (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint astroid (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint cardioid (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint lemniscate (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint polygon (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint roseCurve (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint epicycloid (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint hypotrochoid (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint spiralLissajous (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint superellipse (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint fermatSpiral (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint butterflyCurve (const CurvePosition&, const CurveControls&) noexcept;
PlanePoint torusKnot (const CurvePosition&, const CurveControls&) noexcept;

// clang-format off
inline constexpr std::array<FormulaRow<GeometryFormula, Evaluator>, 20> formulas { {
    { GeometryFormula::circle, "Circle", circle,
      "x = cos(th), y = sin(th); output = rotate(x,y)",
      "A point going round the unit circle, x = cos(th), y = sin(th). Unrotated, its height traces a "
      "sine and the scope a plain circle.\n\n"
      "MUSICAL USE: Scan sets the laps per pattern, from half to three, and Rotation moves the starting "
      "point, shifting the melody's phase. Aspect and Order are unused." },
    { GeometryFormula::ellipse, "Ellipse", ellipse,
      "x = A*cos(th), y = sin(th)/A; output = rotate(x,y)",
      "An ellipse whose width is multiplied and height divided by P = 2^(2*Aspect - 1), then scaled so "
      "the longer axis reaches 1. At Aspect 50% it is a circle.\n\n"
      "MUSICAL USE: Aspect below the centre keeps the full pitch span; above it the ellipse flattens "
      "and the range narrows. Rotation tilts it." },
    { GeometryFormula::parabola, "Parabola", parabola,
      "x = u, y = 1 - 2*u^2; output = rotate(x,y)",
      "A parabola traced left to right: x = u, y = 1 - 2*u^2 as u runs from -1 to 1 on each pass, so "
      "the height climbs to the vertex at +1 and falls back.\n\n"
      "MUSICAL USE: Each pass is a rise-and-fall arch; Scan sets how many the pattern holds and "
      "Rotation tips the parabola for lopsided shapes." },
    { GeometryFormula::hyperbola, "Hyperbola", hyperbola,
      "x = sinh(s*u), y = +/-cosh(s*u); output = rotate(x,y)",
      "Both branches of a hyperbola, x = sinh(b*u), y = -/+cosh(b*u), b = 0.55*P + 0.55: each pass runs "
      "the lower branch, then the upper.\n\n"
      "MUSICAL USE: A low phrase answered by a high one. Aspect bends the branches more deeply, "
      "Rotation blends in the sideways sweep and Scan sets the pace." },
    { GeometryFormula::lissajous, "Lissajous", lissajous,
      "x = sin(n*th + p), y = sin((n-1)*th); output = rotate(x,y)",
      "A Lissajous figure: x = sin(N*th + p), y = sin((N - 1)*th), two sines at the ratio N : N - 1 "
      "with a phase offset p = (P - 0.5)*pi set by Aspect.\n\n"
      "MUSICAL USE: Order sets the ratio and the knots. Unrotated, only the slower sine reaches the "
      "pitch; Rotation blends in the other, where Aspect's phase is heard." },
    { GeometryFormula::archimedeanSpiral, "Archimedean Spiral", archimedeanSpiral,
      "r = 0.04 + 0.96*t; x = r*cos(n*th/3), y = r*sin(n*th/3)",
      "An Archimedean spiral: the radius grows evenly from 0.04 to 1 while the angle turns N/3 times "
      "around per pass, winding outward with even spacing.\n\n"
      "MUSICAL USE: A swing that opens from near the centre pitch to the full range. Order sets how "
      "many turns it takes and Scan how often it restarts." },
    { GeometryFormula::goldenSpiral, "Golden Spiral", goldenSpiral,
      "r = phi^(4*t); x = r*cos(n*th/3), y = r*sin(n*th/3)",
      "A golden logarithmic spiral: the radius phi^(4*s) grows by phi^4, about 6.85, on each pass while "
      "the angle turns N/3 times, then is scaled back to 1.\n\n"
      "MUSICAL USE: The swing stays narrow and opens quickly near the end of each pass, a crescendo in "
      "pitch range. Order sets the turns and Scan the passes." },
    { GeometryFormula::cycloid, "Cycloid", cycloid,
      "x = (th - sin(th))/pi - 1, y = -cos(th)",
      "One arch of a cycloid, the path of a point on a rolling wheel: x = (th - sin(th))/pi - 1, y = "
      "-cos(th). Unrotated, the height is an inverted cosine.\n\n"
      "MUSICAL USE: Rotation brings the rolling into the pitch, which then hesitates at the cusps; Scan "
      "sets the number of arches. Aspect and Order do nothing." },
    { GeometryFormula::astroid, "Astroid", astroid,
      "x = cos^3(th), y = sin^3(th)",
      "A four-cusped astroid, x = cos^3(th), y = sin^3(th). The point slows to a stop at each cusp and "
      "rushes along the curved sides between them.\n\n"
      "MUSICAL USE: The height lingers at the centre and at its peaks, with quick moves between. "
      "Rotation picks which cusps become the top and bottom notes." },
    { GeometryFormula::cardioid, "Cardioid", cardioid,
      "r = 0.5*(1 - cos(th)); x = r*cos(th), y = r*sin(th)",
      "A cardioid, r = 0.5*(1 - cos(th)): the radius is 0 at the cusp and 1 opposite it, so the "
      "unrotated height rises to about +0.65, then dips to about -0.65.\n\n"
      "MUSICAL USE: A narrow, lopsided swing that creeps away from the cusp and hurries round the wide "
      "lobe. Rotation brings the long axis into the pitch." },
    { GeometryFormula::lemniscate, "Lemniscate", lemniscate,
      "x = cos(th)/(1+sin^2(th)), y = sin(th)*cos(th)/(1+sin^2(th))",
      "Bernoulli's lemniscate, a figure eight: x = cos(th)/q, y = sin(th)*cos(th)/q with q = 1 + "
      "sin^2(th). Unrotated, the height stays within about +/-0.35.\n\n"
      "MUSICAL USE: A small wobble crossing the centre four times per lap; Rotation at 25% (a quarter "
      "turn) puts the long axis of the eight into the pitch." },
    { GeometryFormula::polygon, "Polygon", polygon,
      "r = cos(pi/n) / cos(fracSector(th)); x = r*cos(th), y = r*sin(th)",
      "A regular polygon with Order sides at a steady angular speed: the radius is cos(pi/N) mid-side "
      "and 1 at the corners, so flat edges bend the sine.\n\n"
      "MUSICAL USE: Three sides give angular, jerky contours and twelve nearly a circle, while two "
      "collapse onto the centre. Rotation turns the polygon." },
    { GeometryFormula::roseCurve, "Rose Curve", roseCurve,
      "r = cos(n*th); x = r*cos(th), y = r*sin(th)",
      "A rose curve, r = cos(N*th): the point loops out from the centre and back, drawing N petals for "
      "an odd Order and 2N for an even one in a full lap.\n\n"
      "MUSICAL USE: Each petal is a swell away from the centre pitch and back, so Order sets how busy "
      "the line is. Scan below 20% traces only part of the rose." },
    { GeometryFormula::epicycloid, "Epicycloid", epicycloid,
      "x = (n+1)*cos(th) - cos((n+1)*th); y = (n+1)*sin(th) - sin((n+1)*th)",
      "An epicycloid: a point on a unit circle rolling around a fixed circle of radius N, giving N "
      "cusps, scaled from radius N + 2 down to 1.\n\n"
      "MUSICAL USE: The height follows one large slow circle decorated with N small cusped arches, so "
      "Order adds ripples to a sine-like contour. Rotation turns it." },
    { GeometryFormula::hypotrochoid, "Hypotrochoid", hypotrochoid,
      "x=(R-r)*cos(th)+d*cos((R-r)*th/r); y=(R-r)*sin(th)-d*sin((R-r)*th/r)",
      "A hypotrochoid: a pen 0.25 + 1.25*P from the centre of a circle of radius N - 1 rolling inside "
      "one of radius N; the pen term turns 1/(N - 1) as fast.\n\n"
      "MUSICAL USE: Aspect sets the pen distance, so how far the slow sweep outweighs the fast circle; "
      "more Order slows the sweep, and Order 2 gives an ellipse." },
    { GeometryFormula::spiralLissajous, "Spiral Lissajous", spiralLissajous,
      "r = 0.05 + 0.95*t; x = r*sin(n*th+p), y = r*sin((n-1)*th)",
      "A Lissajous figure, sin(N*th + p) against sin((N - 1)*th), whose radius grows from 0.05 to 1 "
      "during each pass, so the knot opens outward.\n\n"
      "MUSICAL USE: Each pass starts near the centre pitch and widens into the full figure. Order sets "
      "the ratio, Aspect the phase (heard with Rotation), Scan the passes." },
    { GeometryFormula::superellipse, "Superellipse", superellipse,
      "|x/A|^p + |y/B|^p = 1; output = rotated parametric solution",
      "A superellipse |x|^q + |y|^q = 1 with unit semi-axes, q = 0.5 + 2.5*P from 1.75 to 5.5: a "
      "slightly pinched circle at Aspect 0%, almost square at 100%.\n\n"
      "MUSICAL USE: Raising Aspect pushes the contour towards a square wave, holding the top and bottom "
      "notes longer; it sets the shape, not the proportions." },
    { GeometryFormula::fermatSpiral, "Fermat Spiral", fermatSpiral,
      "r = sqrt(t); x = r*cos(n*th/2), y = r*sin(n*th/2)",
      "Fermat's spiral, r = sqrt(s), turning N/2 times per pass: the radius leaps outward at first and "
      "then grows ever more slowly, crowding the outer turns.\n\n"
      "MUSICAL USE: The melody opens fast from the centre pitch, then keeps a nearly steady wide swing. "
      "Order sets the turns, Scan the passes." },
    { GeometryFormula::butterflyCurve, "Butterfly Curve", butterflyCurve,
      "a=2*th; r=exp(sin(a))-2*cos(4a)+sin^5((2a-pi)/24); x=r*sin(a), y=r*cos(a)",
      "Fay's butterfly curve, r = exp(sin(a)) - 2*cos(4a) + sin^5((2a - pi)/24) with a = 2*th: two "
      "turns per pass, scaled down by 4.8, outer loops clipped.\n\n"
      "MUSICAL USE: A busy contour of loops with an eightfold ripple per lap. Rotation changes which "
      "wings reach the extremes; Aspect and Order are ignored." },
    { GeometryFormula::torusKnot, "Torus Knot", torusKnot,
      "x = (R+r*cos(q*th))*cos(p*th), y = (R+r*cos(q*th))*sin(p*th)",
      "A torus knot seen from above: the point winds N times round the centre as its radius 1 + "
      "r*cos((N - 1)*th) wobbles N - 1 times, tube radius r = 0.2 + 0.45*P.\n\n"
      "MUSICAL USE: Order sets the windings and so the speed of the contour, Aspect the depth of the "
      "wobble riding on it; Rotation shifts the phase." }
} };
// clang-format on

static_assert (isInEnumeratorOrder (formulas, GeometryFormula::torusKnot));

// The choice item names, built at compile time in row order, so entry i names stored index i.
inline constexpr auto names = textColumn (formulas, &FormulaRow<GeometryFormula, Evaluator>::name);

// The family's knobs as the parameter record holds them (same names and
// types), so that the family needs nothing but these four values.
struct Knobs
{
    // Assumed 0 ... 1, as the range of P in CurveControls implies. 0, 0.5 and 1 map to P = 0.5, 1
    // and 2.
    float geometryAspect {};
    // A share of a full turn: 0.25 rotates by a quarter, moving the curve's x axis into the output
    // value.
    float geometryRotation {};
    // An integer knob; evaluate clamps it to 2 ... 12, so 1 acts as 2 and 20 as 12.
    int geometryOrder {};
    // Sets the laps per pattern, 0.5 + 2.5 * scan: 0.2 gives exactly one lap, and anything below
    // traces only part of the curve.
    float geometryScan {};
};

// The scope point of formula `formulaIndex` (the origin for an index outside
// the table) at a visited step of an n-step pattern; its value is y.
MathCoordinate evaluate (const Knobs& parameters, int formulaIndex, int visitedStep, int stepCount) noexcept;
} // namespace GeometryFamily
