/*
 * Computes the Waves family's fourteen shapes. evaluate copies the four knobs into WaveControls,
 * looks up the formula's row by index, and builds one WavePhase for the visited step through
 * makePhase. The row's function then turns that phase and the controls into a value. No function
 * keeps state between calls, so each step is computed on its own and the result depends only on
 * the arguments.
 */
#include "math/WavesFamily.h"

#include "math/MathHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace MathHelpers;
using WavesFamily::WaveControls;
using WavesFamily::WavePhase;

// Folds the step into the pattern, takes its share u of the cycle, then bends u by 0.18*warp*sin(2
// pi u). Points at u = 0 and u = 0.5 stay put, while u = 0.25 moves forward by up to 0.18 at full
// warp. The angle is built from the warped phase, so warp reshapes every formula that reads either
// value.
WavePhase makePhase (int visitedStep, int stepCount, double frequency, double warp) noexcept
{
    const int n = effectiveStepCount (stepCount);

    WavePhase phase;
    phase.step = static_cast<double> (positiveModulo (visitedStep, n));

    const double u = phase.step / static_cast<double> (n);
    phase.warped = frac (u + 0.18 * warp * std::sin (twoPi * u));
    phase.angle = twoPi * frequency * phase.warped;
    return phase;
}

// The result of a truncated harmonic series is forced back into range.
double finiteAndClamped (double y) noexcept
{
    // A non-finite sum becomes 0, the centre of the range.
    if (! isFinite (y))
        return 0.0;

    return std::clamp (y, -1.0, 1.0);
}

// -2/pi and 4/pi as doubles.
constexpr double sawScale = -0.6366197723675814;
constexpr double squareScale = 1.2732395447351628;
} // namespace

