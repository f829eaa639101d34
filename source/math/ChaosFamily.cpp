/*
 * Evaluates the Chaos family. evaluate wraps the visited step and builds a ChaosSettings from the
 * seed, energy and iteration knobs, plus an update count that grows with the step, then calls the
 * chosen row's function. Each formula starts an orbit from the seeds and runs it with constants
 * set by the energy. It returns a point in -1 ... 1 together with the one value the formula plays.
 * One-dimensional maps go through delayEmbedding, while the two-dimensional maps and the
 * Euler-integrated flows run their own loops, most of them replacing a runaway component through
 * guarded.
 */
#include "math/ChaosFamily.h"

#include "math/MathHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace MathHelpers;
using ChaosFamily::ChaosSettings;

double clampOut (double v) noexcept
{
    return std::isfinite (v) ? std::clamp (v, -1.0, 1.0) : 0.0;
}

// tanh bends any finite value into -1 ... 1 without a hard edge, and a non-finite one gives 0.
double softOut (double v) noexcept
{
    return std::isfinite (v) ? std::tanh (v) : 0.0;
}

// An orbit component that has run away (beyond 1e6, infinite or NaN) is
// replaced so that the next update starts from something sane.
bool hasDiverged (double v) noexcept
{
    // Written as a negated <= so that NaN, for which every comparison is false, also counts as
    // diverged.
    return ! (std::abs (v) <= 1.0e6);
}

double guarded (double v, double replacement) noexcept
{
    return hasDiverged (v) ? replacement : v;
}

// The one-dimensional maps show the final state against one further update.
template <typename Update>
MathCoordinate delayEmbedding (double x, int updates, Update update) noexcept
{
    // With updates 5, the state after five updates is the current value and a sixth update gives
    // next. Both go from 0 ... 1 to -1 ... 1 through 2x - 1 and are clamped.
    for (int i = 0; i < updates; ++i)
        x = update (x);

    const double next = update (x);
    const double current = clampOut (2.0 * x - 1.0);
    return { current, clampOut (2.0 * next - 1.0), current };
}

MathCoordinate henon (const ChaosSettings& s, bool outputY) noexcept
{
    double x = 2.0 * s.seedX - 1.0;
    double y = 2.0 * s.seedY - 1.0;
    const double a = 1.2 + 0.25 * s.energy;
    const double b = 0.2 + 0.1 * s.seedY;

    // Counts from 1, so a replacement is the sine or cosine of that update's number and differs
    // with where the orbit ran away.
    for (int i = 1; i <= s.updates; ++i)
    {
        const double nextX = y + (1.0 - a * x * x);
        const double nextY = b * x;
        x = guarded (nextX, std::sin (static_cast<double> (i)));
        y = guarded (nextY, std::cos (static_cast<double> (i)));
    }

    const double pointX = softOut (0.8 * x);
    // y is b times the previous x and so stays smaller, which is why it is scaled up more than x
    // before tanh.
    const double pointY = softOut (3.0 * y);
    return { pointX, pointY, outputY ? pointY : pointX };
}

enum class Axis { x, y, z };

MathCoordinate lorenz (const ChaosSettings& s, Axis output) noexcept
{
    constexpr double sigma = 10.0;
    constexpr double minusBeta = -2.6666666666666665;
    const double rho = 22.0 + 10.0 * s.energy;
    // Both the step size and rho grow with energy: h is 0.004 at energy 0 and 0.012 at energy 1,
    // over 4 * updates + 16 Euler steps.
    const double h = 0.004 + 0.008 * s.energy;

    double x = 2.0 * s.seedX - 1.0;
    double y = 2.0 * s.seedY - 1.0;
    double z = 18.0 + 8.0 * s.energy;

    for (int i = 0; i < 4 * s.updates + 16; ++i)
    {
        const double nextX = x + h * sigma * (y - x);
        const double nextY = y + h * (x * (rho - z) - y);
        const double nextZ = z + h * (x * y + minusBeta * z);
        x = guarded (nextX, 0.1);
        y = guarded (nextY, 0.0);
        z = guarded (nextZ, 24.0);
    }

    const double pointX = softOut (x * 0.0625);

    // The z output is offset by 24 and divided by 12 before tanh, while y is only divided by 20.
    if (output == Axis::z)
    {
        const double pointY = softOut ((z - 24.0) / 12.0);
        return { pointX, pointY, pointY };
    }

    const double pointY = softOut (y / 20.0);
    return { pointX, pointY, output == Axis::x ? pointX : pointY };
}

