/*
 * Declares the Waves family: the WaveFormula enumerators, the phase and control records each
 * formula reads, and a table of rows. Each row pairs an enumerator with its display name, its
 * evaluator, its formula text and its description. A compile-time check ties row order to
 * enumerator order, the name column gives the names in that order, and evaluate picks a row by
 * index and runs its evaluator.
 */
#pragma once

#include "math/FormulaRow.h"

#include <array>

// The Waves family: fourteen periodic shapes sampled at n evenly spaced,
// optionally warped phases. Every value is computed from scratch in a fixed
// order of operations, so the sequencer and the editor get identical bits.
enum class WaveFormula
{
    // An enumerator's index is its row in formulas. The static_assert after the table fails the
    // build if the two orders differ, so any change must be made to both in the same order.
    sine, cosine, triangle, dampedSine, chirp, sinc, fmSine, weierstrass, harmonicBlend,
    pulseCurve, fourierSaw, fourierSquare, chebyshev, goldenQuasiperiodic
};

namespace WavesFamily
{
// Where one step sits on the waveform's cycle.
struct WavePhase
{
    // Whole-numbered although stored as a double; goldenQuasiperiodic reads it directly instead of
    // the angle.
    double step = 0.0;        // k, the visited step folded into 0 ... n - 1
    double warped = 0.0;      // t_w, the warped phase in 0 ... 1
    // Example: f = 3 and t_w = 0.5 give 3 pi, the middle of the second of three cycles.
    double angle = 0.0;       // a = 2 pi f t_w
};

// The family's four knobs.
struct WaveControls
{
    // evaluate overwrites all four fields from the knobs, so these initial values only hold for
    // controls built some other way. Frequency arrives from an integer knob and is always whole
    // there.
    double frequency = 1.0;   // f
    double warp = 0.0;        // w
    double damping = 0.0;     // d
    double modulation = 0.0;  // m
};

using Evaluator = double (*) (const WavePhase&, const WaveControls&) noexcept;

// The formulas, defined in WavesFamily.cpp; each gives a value in -1 ... 1.
double sine (const WavePhase&, const WaveControls&) noexcept;
// Each signature matches Evaluator exactly, noexcept included, so the function's address can fill
// a row of formulas.
double cosine (const WavePhase&, const WaveControls&) noexcept;
double triangle (const WavePhase&, const WaveControls&) noexcept;
// Damping enters only through the decay.
double dampedSine (const WavePhase&, const WaveControls&) noexcept;
double chirp (const WavePhase&, const WaveControls&) noexcept;
double sinc (const WavePhase&, const WaveControls&) noexcept;
double fmSine (const WavePhase&, const WaveControls&) noexcept;
// Ignores frequency and damping; warp picks the frequency ratio and also bends the phase.
double weierstrass (const WavePhase&, const WaveControls&) noexcept;
double harmonicBlend (const WavePhase&, const WaveControls&) noexcept;
// Ignores modulation.
double pulseCurve (const WavePhase&, const WaveControls&) noexcept;
double fourierSaw (const WavePhase&, const WaveControls&) noexcept;
double fourierSquare (const WavePhase&, const WaveControls&) noexcept;
// Modulation sets the polynomial's order; frequency and warp act only through the angle.
double chebyshev (const WavePhase&, const WaveControls&) noexcept;
// Reads the step number instead of the angle, and uses every knob except damping.
double goldenQuasiperiodic (const WavePhase&, const WaveControls&) noexcept;

// clang-format off
inline constexpr std::array<FormulaRow<WaveFormula, Evaluator>, 14> formulas { {
    { WaveFormula::sine, "Sine", sine,
      "y = sin(2*pi*f*t_w)",
      "Pure sinusoidal motion. It is the fundamental periodic curve and is commonly used for smooth "
      "cyclic melodies, LFO shapes and phase-based motion.\n\n"
      "MUSICAL USE: Best for fluid arpeggios, gentle filter motion and clearly audible demonstrations "
      "of phase, frequency and symmetry." },
    { WaveFormula::cosine, "Cosine", cosine,
      "y = cos(2*pi*f*t_w)",
      "The cosine of the warped phase: the Sine curve a quarter cycle earlier, so the pattern opens on "
      "its highest value and reaches the centre a quarter cycle later.\n\n"
      "MUSICAL USE: Frequency sets how many cycles fit in the pattern and Warp skews their timing. "
      "Suits phrases that start on a peak and fall." },
    { WaveFormula::triangle, "Triangle", triangle,
      "y = 1 - 4*abs(frac(f*t_w) - 0.5)",
      "A triangle wave, 1 - 4*|frac(f*t) - 0.5|: straight ramps from -1 up to +1 halfway through each "
      "cycle and back down, with sharp corners.\n\n"
      "MUSICAL USE: Even runs up and down the scale; Frequency repeats the climb. Warp makes the phase "
      "race near the ends of the pattern and linger in its middle." },
    { WaveFormula::dampedSine, "Damped Sine", dampedSine,
      "y = sin(2*pi*f*t_w) * exp(-(0.25 + 7.5*d)*t_w)",
      "A sine multiplied by exp(-(0.25 + 7.5*d)*t), so by the end of the pattern it keeps about 78% of "
      "its swing at zero Damping and almost none at full Damping.\n\n"
      "MUSICAL USE: A phrase that starts wide and settles on the centre pitch, like a plucked string. "
      "Frequency sets how many swings fit into the decay." },
    { WaveFormula::chirp, "Chirp", chirp,
      "y = sin(2*pi*(f*t_w + (0.25 + 5*w)*t_w^2))",
      "A sine whose rate rises through the pattern: the phase f*t + (0.25 + 5*w)*t^2 starts at "
      "Frequency cycles per pattern and ends 0.5 + 10*w cycles faster.\n\n"
      "MUSICAL USE: Warp both bends the phase and steepens the sweep, turning a steady figure into an "
      "accelerating trill. Frequency sets the starting speed." },
    { WaveFormula::sinc, "Sinc", sinc,
      "x = (2*t_w - 1)*(1 + 0.72*f); y = sin(pi*x)/(pi*x), y(0)=1",
      "The sinc function sin(pi*x)/(pi*x), x running from -(1 + 0.72*f) to 1 + 0.72*f: one peak of 1 "
      "mid-pattern, flanked by ripples that dip to about -0.22.\n\n"
      "MUSICAL USE: A swell into one high note. Frequency widens the window and adds ripples; Warp "
      "lingers on the peak and hurries through the outer ripples." },
    { WaveFormula::fmSine, "FM Sine", fmSine,
      "y = sin(2*pi*f*t_w + 9*m*sin(2*pi*r*t_w))",
      "Frequency modulation: the carrier's phase is pushed, up to 9 radians deep, by a second sine "
      "making round(7*w) + 1 cycles per pattern.\n\n"
      "MUSICAL USE: Modulation sets the depth, adding sidebands and jagged leaps; Warp steps the "
      "modulator from 1 to 8 cycles and bends the phase. Low depth stays near a sine." },
    { WaveFormula::weierstrass, "Weierstrass", weierstrass,
      "y = sum[a^n*cos(pi*b^n*(2*t_w-1))] / sum[a^n]",
      "A six-term Weierstrass sum of cosines of B^n*pi*(2t - 1) weighted by A^n, with A = 0.32 + 0.42*m "
      "and an odd B from 3 to 9 set by Warp.\n\n"
      "MUSICAL USE: Modulation raises A, so the finer terms grow louder and the line turns jagged; Warp "
      "changes B and the phase. Frequency and Damping have no say here." },
    { WaveFormula::harmonicBlend, "Harmonic Blend", harmonicBlend,
      "y = (sin(a) + h2*sin(2a) + h3*sin(3a) + h5*sin(5a)) / N",
      "The fundamental plus its 2nd, 3rd and 5th harmonics, weighted 0.15 + 0.65*w, 0.55*m and 0.35*d "
      "and divided by the total weight so the sum stays in range.\n\n"
      "MUSICAL USE: Warp, Modulation and Damping act as three harmonic levels, adding bumps and turns "
      "to each Frequency cycle; Warp also bends the phase." },
    { WaveFormula::pulseCurve, "Pulse Curve", pulseCurve,
      "y = tanh((1 + 18*w)*sin(a)) * (1 - 0.65*d + 0.65*d*cos(2*pi*t_w))",
      "A sine through tanh with gain 1 + 18*w, flattening it toward a square pulse, times an envelope "
      "of 1 at the pattern's ends and 1 - 1.3*d mid-way.\n\n"
      "MUSICAL USE: Warp squares the contour into held high and low notes; Damping dips the middle of "
      "the phrase, and above 77% flips it. Modulation plays no part." },
    { WaveFormula::fourierSaw, "Fourier Saw", fourierSaw,
      "y = -(2/pi) * sum[sin(n*a)/n]",
      "A sawtooth from its Fourier series, -(2/pi) times the sum of sin(n*a)/n over 2 to 12 harmonics: "
      "a ramp from about -1 up to +1 in each cycle.\n\n"
      "MUSICAL USE: Modulation adds harmonics, straightening the ramp and sharpening its drop, and "
      "Frequency sets how many ramps the pattern holds." },
    { WaveFormula::fourierSquare, "Fourier Square", fourierSquare,
      "y = (4/pi) * sum[sin((2n+1)*a)/(2n+1)]",
      "A square wave summed from 2 to 10 odd harmonics sin((2n+1)*a)/(2n+1), scaled by 4/pi and "
      "clipped: high in the first half of each cycle, low in the second.\n\n"
      "MUSICAL USE: Two alternating pitch levels: more harmonics from Modulation flatten the plateaus, "
      "fewer round them into a wobbling sine." },
    { WaveFormula::chebyshev, "Chebyshev", chebyshev,
      "y = cos(n * acos(sin(a)))",
      "The Chebyshev polynomial T_N of the sine, cos(N*acos(sin(a))), N = round(11*m) + 1. T_N turns a "
      "sine into its Nth harmonic: a sinusoid N times faster.\n\n"
      "MUSICAL USE: Modulation multiplies the cycle count by 1 to 12; once Frequency times N passes "
      "half the step count, the steps alias into other figures." },
    { WaveFormula::goldenQuasiperiodic, "Golden Quasiperiodic", goldenQuasiperiodic,
      "y = 2*frac(((step*f + 13*m)*phi) + w*frac(step/phi)) - 1",
      "Golden-ratio steps: y = 2*frac(z) - 1, z = (k*f + 13*m)*phi + w*frac(k/phi), where k is the step "
      "number. With Warp at zero no two steps share a value.\n\n"
      "MUSICAL USE: Frequency sets the jump per step, Modulation the start and Warp a second golden "
      "wobble. It follows the step number, not the pattern length." }
} };
// clang-format on

static_assert (isInEnumeratorOrder (formulas, WaveFormula::goldenQuasiperiodic));

// The rows' names as one column, in row order. Because rows follow enumerator order, a name's
// index is its formula's index.
inline constexpr auto names = textColumn (formulas, &FormulaRow<WaveFormula, Evaluator>::name);

// The family's knobs as the parameter record holds them (same names and
// types), so that the family needs nothing but these four values.
struct Knobs
{
    // Types and names follow the table rows: waveFrequency is an integer row from 1 to 12 with
    // default 1, and the other three are stepped 0 ... 1 rows snapped to 0.001.
    int waveFrequency {};
    float waveWarp {};
    // The table defaults are 0.2 for damping, 0.3 for modulation and 0 for warp, all widened to
    // double in evaluate.
    float waveDamping {};
    float waveModulation {};
};

// Formula `formulaIndex` (0 for an index outside the table) at a visited step
// of an n-step pattern, with the knobs as `parameters` holds them.
double evaluate (const Knobs& parameters, int formulaIndex, int visitedStep, int stepCount) noexcept;
} // namespace WavesFamily