namespace WavesFamily
{
double sine (const WavePhase& p, const WaveControls&) noexcept
{
    return std::sin (p.angle);
}

double cosine (const WavePhase& p, const WaveControls&) noexcept
{
    return std::cos (p.angle);
}

double triangle (const WavePhase& p, const WaveControls& c) noexcept
{
    // Reads frequency times the warped phase rather than the angle. With f = 1, t_w = 0 gives 1 -
    // 4*0.5 = -1 and t_w = 0.5 gives 1.
    return 1.0 - 4.0 * std::abs (frac (c.frequency * p.warped) - 0.5);
}

double dampedSine (const WavePhase& p, const WaveControls& c) noexcept
{
    // At t_w = 1 the decay factor is exp(-0.25), about 0.78, at zero damping, and exp(-7.75),
    // about 0.0004, at full damping.
    return std::sin (p.angle) * std::exp (-(0.25 + 7.5 * c.damping) * p.warped);
}

double chirp (const WavePhase& p, const WaveControls& c) noexcept
{
    const double tw = p.warped;
    // The squared term speeds the phase up. Its rate, f + 2*(0.25 + 5w)*t_w cycles per pattern,
    // rises from f to f + 0.5 + 10w.
    return std::sin (twoPi * (c.frequency * tw + (0.25 + 5.0 * c.warp) * (tw * tw)));
}

double sinc (const WavePhase& p, const WaveControls& c) noexcept
{
    const double x = (2.0 * p.warped - 1.0) * (1.0 + 0.72 * c.frequency);

    // x is 0 at t_w = 0.5, where sin(pi x)/(pi x) would be 0/0, so the limit 1 is returned for any
    // x this close.
    if (std::abs (x) < 1.0e-8)
        return 1.0;

    const double piX = pi * x;
    return std::sin (piX) / piX;
}

double fmSine (const WavePhase& p, const WaveControls& c) noexcept
{
    // For warp 0 ... 1 the modulator makes a whole 1 to 8 cycles per pattern. At modulation 0 the
    // result is the plain sine.
    const double ratio = roundHalfEven (7.0 * c.warp) + 1.0;
    return std::sin (p.angle + 9.0 * c.modulation * std::sin (twoPi * ratio * p.warped));
}

// Six octaves of a Weierstrass-style sum, normalised by the total amplitude.
// Amplitudes and frequency multipliers are both built by repeated
// multiplication, one factor per term.
double weierstrass (const WavePhase& p, const WaveControls& c) noexcept
{
    const double amplitudeRatio = 0.32 + 0.42 * c.modulation;
    // 2*k + 3 is odd for any whole k, so warp 0 gives 3 and warp 1 gives 9.
    const double frequencyRatio = 2.0 * roundHalfEven (3.0 * c.warp) + 3.0;
    const double x = 2.0 * p.warped - 1.0;

    double amplitude = 1.0;
    double multiplier = 1.0;
    double sum = 0.0;
    double amplitudeSum = 0.0;

    for (int term = 0; term < 6; ++term)
    {
        sum += amplitude * std::cos (multiplier * pi * x);
        amplitudeSum += amplitude;
        amplitude *= amplitudeRatio;
        multiplier *= frequencyRatio;
    }

    // Written as a negated test so that a NaN total, from a NaN knob, also returns 0.
    if (! (amplitudeSum > 0.0))
        return 0.0;

    return sum / amplitudeSum;
}

double harmonicBlend (const WavePhase& p, const WaveControls& c) noexcept
{
    const double h2 = 0.15 + 0.65 * c.warp;
    const double h3 = 0.55 * c.modulation;
    const double h5 = 0.35 * c.damping;
    // Dividing by the total weight keeps the result in -1 ... 1 while the weights are
    // non-negative, as they are for knobs in 0 ... 1.
    const double norm = 1.0 + h2 + h3 + h5;
    const double a = p.angle;

    return (std::sin (a) + h2 * std::sin (2.0 * a) + h3 * std::sin (3.0 * a) + h5 * std::sin (5.0 * a)) / norm;
}

double pulseCurve (const WavePhase& p, const WaveControls& c) noexcept
{
    const double pulse = std::tanh ((1.0 + 18.0 * c.warp) * std::sin (p.angle));
    const double envelope = 1.0 - 0.65 * c.damping + 0.65 * c.damping * std::cos (twoPi * p.warped);
    return pulse * envelope;
}

double fourierSaw (const WavePhase& p, const WaveControls& c) noexcept
{
    // Modulation 0 gives 2 harmonics and modulation 1 gives 12.
    const int harmonics = roundHalfEvenToInt (10.0 * c.modulation) + 2;
    double sum = 0.0;

    for (int j = 1; j <= harmonics; ++j)
    {
        const double order = static_cast<double> (j);
        sum += std::sin (order * p.angle) / order;
    }

    return finiteAndClamped (sawScale * sum);
}

double fourierSquare (const WavePhase& p, const WaveControls& c) noexcept
{
    // Orders run 1, 3, 5, ...: modulation 0 sums the first two odd harmonics and modulation 1 the
    // first ten.
    const int harmonics = roundHalfEvenToInt (8.0 * c.modulation) + 2;
    double sum = 0.0;

    for (int j = 0; j < harmonics; ++j)
    {
        const double order = static_cast<double> (2 * j + 1);
        sum += std::sin (order * p.angle) / order;
    }

    return finiteAndClamped (squareScale * sum);
}

double chebyshev (const WavePhase& p, const WaveControls& c) noexcept
{
    const double order = roundHalfEven (11.0 * c.modulation) + 1.0;
    // Rounding can carry sin just past ±1, where acos would give NaN. With order 1 the result
    // equals s.
    const double s = std::clamp (std::sin (p.angle), -1.0, 1.0);
    return std::cos (order * std::acos (s));
}

// Driven by the integer step rather than the phase, so it never repeats
// within a pattern.
double goldenQuasiperiodic (const WavePhase& p, const WaveControls& c) noexcept
{
    const double k = p.step;
    // Frequency scales the step count before the golden-ratio multiply, and 13*modulation shifts
    // the start. At k = 0 only the modulation term remains.
    const double z = (k * c.frequency + 13.0 * c.modulation) * phi + c.warp * frac (k / phi);
    return 2.0 * frac (z) - 1.0;
}

double evaluate (const Knobs& parameters, int formulaIndex, int visitedStep, int stepCount) noexcept
{
    WaveControls controls;
    controls.frequency = static_cast<double> (parameters.waveFrequency);
    controls.warp = static_cast<double> (parameters.waveWarp);
    controls.damping = static_cast<double> (parameters.waveDamping);
    controls.modulation = static_cast<double> (parameters.waveModulation);

    // An index with no row gives null here, and the result is 0.
    const auto* row = findRow (formulas, formulaIndex);

    if (row == nullptr)
        return 0.0;

    // The phase is rebuilt from the step on every call, so the same arguments always give the same
    // value.
    return row->evaluate (makePhase (visitedStep, stepCount, controls.frequency, controls.warp), controls);
}
} // namespace WavesFamily