MathCoordinate ikeda (const ChaosSettings& s, bool outputY) noexcept
{
    double x = 1.5 * (s.seedX - 0.5);
    double y = 1.5 * (s.seedY - 0.5);
    const double u = 0.75 + 0.2 * s.energy;

    for (int i = 0; i < s.updates; ++i)
    {
        const double t = 0.4 - 6.0 / (1.0 + x * x + y * y);
        const double cosT = std::cos (t);
        const double sinT = std::sin (t);
        const double nextX = 1.0 + u * (x * cosT - y * sinT);
        const double nextY = u * (x * sinT + y * cosT);
        x = guarded (nextX, 0.2);
        y = guarded (nextY, 0.1);
    }

    const double pointX = softOut (0.8 * (x - 0.5));
    const double pointY = softOut (y);
    return { pointX, pointY, outputY ? pointY : pointX };
}

MathCoordinate gingerbread (const ChaosSettings& s, bool outputY) noexcept
{
    double x = 2.0 * s.seedX - 1.0;
    double y = 2.0 * s.seedY - 1.0;

    for (int i = 0; i < s.updates; ++i)
    {
        // No constant depends on energy here, so only the seeds and the update count shape this
        // map.
        const double nextX = 1.0 - y + std::abs (x);
        const double nextY = x;
        x = guarded (nextX, 0.0);
        y = guarded (nextY, 0.0);
    }

    const double pointX = softOut (0.12 * x);
    const double pointY = softOut (0.12 * y);
    return { pointX, pointY, outputY ? pointY : pointX };
}

MathCoordinate standardMap (const ChaosSettings& s, bool outputY) noexcept
{
    double theta = twoPi * s.seedX;
    double p = twoPi * (s.seedY - 0.5);
    const double k = 0.5 + 5.5 * s.energy;

    for (int i = 0; i < s.updates; ++i)
    {
        const double nextP = p + k * std::sin (theta);
        // fmod keeps the sign, so theta stays within -2 pi ... 2 pi. p is not wrapped and can grow
        // until guarded resets it past 1e6.
        const double nextTheta = std::fmod (theta + nextP, twoPi);
        p = guarded (nextP, 0.0);
        theta = guarded (nextTheta, 0.0);
    }

    const double pointX = std::sin (theta);
    const double pointY = std::sin (p);
    return { pointX, pointY, outputY ? pointY : pointX };
}

MathCoordinate clifford (const ChaosSettings& s, bool outputY) noexcept
{
    double x = 2.0 * s.seedX - 1.0;
    double y = 2.0 * s.seedY - 1.0;
    const double a = -1.7 + 0.4 * s.energy;
    const double b = 1.3 + s.seedY;
    const double c = 0.7 + 0.8 * s.energy;
    const double d = 1.8 + s.seedX;

    // Needs no guard: each coordinate is a sine plus a multiple of a cosine, so |x| stays within 1
    // + |c| and |y| within 1 + |d|.
    for (int i = 0; i < s.updates; ++i)
    {
        const double nextX = std::sin (a * y) + c * std::cos (a * x);
        const double nextY = std::sin (b * x) + d * std::cos (b * y);
        x = nextX;
        y = nextY;
    }

    const double pointX = softOut (0.55 * x);
    const double pointY = softOut (0.45 * y);
    return { pointX, pointY, outputY ? pointY : pointX };
}

MathCoordinate rossler (const ChaosSettings& s, Axis output) noexcept
{
    constexpr double a = 0.2;
    constexpr double b = 0.2;
    constexpr double h = 0.01;
    const double c = 5.2 + s.energy;

    double x = 1.0 + 1.5 * (s.seedX - 0.5);
    double y = 1.0 + 1.5 * (s.seedY - 0.5);
    double z = s.seedY + 0.5;

    // Counted from the raw iteration setting, so it is not limited like the maps.
    const int eulerSteps = 30 * s.stepIndex + 10 * s.iterations + 600;

    // With step 2 and 8 iterations, 60 + 80 + 600 = 740 Euler steps of 0.01 run.
    for (int i = 0; i < eulerSteps; ++i)
    {
        const double nextX = x + h * (-y - z);
        const double nextY = y + h * (x + a * y);
        const double nextZ = z + h * (b + z * (x - c));
        x = guarded (nextX, 1.0);
        y = guarded (nextY, 1.0);
        z = guarded (nextZ, 0.5);
    }

    const double pointX = softOut (x * 0.125);

    if (output == Axis::z)
    {
        // z is offset by 2 and scaled by 0.25 before tanh, while x and y are only scaled by 0.125.
        const double pointY = softOut ((z - 2.0) * 0.25);
        return { pointX, pointY, pointY };
    }

    const double pointY = softOut (y * 0.125);
    return { pointX, pointY, output == Axis::x ? pointX : pointY };
}
} // namespace

namespace ChaosFamily
{
MathCoordinate logistic (const ChaosSettings& s) noexcept
{
    const double r = 3.4 + 0.595 * s.energy;
    // r is 3.4 at energy 0 and 3.995 at energy 1. The map runs five updates beyond the settings'
    // count before delayEmbedding takes its final extra one.
    return delayEmbedding (s.seedX, s.updates + 5, [r] (double x) { return (r * x) * (1.0 - x); });
}

MathCoordinate tent (const ChaosSettings& s) noexcept
{
    const double mu = 1.5 + 0.49 * s.energy;
    return delayEmbedding (s.seedX, s.updates + 3, [mu] (double x) { return mu * (x < 0.5 ? x : 1.0 - x); });
}

MathCoordinate henonX (const ChaosSettings& s) noexcept { return henon (s, false); }
MathCoordinate henonY (const ChaosSettings& s) noexcept { return henon (s, true); }

MathCoordinate lorenzX (const ChaosSettings& s) noexcept { return lorenz (s, Axis::x); }
MathCoordinate lorenzY (const ChaosSettings& s) noexcept { return lorenz (s, Axis::y); }
MathCoordinate lorenzZ (const ChaosSettings& s) noexcept { return lorenz (s, Axis::z); }

MathCoordinate ikedaX (const ChaosSettings& s) noexcept { return ikeda (s, false); }
MathCoordinate ikedaY (const ChaosSettings& s) noexcept { return ikeda (s, true); }

MathCoordinate gingerbreadX (const ChaosSettings& s) noexcept { return gingerbread (s, false); }
MathCoordinate gingerbreadY (const ChaosSettings& s) noexcept { return gingerbread (s, true); }

MathCoordinate circleMap (const ChaosSettings& s) noexcept
{
    double theta = s.seedX;
    const double omega = frac (s.seedY + 0.4045084971874737);
    const double kick = -1.35 * s.energy / twoPi;

    for (int i = 0; i < s.updates; ++i)
        theta = frac (theta + omega + kick * std::sin (twoPi * theta));

    // The point lies on the unit circle at angle 2 pi times theta, and the played value maps theta
    // linearly to -1 ... 1 with a clamp.
    return { std::cos (twoPi * theta), std::sin (twoPi * theta), clampOut (2.0 * theta - 1.0) };
}

MathCoordinate standardMapX (const ChaosSettings& s) noexcept { return standardMap (s, false); }
MathCoordinate standardMapY (const ChaosSettings& s) noexcept { return standardMap (s, true); }

MathCoordinate cliffordX (const ChaosSettings& s) noexcept { return clifford (s, false); }
MathCoordinate cliffordY (const ChaosSettings& s) noexcept { return clifford (s, true); }

MathCoordinate rosslerX (const ChaosSettings& s) noexcept { return rossler (s, Axis::x); }
MathCoordinate rosslerY (const ChaosSettings& s) noexcept { return rossler (s, Axis::y); }
MathCoordinate rosslerZ (const ChaosSettings& s) noexcept { return rossler (s, Axis::z); }

MathCoordinate sineMap (const ChaosSettings& s) noexcept
{
    const double a = 0.72 + 0.28 * s.energy;
    // 0.05 + 0.9 * seedX puts a seed of 0 ... 1 within 0.05 ... 0.95 before the first update.
    return delayEmbedding (0.05 + 0.9 * s.seedX, s.updates + 5, [a] (double x) { return a * std::sin (pi * x); });
}

MathCoordinate evaluate (const Knobs& parameters, int formulaIndex, int visitedStep, int stepCount) noexcept
{
    const auto* row = findRow (formulas, formulaIndex);

    // An index outside the table gives a default-constructed coordinate.
    if (row == nullptr)
        return {};

    const int n = effectiveStepCount (stepCount);
    const int k = positiveModulo (visitedStep, n);

    // The update count is k plus the iteration knob, clamped to 1 ... 512. With 600 iterations
    // every step runs 512 updates, and with 0 iterations step 0 still runs 1. Each step restarts
    // from the seeds and runs k updates further than step 0, until the clamp is reached.
    const ChaosSettings s { static_cast<double> (parameters.chaosSeedX),
                            static_cast<double> (parameters.chaosSeedY),
                            static_cast<double> (parameters.chaosEnergy),
                            parameters.chaosIterations,
                            k,
                            std::clamp (k + parameters.chaosIterations, 1, 512) };

    return row->evaluate (s);
}
} // namespace ChaosFamily
