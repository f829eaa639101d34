/*
 * Holds every text the formula pages show for each family (formula names, descriptions, equations
 * and one control guide) together with the parameter IDs each family reads. The constexpr tables
 * become juce::StringArray objects on first use through function-local statics, and small pointer
 * tables pick the list for a family. List lookups send any family outside 1 to 4 to the Waves
 * entry, while parameter-ID lookups clamp the family instead. The last part reads the live
 * parameter state, rounds and clamps the family and formula, and formats the four knob values into
 * the line shown beneath the equation. Every family-indexed table follows the order Waves,
 * Geometry, Sequences, Chaos, Bitwise.
 */
#include "editor/FormulaTexts.h"

#include "math/FormulaNames.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace FormulaTexts
{
namespace
{
//==============================================================================
// Formula descriptions. Each text says what the formula computes, as the
// engine computes it, then how the family's knobs act on it. Keep every text
// between 232 and 306 characters so it fits the description panel.

constexpr std::array<const char*, FormulaNames::waves.size()> waveDescriptionTexts {
    // Sine
    "Pure sinusoidal motion. It is the fundamental periodic curve and is commonly used for smooth "
    "cyclic melodies, LFO shapes and phase-based motion.\n\n"
    "MUSICAL USE: Best for fluid arpeggios, gentle filter motion and clearly audible demonstrations "
    "of phase, frequency and symmetry.",
    // Cosine
    "The cosine of the warped phase: the Sine curve a quarter cycle earlier, so the pattern opens on "
    "its highest value and reaches the centre a quarter cycle later.\n\n"
    "MUSICAL USE: Frequency sets how many cycles fit in the pattern and Warp skews their timing. "
    "Suits phrases that start on a peak and fall.",
    // Triangle
    "A triangle wave, 1 - 4*|frac(f*t) - 0.5|: straight ramps from -1 up to +1 halfway through each "
    "cycle and back down, with sharp corners.\n\n"
    "MUSICAL USE: Even runs up and down the scale; Frequency repeats the climb. Warp makes the phase "
    "race near the ends of the pattern and linger in its middle.",
    // Damped Sine
    "A sine multiplied by exp(-(0.25 + 7.5*d)*t), so by the end of the pattern it keeps about 78% of "
    "its swing at zero Damping and almost none at full Damping.\n\n"
    "MUSICAL USE: A phrase that starts wide and settles on the centre pitch, like a plucked string. "
    "Frequency sets how many swings fit into the decay.",
    // Chirp
    "A sine whose rate rises through the pattern: the phase f*t + (0.25 + 5*w)*t^2 starts at "
    "Frequency cycles per pattern and ends 0.5 + 10*w cycles faster.\n\n"
    "MUSICAL USE: Warp both bends the phase and steepens the sweep, turning a steady figure into an "
    "accelerating trill. Frequency sets the starting speed.",
    // Sinc
    "The sinc function sin(pi*x)/(pi*x), x running from -(1 + 0.72*f) to 1 + 0.72*f: one peak of 1 "
    "mid-pattern, flanked by ripples that dip to about -0.22.\n\n"
    "MUSICAL USE: A swell into one high note. Frequency widens the window and adds ripples; Warp "
    "lingers on the peak and hurries through the outer ripples.",
    // FM Sine
    "Frequency modulation: the carrier's phase is pushed, up to 9 radians deep, by a second sine "
    "making round(7*w) + 1 cycles per pattern.\n\n"
    "MUSICAL USE: Modulation sets the depth, adding sidebands and jagged leaps; Warp steps the "
    "modulator from 1 to 8 cycles and bends the phase. Low depth stays near a sine.",
    // Weierstrass
    "A six-term Weierstrass sum of cosines of B^n*pi*(2t - 1) weighted by A^n, with A = 0.32 + 0.42*m "
    "and an odd B from 3 to 9 set by Warp.\n\n"
    "MUSICAL USE: Modulation raises A, so the finer terms grow louder and the line turns jagged; Warp "
    "changes B and the phase. Frequency and Damping have no say here.",
    // Harmonic Blend
    "The fundamental plus its 2nd, 3rd and 5th harmonics, weighted 0.15 + 0.65*w, 0.55*m and 0.35*d "
    "and divided by the total weight so the sum stays in range.\n\n"
    "MUSICAL USE: Warp, Modulation and Damping act as three harmonic levels, adding bumps and turns "
    "to each Frequency cycle; Warp also bends the phase.",
    // Pulse Curve
    "A sine through tanh with gain 1 + 18*w, flattening it toward a square pulse, times an envelope "
    "of 1 at the pattern's ends and 1 - 1.3*d mid-way.\n\n"
    "MUSICAL USE: Warp squares the contour into held high and low notes; Damping dips the middle of "
    "the phrase, and above 77% flips it. Modulation plays no part.",
    // Fourier Saw
    "A sawtooth from its Fourier series, -(2/pi) times the sum of sin(n*a)/n over 2 to 12 harmonics: "
    "a ramp from about -1 up to +1 in each cycle.\n\n"
    "MUSICAL USE: Modulation adds harmonics, straightening the ramp and sharpening its drop, and "
    "Frequency sets how many ramps the pattern holds.",
    // Fourier Square
    "A square wave summed from 2 to 10 odd harmonics sin((2n+1)*a)/(2n+1), scaled by 4/pi and "
    "clipped: high in the first half of each cycle, low in the second.\n\n"
    "MUSICAL USE: Two alternating pitch levels: more harmonics from Modulation flatten the plateaus, "
    "fewer round them into a wobbling sine.",
    // Chebyshev
    "The Chebyshev polynomial T_N of the sine, cos(N*acos(sin(a))), N = round(11*m) + 1. T_N turns a "
    "sine into its Nth harmonic: a sinusoid N times faster.\n\n"
    "MUSICAL USE: Modulation multiplies the cycle count by 1 to 12; once Frequency times N passes "
    "half the step count, the steps alias into other figures.",
    // Golden Quasiperiodic
    "Golden-ratio steps: y = 2*frac(z) - 1, z = (k*f + 13*m)*phi + w*frac(k/phi), where k is the step "
    "number. With Warp at zero no two steps share a value.\n\n"
    "MUSICAL USE: Frequency sets the jump per step, Modulation the start and Warp a second golden "
    "wobble. It follows the step number, not the pattern length."
};

// Entry i describes the formula at index i of FormulaNames::geometry, and getFormulaDescription(1,
// i) reads it through descriptionLists. Adjacent literals join into one entry, so the comma after
// each text is what ends it: a dropped comma merges two texts and shifts every later description
// onto the wrong formula. More texts than the array size is a compile error. The blank line inside
// each text separates the formula paragraph from the MUSICAL USE paragraph.
constexpr std::array<const char*, FormulaNames::geometry.size()> geometryDescriptionTexts {
    // Circle
    "A point going round the unit circle, x = cos(th), y = sin(th). Unrotated, its height traces a "
    "sine and the scope a plain circle.\n\n"
    "MUSICAL USE: Scan sets the laps per pattern, from half to three, and Rotation moves the starting "
    "point, shifting the melody's phase. Aspect and Order are unused.",
    // Ellipse
    "An ellipse whose width is multiplied and height divided by P = 2^(2*Aspect - 1), then scaled so "
    "the longer axis reaches 1. At Aspect 50% it is a circle.\n\n"
    "MUSICAL USE: Aspect below the centre keeps the full pitch span; above it the ellipse flattens "
    "and the range narrows. Rotation tilts it.",
    // Parabola
    "A parabola traced left to right: x = u, y = 1 - 2*u^2 as u runs from -1 to 1 on each pass, so "
    "the height climbs to the vertex at +1 and falls back.\n\n"
    "MUSICAL USE: Each pass is a rise-and-fall arch; Scan sets how many the pattern holds and "
    "Rotation tips the parabola for lopsided shapes.",
    // Hyperbola
    "Both branches of a hyperbola, x = sinh(b*u), y = -/+cosh(b*u), b = 0.55*P + 0.55: each pass runs "
    "the lower branch, then the upper.\n\n"
    "MUSICAL USE: A low phrase answered by a high one. Aspect bends the branches more deeply, "
    "Rotation blends in the sideways sweep and Scan sets the pace.",
    // Lissajous
    "A Lissajous figure: x = sin(N*th + p), y = sin((N - 1)*th), two sines at the ratio N : N - 1 "
    "with a phase offset p = (P - 0.5)*pi set by Aspect.\n\n"
    "MUSICAL USE: Order sets the ratio and the knots. Unrotated, only the slower sine reaches the "
    "pitch; Rotation blends in the other, where Aspect's phase is heard.",
    // Archimedean Spiral
    "An Archimedean spiral: the radius grows evenly from 0.04 to 1 while the angle turns N/3 times "
    "around per pass, winding outward with even spacing.\n\n"
    "MUSICAL USE: A swing that opens from near the centre pitch to the full range. Order sets how "
    "many turns it takes and Scan how often it restarts.",
    // Golden Spiral
    "A golden logarithmic spiral: the radius phi^(4*s) grows by phi^4, about 6.85, on each pass while "
    "the angle turns N/3 times, then is scaled back to 1.\n\n"
    "MUSICAL USE: The swing stays narrow and opens quickly near the end of each pass, a crescendo in "
    "pitch range. Order sets the turns and Scan the passes.",
    // Cycloid
    "One arch of a cycloid, the path of a point on a rolling wheel: x = (th - sin(th))/pi - 1, y = "
    "-cos(th). Unrotated, the height is an inverted cosine.\n\n"
    "MUSICAL USE: Rotation brings the rolling into the pitch, which then hesitates at the cusps; Scan "
    "sets the number of arches. Aspect and Order do nothing.",
    // Astroid
    "A four-cusped astroid, x = cos^3(th), y = sin^3(th). The point slows to a stop at each cusp and "
    "rushes along the curved sides between them.\n\n"
    "MUSICAL USE: The height lingers at the centre and at its peaks, with quick moves between. "
    "Rotation picks which cusps become the top and bottom notes.",
    // Cardioid
    "A cardioid, r = 0.5*(1 - cos(th)): the radius is 0 at the cusp and 1 opposite it, so the "
    "unrotated height rises to about +0.65, then dips to about -0.65.\n\n"
    "MUSICAL USE: A narrow, lopsided swing that creeps away from the cusp and hurries round the wide "
    "lobe. Rotation brings the long axis into the pitch.",
    // Lemniscate
    "Bernoulli's lemniscate, a figure eight: x = cos(th)/q, y = sin(th)*cos(th)/q with q = 1 + "
    "sin^2(th). Unrotated, the height stays within about +/-0.35.\n\n"
    "MUSICAL USE: A small wobble crossing the centre four times per lap; Rotation at 25% (a quarter "
    "turn) puts the long axis of the eight into the pitch.",
    // Polygon
    "A regular polygon with Order sides at a steady angular speed: the radius is cos(pi/N) mid-side "
    "and 1 at the corners, so flat edges bend the sine.\n\n"
    "MUSICAL USE: Three sides give angular, jerky contours and twelve nearly a circle, while two "
    "collapse onto the centre. Rotation turns the polygon.",
    // Rose Curve
    "A rose curve, r = cos(N*th): the point loops out from the centre and back, drawing N petals for "
    "an odd Order and 2N for an even one in a full lap.\n\n"
    "MUSICAL USE: Each petal is a swell away from the centre pitch and back, so Order sets how busy "
    "the line is. Scan below 20% traces only part of the rose.",
    // Epicycloid
    "An epicycloid: a point on a unit circle rolling around a fixed circle of radius N, giving N "
    "cusps, scaled from radius N + 2 down to 1.\n\n"
    "MUSICAL USE: The height follows one large slow circle decorated with N small cusped arches, so "
    "Order adds ripples to a sine-like contour. Rotation turns it.",
    // Hypotrochoid
    "A hypotrochoid: a pen 0.25 + 1.25*P from the centre of a circle of radius N - 1 rolling inside "
    "one of radius N; the pen term turns 1/(N - 1) as fast.\n\n"
    "MUSICAL USE: Aspect sets the pen distance, so how far the slow sweep outweighs the fast circle; "
    "more Order slows the sweep, and Order 2 gives an ellipse.",
    // Spiral Lissajous
    "A Lissajous figure, sin(N*th + p) against sin((N - 1)*th), whose radius grows from 0.05 to 1 "
    "during each pass, so the knot opens outward.\n\n"
    "MUSICAL USE: Each pass starts near the centre pitch and widens into the full figure. Order sets "
    "the ratio, Aspect the phase (heard with Rotation), Scan the passes.",
    // Superellipse
    "A superellipse |x|^q + |y|^q = 1 with unit semi-axes, q = 0.5 + 2.5*P from 1.75 to 5.5: a "
    "slightly pinched circle at Aspect 0%, almost square at 100%.\n\n"
    "MUSICAL USE: Raising Aspect pushes the contour towards a square wave, holding the top and bottom "
    "notes longer; it sets the shape, not the proportions.",
    // Fermat Spiral
    "Fermat's spiral, r = sqrt(s), turning N/2 times per pass: the radius leaps outward at first and "
    "then grows ever more slowly, crowding the outer turns.\n\n"
    "MUSICAL USE: The melody opens fast from the centre pitch, then keeps a nearly steady wide swing. "
    "Order sets the turns, Scan the passes.",
    // Butterfly Curve
    "Fay's butterfly curve, r = exp(sin(a)) - 2*cos(4a) + sin^5((2a - pi)/24) with a = 2*th: two "
    "turns per pass, scaled down by 4.8, outer loops clipped.\n\n"
    "MUSICAL USE: A busy contour of loops with an eightfold ripple per lap. Rotation changes which "
    "wings reach the extremes; Aspect and Order are ignored.",
    // Torus Knot
    "A torus knot seen from above: the point winds N times round the centre as its radius 1 + "
    "r*cos((N - 1)*th) wobbles N - 1 times, tube radius r = 0.2 + 0.45*P.\n\n"
    "MUSICAL USE: Order sets the windings and so the speed of the contour, Aspect the depth of the "
    "wobble riding on it; Rotation shifts the phase."
};

// Shown for family 2. In a lookup, readActiveFormula reads the raw "sequenceFormula" value, say
// 9.0, rounds it to 9 and clamps it to the names list, and getFormulaDescription(2, 9) then
// returns the tenth text here. The order must therefore follow FormulaNames::sequences entry for
// entry.
constexpr std::array<const char*, FormulaNames::sequences.size()> sequenceDescriptionTexts {
    // Fibonacci
    "The Fibonacci recurrence starts 0,1 and adds the previous two terms. Modulo reduction turns its "
    "unbounded growth into periodic Pisano cycles.\n\n"
    "MUSICAL USE: Modulus determines the Pisano loop, Seed shifts the starting state and Stride "
    "samples the recurrence at wider intervals.",
    // Lucas
    "The Lucas numbers 2, 1, 3, 4, 7, 11, the Fibonacci rule started from 2 and 1, at index "
    "Stride*step + Seed mod Modulus. Their loop divides the Pisano loop.\n\n"
    "MUSICAL USE: A sibling of the Fibonacci line with other notes. Modulus sets the loop and pitch "
    "grid, Seed and Stride where and how fast it is read.",
    // Tribonacci
    "Each term sums the three before it, from 0, 0, 1, mod Modulus at index Stride*step + Seed. The "
    "residues cycle, usually over longer loops than Fibonacci's.\n\n"
    "MUSICAL USE: Slow to repeat, so it suits long evolving phrases. Modulus sets the grid and loop, "
    "Seed the entry point, Stride the sampling.",
    // Golden Ratio
    "The fractional part of (index + Variant)*phi scaled to -1..1, index Stride*step + Seed. Each "
    "step adds Stride*phi, so values spread evenly and never repeat.\n\n"
    "MUSICAL USE: Variant slides the whole line smoothly with wrap-around, Seed moves it in jumps and "
    "Stride sets the interval. Modulus plays no role.",
    // Fibonacci Word
    "The Fibonacci word of the substitution 0 -> 01, 1 -> 0 at index Stride*step + Seed: each letter "
    "gives +1 or -1, and +1 never comes twice running.\n\n"
    "MUSICAL USE: An aperiodic two-note rhythm at Stride 1. Seed picks where you enter the word and "
    "Stride skips through it; Modulus and Variant are unused.",
    // Thue-Morse
    "Thue-Morse parity of the index Stride*step + Seed: +1 for an odd number of binary ones, -1 for "
    "even. At Stride 1 no block repeats three times running.\n\n"
    "MUSICAL USE: A balanced two-note pattern without obvious loops. A power-of-two Stride above Seed "
    "gives the plain sequence again, perhaps inverted.",
    // Prime Walk
    "A walk that steps up for each prime and down for any other number in Seed, Seed + Stride, ... up "
    "to this step, divided by sqrt(steps) and softened by tanh.\n\n"
    "MUSICAL USE: Primes thin out, so the line drifts down with short climbs; if Seed and Stride "
    "share a factor it falls almost every step.",
    // GCD
    "The greatest common divisor of the index Stride*step + Seed and Modulus, with 1 the lowest note "
    "and Modulus the highest; only divisors of Modulus occur.\n\n"
    "MUSICAL USE: A prime Modulus gives a floor with rare jumps to the top; one with many divisors, "
    "like 12 or 60, gives more levels.",
    // Collatz
    "The 3x + 1 map run Stride*step + 1 times from Seed + round(31*Variant): even values halve, odd "
    "ones become 3x + 1; the pitch wraps log2 of the result, scaled.\n\n"
    "MUSICAL USE: Orbits wander, then fall into the 4, 2, 1 loop, where at most three values repeat. "
    "Variant moves the start and the scaling.",
    // Modulo
    "The plain residue (Stride*step + Seed) mod Modulus: a staircase that climbs by Stride and wraps, "
    "repeating every Modulus/gcd(Stride, Modulus) steps.\n\n"
    "MUSICAL USE: The most transparent sequence: Stride sets each climb and Modulus the wrap, so "
    "coprime values visit every level. Seed transposes the start.",
    // Recaman
    "Recaman's sequence from Seed: term i jumps back by Stride*i if that lands on an unused positive "
    "number, else forward as far; the term is taken mod Modulus.\n\n"
    "MUSICAL USE: Leaps back and forth that widen with every step, unpredictable yet structured. "
    "Stride scales the leaps; steps after 63 hold.",
    // Van der Corput
    "The base-2 van der Corput sequence: the binary digits of Stride*step + Seed mirrored behind the "
    "point. At Stride 1 it fills the range evenly.\n\n"
    "MUSICAL USE: An odd Stride jumps between the upper and lower halves of the range every step; an "
    "even Stride stays in one half. Modulus and Variant are not read.",
    // Ruler
    "The ruler sequence: how many times 2 divides the index Stride*step + Seed, mod Modulus. Odd "
    "indices give the lowest note; higher powers of two rise.\n\n"
    "MUSICAL USE: With an odd Stride the low note falls on every other step, accented like the marks "
    "on a ruler; a large Modulus leaves room for rare peaks.",
    // Pascal Parity
    "Parity of C(Stride*step + Seed, Stride*step): +1 when odd, which by Kummer's theorem is when "
    "Stride*step and Seed share no binary ones, else -1.\n\n"
    "MUSICAL USE: Pascal's triangle mod 2 as a two-note rhythm: a Seed with few binary ones keeps "
    "more steps high, while 127 makes nearly all low.",
    // Beatty
    "A Beatty sequence, floor(index*(phi + Variant)) mod Modulus with index Stride*step + Seed: an "
    "irrational staircase with slope 1.62 to 2.62.\n\n"
    "MUSICAL USE: Variant sets the slope; near a whole number, as Variant 38% gives about 2, the line "
    "becomes a plain repeating staircase. Modulus sets the wrap.",
    // Quadratic Residues
    "The square of the index Stride*step + Seed, mod Modulus. Only quadratic residues of Modulus can "
    "appear, and x and Modulus - x give the same note.\n\n"
    "MUSICAL USE: Modulus decides how many notes exist; a prime one offers about half of them. Stride "
    "and Seed choose the walk; Variant does nothing here.",
    // Pell
    "The Pell numbers 0, 1, 2, 5, 12, 29, each twice the last plus the one before, mod Modulus at "
    "index Stride*step + Seed. Their ratios approach 1 + sqrt(2).\n\n"
    "MUSICAL USE: Like Fibonacci it cycles for every Modulus, with its own loop lengths and note "
    "order. Seed and Stride choose the index.",
    // Jacobsthal
    "The Jacobsthal numbers 0, 1, 1, 3, 5, 11, 21, each the last plus twice the one before, or (2^n - "
    "(-1)^n)/3, mod Modulus at index Stride*step + Seed.\n\n"
    "MUSICAL USE: Odd moduli give varied loops, while a power-of-two Modulus soon leaves just two "
    "alternating notes, or one.",
    // Stern Diatomic
    "Stern's diatomic sequence, s(2n) = s(n), s(2n+1) = s(n) + s(n+1), from the bits of Stride*step + "
    "Seed, mod Modulus. It returns to 1 at each power of two.\n\n"
    "MUSICAL USE: Between powers of two the values swell and shrink in a mirror-symmetric arch; "
    "Modulus folds the large terms back.",
    // Paperfolding
    "Regular paperfolding, the creases of a strip folded in half again and again: +1 when the odd "
    "part of index Stride*step + Seed is 1 mod 4, else -1.\n\n"
    "MUSICAL USE: An ordered but non-repeating two-note rhythm at Stride 1. A Stride that is a "
    "multiple of four with an odd Seed freezes it on one note."
};

// These texts reach the description label only through updateFormulaInformation, which sets the
// label when the family or formula index changes. An index past the end of this list yields an
// empty label through entryOrEmpty.
constexpr std::array<const char*, FormulaNames::chaos.size()> chaosDescriptionTexts {
    // Logistic
    "The logistic map x -> r*x*(1 - x), r = 3.4 + 0.595*Energy, from Seed X, one update per step; the "
    "scope plots each value against the next.\n\n"
    "MUSICAL USE: Low Energy settles into a two-note alternation; raising it leads through period "
    "doubling into chaos with brief regular windows. Seed Y is unused.",
    // Tent
    "The tent map: x is multiplied by mu below 0.5, else 1 - x is, with mu = 1.5 + 0.49*Energy. From "
    "Seed X it moves one update per step, chaotic throughout.\n\n"
    "MUSICAL USE: Energy widens the band the notes roam, from the middle of the range at zero to "
    "nearly all of it at the top. Seed Y is not read.",
    // Henon X
    "The Henon map, x' = 1 - a*x^2 + y, y' = b*x, with a = 1.2 + 0.25*Energy and b = 0.2 + 0.1*Seed "
    "Y, started from both seeds; this output follows x.\n\n"
    "MUSICAL USE: Energy 80% gives the textbook a = 1.4 and its folded, boomerang-like attractor. "
    "Seed Y sets both the start and b; Iterations picks the section.",
    // Henon Y
    "The y coordinate of the same Henon map. Each new y is b times the previous x, so this line "
    "echoes the Henon X contour one step later, rescaled.\n\n"
    "MUSICAL USE: A delayed answer to Henon X with the same settings. Energy sets a, Seed Y the "
    "echo's gain b, and Iterations how far into the orbit step 0 begins.",
    // Lorenz X
    "The X coordinate of the Lorenz differential system, integrated numerically. It follows one wing "
    "of the classic butterfly attractor.\n\n"
    "MUSICAL USE: The seeds choose the starting point and Energy alters integration behaviour; higher "
    "Iterations reveal more of the attractor before the output is sampled.",
    // Lorenz Y
    "The Y coordinate of the Lorenz system, four Euler steps per pattern step. X only follows Y "
    "through sigma*(y - x), so Y moves first and more abruptly.\n\n"
    "MUSICAL USE: Energy raises rho from 22 to 32 and lengthens each Euler step. The seeds set the "
    "start and Iterations how far along the orbit step 0 lies.",
    // Lorenz Z
    "The Z coordinate of the Lorenz flow, the orbit's height above the plane of its wings. Unlike X "
    "and Y it is alike on both wings, swelling as loops spiral out.\n\n"
    "MUSICAL USE: A pulsing line that ignores which wing the orbit is on. Energy raises rho and the "
    "time step; Iterations picks the section heard.",
    // Ikeda X
    "The Ikeda map from laser optics: each update turns the point by 0.4 - 6/(1 + x^2 + y^2), an "
    "angle that grows with its distance, scales it by u and adds 1 to x.\n\n"
    "MUSICAL USE: Energy raises u from 0.75 to 0.95: up to about 80% the attractor widens, while near "
    "the top the orbit may lock into a short cycle.",
    // Ikeda Y
    "The y output of the Ikeda map, u*(x*sin(t) + y*cos(t)): the vertical coordinate of the turned "
    "and scaled point, without the shift of 1 that X receives.\n\n"
    "MUSICAL USE: At moderate Energy it reaches further below the centre pitch than above it. Energy "
    "sets the factor u, the seeds the start.",
    // Gingerbread X
    "The gingerbread-man map, x' = 1 - y + |x|, y' = x, from the seeds mapped to -1..1. Piecewise "
    "linear and area-preserving: some seeds repeat, others wander.\n\n"
    "MUSICAL USE: Both seeds at 50% start at the centre and give a six-step loop; nudging them opens "
    "long irregular phrases. Energy has no effect.",
    // Gingerbread Y
    "The y output of the gingerbread-man map. Since y' is simply the previous x, this line is "
    "Gingerbread X delayed by one step, on the same scale.\n\n"
    "MUSICAL USE: Pair it with Gingerbread X on another instance for a strict canon at one step. The "
    "seeds choose the orbit; Energy is ignored.",
    // Circle Map
    "The sine circle map: the phase advances by Omega, set by Seed Y, and is kicked by "
    "-K*sin(2*pi*theta)/(2*pi), K = 1.35*Energy; the pitch is the phase.\n\n"
    "MUSICAL USE: At zero Energy the phase just advances, a wrapping staircase; more Energy locks it "
    "into cycles or, past about 74%, lets it turn chaotic.",
    // Standard Map X
    "Chirikov's standard map, a kicked rotor: p' = p + K*sin(theta), theta' = theta + p', K = 0.5 + "
    "5.5*Energy. The pitch is sin(theta).\n\n"
    "MUSICAL USE: Seed X sets the angle and Seed Y the momentum. Low Energy keeps many orbits on "
    "smooth curves for wavelike lines; as K passes 1, chaos spreads.",
    // Standard Map Y
    "The momentum output of the standard map, sin(p). The momentum is never wrapped and adds up every "
    "kick K*sin(theta), so the line shows how the rotor is pushed.\n\n"
    "MUSICAL USE: At low Energy the kicks are small and the line drifts gently; high Energy makes "
    "each kick large and the notes jump freely.",
    // Clifford X
    "The Clifford attractor, x' = sin(a*y) + c*cos(a*x), y' = sin(b*x) + d*cos(b*y); Energy moves a "
    "and c, Seed Y and Seed X move b and d and set the start.\n\n"
    "MUSICAL USE: Each seed both starts the orbit and reshapes the attractor, so a small turn can "
    "draw new ribbons; Energy bends a and c together.",
    // Clifford Y
    "The y output of the Clifford attractor, sin(b*x) + d*cos(b*y). Its coefficients b and d come "
    "from Seed Y and Seed X, so the seeds act on it directly.\n\n"
    "MUSICAL USE: A dense, restless line across the range; small seed moves redraw it, while Energy "
    "reshapes it through x. Iterations sets where it starts.",
    // Rossler X
    "The X coordinate of the Rossler flow, 30 Euler steps of 0.01 per pattern step, so each step "
    "moves about a twentieth of a loop around its spiral.\n\n"
    "MUSICAL USE: Smooth rising and falling arcs. Energy raises c from 5.2 to 6.2, reshaping the "
    "chaotic loops; each unit of Iterations adds 10 Euler steps.",
    // Rossler Y
    "The Y coordinate of the Rossler flow. As the orbit circles in the x-y plane, Y trails X by about "
    "a quarter of a loop, roughly five pattern steps.\n\n"
    "MUSICAL USE: A second voice following Rossler X a few steps behind. The seeds set the start, "
    "Energy the parameter c and Iterations the starting phase.",
    // Rossler Z
    "The Z coordinate of the Rossler flow. It stays near zero for most of each loop and spikes "
    "briefly when x grows past c, the fold that makes the flow chaotic.\n\n"
    "MUSICAL USE: A low, steady line with occasional sharp upward accents. Energy raises c, the seeds "
    "set the start and Iterations shifts the phase.",
    // Sine Map
    "The sine map x -> a*sin(pi*x), a = 0.72 + 0.28*Energy, from 0.05 + 0.9*Seed X. Like the logistic "
    "map it folds the unit interval once per step.\n\n"
    "MUSICAL USE: Low Energy holds a narrow two-note trill; past about 55% period doubling gives way "
    "to chaos, and at full Energy the orbit can linger near zero."
};

// Family 4, the highest family index. A family above 4 clamps to this family for parameter IDs,
// but its texts fall back to Waves through listIndexForFamily, so only family 4 itself reads these
// descriptions.
constexpr std::array<const char*, FormulaNames::bitwise.size()> bitwiseDescriptionTexts {
    // Saw Modulo
    "The time counter T = Mask + 257*Stride*(step + 1) taken mod Mask + 1: a sawtooth that moves "
    "257*Stride per step and wraps at Mask.\n\n"
    "MUSICAL USE: With Mask 63 or 255, 257 wraps to 1 and the saw climbs exactly Stride per step; "
    "other masks make it leap. Shift A and Shift B are unused.",
    // Roof Modulo
    "The time counter folded into a triangle: p = T mod (2*Mask) rises to Mask and mirrors back down, "
    "then is ANDed with Mask. Each step moves 257*Stride.\n\n"
    "MUSICAL USE: Masks of all ones, like 7 or 255, leave the fold intact; other masks knock bits out "
    "and roughen it. Stride sets the step along the roof.",
    // XOR Interference
    "Two ramps, T and Stride*T, each taken mod Mask + 1 and combined with XOR, so their bit patterns "
    "interfere like two gears of different sizes.\n\n"
    "MUSICAL USE: Stride sets the ratio of the ramps: at 1 they cancel to the lowest note, other "
    "values give lattice-like figures. The shifts are ignored.",
    // AND Shift
    "Stride*T ANDed with T shifted right by Shift A, then masked: a bit survives only where both the "
    "fast multiplied counter and the slow shifted one have it.\n\n"
    "MUSICAL USE: AND clears bits, so the line leans low. Shift A sets the slow layer's tempo, Stride "
    "the fast one's. Shift B has no part in it.",
    // OR Shift
    "Stride*T ORed with T shifted right by Shift B, then masked: a bit is set wherever the multiplied "
    "counter or the slow shifted one has it.\n\n"
    "MUSICAL USE: OR fills bits in, so the line leans towards the top of the range. A larger Shift B "
    "slows the second layer, Stride speeds the first. Shift A is unused.",
    // Visionary
    "(5*T) AND (T >> Shift B), masked: in the style of one-line bytebeat music, five times the "
    "counter is gated by a slower copy of itself.\n\n"
    "MUSICAL USE: Shift B sets the gating layer's tempo and Stride the counter's step, giving "
    "stuttering figures that lean low; Mask sets the range. Shift A is not involved.",
    // Robot Arp
    "T times ((T >> Shift A) OR (T >> Shift B)), masked: the counter multiplied by two slower copies "
    "of itself, giving stepped, arpeggio-like cycles.\n\n"
    "MUSICAL USE: Shift A and Shift B act like two clock dividers whose OR scales the counter; "
    "setting them equal leaves one. Stride sets the step, Mask the range.",
    // Ska Beat
    "(T >> Shift A) times (T AND Stride), masked: a slow counter multiplied by the low time bits that "
    "Stride lets through, which switch on and off.\n\n"
    "MUSICAL USE: Stride works twice, as time step and as gate: a power-of-two Stride gives an on/off "
    "pattern that drops to the lowest note. Shift B is unused.",
    // Bit Reverse
    "The low bits of the time counter in reverse order, as many as Mask has: the fastest-changing bit "
    "becomes the most significant, as in van der Corput.\n\n"
    "MUSICAL USE: An odd Stride flips the top bit every step, so the line alternates high and low "
    "halves. Mask sets the resolution; the shifts are unused.",
    // Sierpinski
    "A Sierpinski test: +1 when step AND (Stride*step + Shift A + 1) AND Mask is zero, else -1, "
    "sampling Pascal's triangle mod 2 along a line.\n\n"
    "MUSICAL USE: A two-note rhythm with self-similar gaps. Stride and Shift A tilt and offset the "
    "line through the triangle; Mask ignores high bits. Shift B is not read.",
    // Gray Code
    "The reflected binary Gray code of the time counter, T XOR (T >> 1), then masked. Consecutive "
    "Gray codes differ in a single bit.\n\n"
    "MUSICAL USE: A stepped, mirror-patterned line: Mask chooses how many bits are heard and Stride "
    "how far the counter moves each step. Neither shift is used.",
    // Rule 30
    "Wolfram's Rule 30 grown from one live cell: step k shows generation Shift B + k + 1, wrapping "
    "after 24, shifted right by Shift A (mod 8) and masked.\n\n"
    "MUSICAL USE: Chaotic growth gives irregular but repeatable lines: Shift B picks where the growth "
    "starts, Shift A which cells are heard.",
    // Rule 90
    "Rule 90, each cell the XOR of its neighbours, grows Pascal's triangle mod 2 from one cell; step "
    "k plays generation (Shift B + k) mod 24, plus one.\n\n"
    "MUSICAL USE: Nested triangles that thin out and fill in again. Shift B sets the first "
    "generation, Shift A (mod 8) the window, Mask the range.",
    // Popcount
    "Counts how many of Mask's bits are also set in the time counter, divided by the number of bits "
    "in Mask: -1 when none are set, +1 when all are.\n\n"
    "MUSICAL USE: A Mask with few bits gives a coarse ladder of few notes, one with many bits a finer "
    "one; Stride changes how the bits turn over.",
    // Bit Rotate
    "The low byte of the time counter rotated left by Shift A (mod 8) within 8 bits, then masked: the "
    "bits keep their pattern but fast bits move up.\n\n"
    "MUSICAL USE: Shift A 0 or 8 leaves the byte alone; other values lift the fastest bits, trading "
    "smooth runs for wide leaps. Mask filters, Stride sets the speed.",
    // Walsh
    "A Walsh function of the step number: +1 when step AND Mask has an odd number of ones, -1 when "
    "even. Mask alone decides which Walsh function plays.\n\n"
    "MUSICAL USE: Square-wave rhythms of two notes shaped only by Mask's low bits; Mask 3 repeats a "
    "low, high, high, low figure. Stride and both shifts are unused.",
    // Rule 110
    "Rule 110, a Turing-complete automaton, grown from one cell and read at generation Shift B + k + "
    "1 for step k, wrapping after 24, XOR-folded to a byte.\n\n"
    "MUSICAL USE: Structures creep sideways as generations pass, mixing order and surprise. Shift B "
    "sets the first generation; Shift A and Stride do nothing.",
    // Morton Interleave
    "A Morton (Z-order) code: the low four bits of Stride*step and of T >> Shift A interleaved into "
    "one byte, step bits even and time bits odd, then masked.\n\n"
    "MUSICAL USE: The odd positions weigh more, so the shifted time counter shapes the broad contour "
    "and the step count the detail. Shift B has no effect.",
    // XOR Fold
    "The time counter XORed with itself shifted right by Shift A, Shift B and 16 (a shift of 0 counts "
    "as 1), then masked, folding slow and fast bits together.\n\n"
    "MUSICAL USE: Each shift adds a layer at its own tempo, like a clock divider, and equal shifts "
    "cancel their layers. Stride sets the speed.",
    // Dragon Turn
    "The dragon curve's turns at m = Stride*step + 1: +1 when the bit above the lowest set bit of m "
    "is 1, else -1, as in regular paperfolding.\n\n"
    "MUSICAL USE: Stride 1 plays the full aperiodic sequence, Stride 2 a plain alternation and "
    "multiples of 4 a single note. Shift A, Shift B and Mask are unused."
};

//==============================================================================
// Equations, written the way the equation view shows them.

constexpr std::array<const char*, FormulaNames::waves.size()> waveEquationTexts {
    "y = sin(2*pi*f*t_w)",
    "y = cos(2*pi*f*t_w)",
    "y = 1 - 4*abs(frac(f*t_w) - 0.5)",
    "y = sin(2*pi*f*t_w) * exp(-(0.25 + 7.5*d)*t_w)",
    "y = sin(2*pi*(f*t_w + (0.25 + 5*w)*t_w^2))",
    "x = (2*t_w - 1)*(1 + 0.72*f); y = sin(pi*x)/(pi*x), y(0)=1",
    "y = sin(2*pi*f*t_w + 9*m*sin(2*pi*r*t_w))",
    "y = sum[a^n*cos(pi*b^n*(2*t_w-1))] / sum[a^n]",
    "y = (sin(a) + h2*sin(2a) + h3*sin(3a) + h5*sin(5a)) / N",
    "y = tanh((1 + 18*w)*sin(a)) * (1 - 0.65*d + 0.65*d*cos(2*pi*t_w))",
    "y = -(2/pi) * sum[sin(n*a)/n]",
    "y = (4/pi) * sum[sin((2n+1)*a)/(2n+1)]",
    "y = cos(n * acos(sin(a)))",
    "y = 2*frac(((step*f + 13*m)*phi) + w*frac(step/phi)) - 1"
};

// One literal per formula, in the same index order as the names and descriptions.
// getEquationDisplayText puts the active formula's entry in the first field of its result, and an
// index past the list gives an empty equation.
constexpr std::array<const char*, FormulaNames::geometry.size()> geometryEquationTexts {
    "x = cos(th), y = sin(th); output = rotate(x,y)",
    "x = A*cos(th), y = sin(th)/A; output = rotate(x,y)",
    "x = u, y = 1 - 2*u^2; output = rotate(x,y)",
    "x = sinh(s*u), y = +/-cosh(s*u); output = rotate(x,y)",
    "x = sin(n*th + p), y = sin((n-1)*th); output = rotate(x,y)",
    "r = 0.04 + 0.96*t; x = r*cos(n*th/3), y = r*sin(n*th/3)",
    "r = phi^(4*t); x = r*cos(n*th/3), y = r*sin(n*th/3)",
    "x = (th - sin(th))/pi - 1, y = -cos(th)",
    "x = cos^3(th), y = sin^3(th)",
    "r = 0.5*(1 - cos(th)); x = r*cos(th), y = r*sin(th)",
    "x = cos(th)/(1+sin^2(th)), y = sin(th)*cos(th)/(1+sin^2(th))",
    "r = cos(pi/n) / cos(fracSector(th)); x = r*cos(th), y = r*sin(th)",
    "r = cos(n*th); x = r*cos(th), y = r*sin(th)",
    "x = (n+1)*cos(th) - cos((n+1)*th); y = (n+1)*sin(th) - sin((n+1)*th)",
    "x=(R-r)*cos(th)+d*cos((R-r)*th/r); y=(R-r)*sin(th)-d*sin((R-r)*th/r)",
    "r = 0.05 + 0.95*t; x = r*sin(n*th+p), y = r*sin((n-1)*th)",
    "|x/A|^p + |y/B|^p = 1; output = rotated parametric solution",
    "r = sqrt(t); x = r*cos(n*th/2), y = r*sin(n*th/2)",
    "a=2*th; r=exp(sin(a))-2*cos(4a)+sin^5((2a-pi)/24); x=r*sin(a), y=r*cos(a)",
    "x = (R+r*cos(q*th))*cos(p*th), y = (R+r*cos(q*th))*sin(p*th)"
};

// Read by getFormulaEquation(2, formula) through equationLists. These strings are display text
// only; nothing in this code parses or evaluates them.
constexpr std::array<const char*, FormulaNames::sequences.size()> sequenceEquationTexts {
    "F(0)=0, F(1)=1, F(n)=F(n-1)+F(n-2); y = F(n) mod M",
    "L(0)=2, L(1)=1, L(n)=L(n-1)+L(n-2); y = L(n) mod M",
    "T(n)=T(n-1)+T(n-2)+T(n-3); y = T(n) mod M",
    "y = 2*frac((n*S + seed + V)*phi) - 1",
    "word: 0 -> 01, 1 -> 0; y in {-1,+1}",
    "y = (-1)^(popcount(n))",
    "y = signed walk driven by isPrime(n + seed)",
    "y = gcd(n*S + seed, M)",
    "x0=seed+round(31V); iterate n*S+1 times: x'=x/2 if even, 3x+1 if odd; y=2*frac(log2(x)*(0.11+0.57V))-1",
    "y = (n*S + seed) mod M",
    "a(0)=0; a(n)=a(n-1)-n if positive and unused, else a(n-1)+n",
    "y = radicalInverseBase2(n*S + seed)",
    "y = v2(n*S + seed)",
    "y = C(row,column) mod 2",
    "y = floor((n*S + seed)*r) mod M",
    "y = (n*S + seed)^2 mod M",
    "P(0)=0, P(1)=1, P(n)=2P(n-1)+P(n-2); y = P(n) mod M",
    "J(0)=0, J(1)=1, J(n)=J(n-1)+2J(n-2); y = J(n) mod M",
    "s(0)=0, s(1)=1; s(2n)=s(n), s(2n+1)=s(n)+s(n+1)",
    "y = regularPaperfolding(n*S + seed)"
};

// Several systems appear more than once with only the output term differing, because each output
// coordinate is its own formula index. Keep those rows in the same order as the matching names.
constexpr std::array<const char*, FormulaNames::chaos.size()> chaosEquationTexts {
    "x(n+1) = r*x(n)*(1-x(n))",
    "x(n+1) = mu*x if x<0.5, else mu*(1-x)",
    "x(n+1)=1-a*x(n)^2+y(n); y(n+1)=b*x(n); output=x",
    "x(n+1)=1-a*x(n)^2+y(n); y(n+1)=b*x(n); output=y",
    "dx/dt=sigma*(y-x), dy/dt=x*(rho-z)-y, dz/dt=x*y-beta*z; output=x",
    "dx/dt=sigma*(y-x), dy/dt=x*(rho-z)-y, dz/dt=x*y-beta*z; output=y",
    "dx/dt=sigma*(y-x), dy/dt=x*(rho-z)-y, dz/dt=x*y-beta*z; output=z",
    "x' = 1 + u*(x*cos(t)-y*sin(t)); y' = u*(x*sin(t)+y*cos(t)); output=x'",
    "x' = 1 + u*(x*cos(t)-y*sin(t)); y' = u*(x*sin(t)+y*cos(t)); output=y'",
    "x' = 1 - y + abs(x); y' = x; output=x'",
    "x' = 1 - y + abs(x); y' = x; output=y'",
    "theta(n+1) = theta(n) + omega - K*sin(2*pi*theta)/(2*pi)",
    "p' = p + K*sin(theta); theta' = theta + p'; output=sin(theta')",
    "p' = p + K*sin(theta); theta' = theta + p'; output=sin(p')",
    "x' = sin(a*y) + c*cos(a*x); y' = sin(b*x) + d*cos(b*y); output=x'",
    "x' = sin(a*y) + c*cos(a*x); y' = sin(b*x) + d*cos(b*y); output=y'",
    "dx/dt=-y-z, dy/dt=x+a*y, dz/dt=b+z*(x-c); output=x",
    "dx/dt=-y-z, dy/dt=x+a*y, dz/dt=b+z*(x-c); output=y",
    "dx/dt=-y-z, dy/dt=x+a*y, dz/dt=b+z*(x-c); output=z",
    "x(n+1) = a*sin(pi*x(n))"
};

// Last of the five equation tables; equationLists places it at index 4, the same slot
// formulaParameterIds and controlParameterIds give Bitwise.
constexpr std::array<const char*, FormulaNames::bitwise.size()> bitwiseEquationTexts {
    "y = ((time mod (mask+1))/mask)*2 - 1",
    "p = time mod (2*mask); y = triangle(p,mask)",
    "y = ((time mod M) XOR ((time*stride) mod M)) AND mask",
    "y = ((time*stride) AND (time >> shiftA)) AND mask",
    "y = ((time*stride) OR (time >> shiftB)) AND mask",
    "y = ((5*time) AND (time >> shiftB)) AND mask",
    "y = time * ((time >> shiftA) OR (time >> shiftB)) AND mask",
    "y = (time >> shiftA) * (time AND stride) AND mask",
    "y = reverseBits(time,width) AND mask",
    "y = +1 if (step AND yCoord)==0, else -1",
    "g = time XOR (time >> 1); y = g AND mask",
    "state(n+1) = Rule30(state(n)); y = shifted state AND mask",
    "state(n+1) = left XOR right; y = shifted state AND mask",
    "y = 2*popcount(time AND mask)/popcount(mask) - 1",
    "y = rotateLeft8(time,shiftA) AND mask",
    "y = (-1)^(popcount(step AND mask))",
    "state(n+1) = Rule110(state(n)); y = folded state AND mask",
    "y = interleaveBits(step*stride, time >> shiftA) AND mask",
    "y = time XOR (time>>shiftA) XOR (time>>shiftB) XOR (time>>16)",
    "n=step*stride+1; lowbit=n AND (-n); y = dragonTurn(n)"
};

//==============================================================================
// Control guides, one per family, one paragraph per knob in knob order.

constexpr std::array<const char*, numFamilies> controlGuideTexts {
    // Waves
    "FREQUENCY  Sets the base cycle count or harmonic order. Higher values repeat the contour more "
    "often.\n\n"
    "WARP  Bends phase and symmetry. Higher values create stronger curvature and sharper timing "
    "changes.\n\n"
    "DAMPING  Controls decay or attenuation where the selected wave uses it, reducing later "
    "excursions.\n\n"
    "MODULATION  Sets secondary phase, harmonic or fractal depth and increases internal complexity.",
    // Geometry
    "ASPECT  Changes the horizontal-to-vertical proportion. The engine maps it to an exact 0.5x-2x "
    "axis ratio.\n\n"
    "ROTATION  Rotates the complete coordinate system through 0-360 degrees before its Y projection "
    "becomes pitch.\n\n"
    "ORDER / SIDES  Selects polygon sides, petals, winding count or related integer geometry from 2 "
    "to 12.\n\n"
    "SCAN  Chooses how much of the path is traversed, from half a cycle to three complete cycles.",
    // Sequences
    "MODULUS  Folds unbounded integer values into a finite 2-64 range and often determines the exact "
    "loop structure.\n\n"
    "SEED  Sets the starting integer or initial state, producing a different deterministic sequence "
    "without randomness.\n\n"
    "STRIDE  Advances through indices in larger steps, changing sampling density, phase and "
    "repetition length.\n\n"
    "VARIANT  Adjusts formula-specific slope, offset or rule balance when the selected sequence "
    "supports it.",
    // Chaos
    "SEED X  Sets the first initial condition. Tiny changes may lead to a different but fully "
    "repeatable trajectory.\n\n"
    "SEED Y  Sets the coupled second state or coefficient used by two-dimensional and flow-based "
    "systems.\n\n"
    "ENERGY  Changes the system parameter set, moving behaviour from stable cycles toward stronger "
    "chaos.\n\n"
    "ITERATIONS  Sets the settling and integration depth. Higher values reveal a later part of the "
    "attractor.",
    // Bitwise
    "SHIFT A  Selects the first binary time scale by shifting bits right from 0 to 15 positions.\n\n"
    "SHIFT B  Selects a second binary scale used for interference, cellular sampling and nested "
    "timing.\n\n"
    "MASK  Restricts the active low-order bits and sets the normalisation or modulo range from 3 to "
    "255.\n\n"
    "STRIDE  Multiplies the integer time counter, increasing digital speed and changing the repeat "
    "structure."
};

//==============================================================================
constexpr std::array<const char*, numFamilies> formulaParameterIds {
    "waveFormula", "geometryFormula", "sequenceFormula", "chaosFormula", "bitwiseFormula"
};

// Column j of each row is the parameter behind knob j of that family. getEquationDisplayText reads
// values[j] from column j and formatControlValues labels it with column j of valueFields, so the
// rows here, the rows of valueFields and the paragraph order of controlGuideTexts must stay
// aligned. Swapping two IDs in one row would print each value under the other knob's label.
constexpr std::array<std::array<const char*, 4>, numFamilies> controlParameterIds { {
    { "waveFrequency", "waveWarp", "waveDamping", "waveModulation" },
    { "geometryAspect", "geometryRotation", "geometryOrder", "geometryScan" },
    { "sequenceModulus", "sequenceSeed", "sequenceStride", "sequenceVariant" },
    { "chaosSeedX", "chaosSeedY", "chaosEnergy", "chaosIterations" },
    { "bitShiftA", "bitShiftB", "bitMask", "bitStride" }
} };

// How one knob appears in the values line: its label (with the separator that
// precedes it) and whether it is written as a whole number.
struct ValueField
{
    // Printed just before the value. Every entry after the first carries three leading spaces, so
    // formatControlValues can append the fields one after another with no separator logic.
    const char* label;
    // True prints the value rounded to a whole number; false prints up to two decimals with
    // trailing zeros removed through compactNumber.
    bool isInteger;
};

// Rows follow family order and are indexed through clampedFamily, so a family of 9 uses the
// Bitwise row. For Sequences, the values {12, 5, 1, 0.38} print as "M=12   seed=5   stride=1
// variant=0.38".
constexpr std::array<std::array<ValueField, 4>, numFamilies> valueFields { {
    { { { "f=", true }, { "   w=", false }, { "   d=", false }, { "   m=", false } } },
    { { { "aspect=", false }, { "   rotation=", false }, { "   order=", true }, { "   scan=", false } } },
    { { { "M=", true }, { "   seed=", true }, { "   stride=", true }, { "   variant=", false } } },
    { { { "x0=", false }, { "   y0=", false }, { "   energy=", false }, { "   iterations=", true } } },
    { { { "shiftA=", true }, { "   shiftB=", true }, { "   mask=", true }, { "   stride=", true } } }
} };

// Ties the family names to numFamilies. readActiveFamily clamps to familyNames().size() - 1, and
// this check makes that bound fit every family-indexed table in this file.
static_assert (FormulaNames::families.size() == numFamilies);

// Copies each C string into a juce::String once. The count comes from the std::array type, so the
// whole array is converted whatever its length.
template <size_t size>
juce::StringArray toStringArray (const std::array<const char*, size>& texts)
{
    return juce::StringArray (texts.data(), static_cast<int> (size));
}

// The rule for text lists: families 1 to 4 pick their own entry, anything
// else falls back to Waves.
int listIndexForFamily (int family) noexcept
{
    // Family 0 and every value outside 0 to 4 map to 0, so -1 and 7 both read the Waves texts,
    // while clampedFamily sends 7 to 4. The two rules differ only for families above 4.
    return (family >= 1 && family < numFamilies) ? family : 0;
}

// The rule for parameter IDs: out-of-range families are clamped.
int clampedFamily (int family) noexcept
{
    // jlimit pins the index to 0 to numFamilies - 1, so indexing a std::array with the result
    // never goes out of range.
    return juce::jlimit (0, numFamilies - 1, family);
}

using ListTable = std::array<const juce::StringArray*, numFamilies>;

const ListTable& nameLists()
{
    // Built once, on the first call. It stores the addresses of the function-local statics behind
    // each accessor, which live until the program exits, so the pointers never dangle. The slots
    // are in family order, matching every other family-indexed table.
    static const ListTable lists { &waveFormulaNames(), &geometryFormulaNames(), &sequenceFormulaNames(),
                                   &chaosFormulaNames(), &bitwiseFormulaNames() };
    return lists;
}

const ListTable& descriptionLists()
{
    // Same layout as nameLists but pointing at the description arrays; its first call also builds
    // all five description lists.
    static const ListTable lists { &waveFormulaDescriptions(), &geometryFormulaDescriptions(),
                                   &sequenceFormulaDescriptions(), &chaosFormulaDescriptions(),
                                   &bitwiseFormulaDescriptions() };
    return lists;
}

const ListTable& equationLists()
{
    // Third pointer table, for the equation strings; getFormulaEquation reaches it through
    // getFormulaEquationsForFamily.
    static const ListTable lists { &waveFormulaEquations(), &geometryFormulaEquations(), &sequenceFormulaEquations(),
                                   &chaosFormulaEquations(), &bitwiseFormulaEquations() };
    return lists;
}

const juce::StringArray& pickList (int family, const ListTable& lists)
{
    // listIndexForFamily keeps the index within 0 to 4 and every table slot is filled, so the
    // dereference always yields a list.
    return *lists[static_cast<size_t> (listIndexForFamily (family))];
}

juce::String entryOrEmpty (const juce::StringArray& list, int index)
{
    // isPositiveAndBelow rejects negative indices and indices at or above the size: with 20
    // entries, both -1 and 20 return an empty String.
    return juce::isPositiveAndBelow (index, list.size()) ? list[index] : juce::String();
}

// A choice or integer parameter as a whole number; `fallback` when it is
// missing or not finite.
int readWholeNumber (const juce::AudioProcessorValueTreeState& state, const char* parameterId, int fallback)
{
    // getRawParameterValue gives the value in the parameter's own range, not the normalised 0 to 1
    // range, and nullptr for an unknown ID, which falls through to the fallback here.
    if (auto* raw = state.getRawParameterValue (parameterId))
    {
        // load() reads the atomic in one step, so a concurrent write from another thread cannot
        // tear the value.
        const auto value = raw->load();

        // NaN and infinity are not rounded; they also take the fallback. A finite 2.6 becomes 3.
        if (std::isfinite (value))
            return juce::roundToInt (value);
    }

    return fallback;
}

// A parameter in its own units; 0 when it is missing or not finite.
float readValue (const juce::AudioProcessorValueTreeState& state, const char* parameterId)
{
    // Unlike readWholeNumber, this keeps fractions (0.38 stays 0.38) and always falls back to 0
    // instead of a value chosen by the caller.
    if (auto* raw = state.getRawParameterValue (parameterId))
    {
        const auto value = raw->load();

        if (std::isfinite (value))
            return value;
    }

    return 0.0f;
}
} // namespace

//==============================================================================
const juce::StringArray& familyNames()
{
    // Built from FormulaNames::families on the first call and kept for the program's lifetime. C++
    // initialises a local static once, even when several threads make the first call together.
    static const auto names = toStringArray (FormulaNames::families);
    return names;
}

const juce::StringArray& waveFormulaNames()
{
    // Fills the Waves slot of nameLists, so the formula combo box is built from this list whenever
    // the active family is Waves or falls back to it.
    static const auto names = toStringArray (FormulaNames::waves);
    return names;
}

const juce::StringArray& geometryFormulaNames()
{
    // Slot 1 of nameLists. A name's position in it is the value the "geometryFormula" parameter
    // holds for that formula.
    static const auto names = toStringArray (FormulaNames::geometry);
    return names;
}

const juce::StringArray& sequenceFormulaNames()
{
    // Slot 2 of nameLists. Its size bounds the formula index that readActiveFormula returns for
    // Sequences.
    static const auto names = toStringArray (FormulaNames::sequences);
    return names;
}

const juce::StringArray& chaosFormulaNames()
{
    // Slot 3 of nameLists, read whenever the active family is Chaos.
    static const auto names = toStringArray (FormulaNames::chaos);
    return names;
}

const juce::StringArray& bitwiseFormulaNames()
{
    // Slot 4 of nameLists, the last family slot.
    static const auto names = toStringArray (FormulaNames::bitwise);
    return names;
}

const juce::StringArray& waveFormulaDescriptions()
{
    // Built lazily, like the name lists. The returned reference stays valid for the program's
    // lifetime, so callers may keep it.
    static const auto texts = toStringArray (waveDescriptionTexts);
    return texts;
}

const juce::StringArray& geometryFormulaDescriptions()
{
    static const auto texts = toStringArray (geometryDescriptionTexts);
    return texts;
}

const juce::StringArray& sequenceFormulaDescriptions()
{
    // Has exactly as many entries as the constexpr array, so the size check in entryOrEmpty
    // follows that array's length.
    static const auto texts = toStringArray (sequenceDescriptionTexts);
    return texts;
}

const juce::StringArray& chaosFormulaDescriptions()
{
    static const auto texts = toStringArray (chaosDescriptionTexts);
    return texts;
}

const juce::StringArray& bitwiseFormulaDescriptions()
{
    // Bitwise descriptions, slot 4 of descriptionLists.
    static const auto texts = toStringArray (bitwiseDescriptionTexts);
    return texts;
}

const juce::StringArray& waveFormulaEquations()
{
    // The equation lists follow the same pattern: one static StringArray per family, filled on
    // first use from the matching constexpr table.
    static const auto texts = toStringArray (waveEquationTexts);
    return texts;
}

const juce::StringArray& geometryFormulaEquations()
{
    static const auto texts = toStringArray (geometryEquationTexts);
    return texts;
}

const juce::StringArray& sequenceFormulaEquations()
{
    static const auto texts = toStringArray (sequenceEquationTexts);
    return texts;
}

const juce::StringArray& chaosFormulaEquations()
{
    static const auto texts = toStringArray (chaosEquationTexts);
    return texts;
}

const juce::StringArray& bitwiseFormulaEquations()
{
    // Bitwise equations, slot 4 of equationLists.
    static const auto texts = toStringArray (bitwiseEquationTexts);
    return texts;
}

//==============================================================================
const juce::StringArray& getFormulaNamesForFamily (int family)
{
    // Families outside 1 to 4 get the Waves names. syncActiveFormulaSelector rebuilds its combo
    // from this list and compares its size with the combo's item count.
    return pickList (family, nameLists());
}

const juce::StringArray& getFormulaDescriptionsForFamily (int family)
{
    // Same fallback as the names, so a family's names and descriptions always come from the same
    // slot.
    return pickList (family, descriptionLists());
}

const juce::StringArray& getFormulaEquationsForFamily (int family)
{
    // Feeds getFormulaEquation, with the same family fallback as the names.
    return pickList (family, equationLists());
}

const juce::String& getControlGuideForFamily (int family)
{
    // One guide per family, converted on the first call. getReference returns a reference into
    // that static array, which stays valid while the program runs.
    static const auto guides = toStringArray (controlGuideTexts);
    return guides.getReference (listIndexForFamily (family));
}

juce::String getFormulaDescription (int family, int formula)
{
    // The formula index is checked against the chosen family's description list, so family 9 with
    // formula 3 returns the fourth Waves description.
    return entryOrEmpty (getFormulaDescriptionsForFamily (family), formula);
}

juce::String getFormulaEquation (int family, int formula)
{
    // Returns an empty String when the formula is out of range, so the equation field is left
    // blank and never shows a neighbouring formula's equation.
    return entryOrEmpty (getFormulaEquationsForFamily (family), formula);
}

const char* getFormulaParameterIdForFamily (int family) noexcept
{
    // Clamps instead of falling back, so family 9 yields "bitwiseFormula".
    // handleActiveFormulaChange looks this ID up and stops if no such parameter exists.
    return formulaParameterIds[static_cast<size_t> (clampedFamily (family))];
}

const std::array<const char*, 4>& getControlParameterIdsForFamily (int family) noexcept
{
    // Returns one row of controlParameterIds. The four pointers are string literals, so they stay
    // valid after the call.
    return controlParameterIds[static_cast<size_t> (clampedFamily (family))];
}

//==============================================================================
int readActiveFamily (const juce::AudioProcessorValueTreeState& state)
{
    // mathFamily is rounded from its raw value and clamped to 0 to 4, with 0 when the parameter is
    // missing or not finite. A raw 3.0 gives 3 (Chaos), and a raw 6.0 would give 4.
    return juce::jlimit (0, familyNames().size() - 1, readWholeNumber (state, "mathFamily", 0));
}

int readActiveFormula (const juce::AudioProcessorValueTreeState& state, int family)
{
    const auto& names = getFormulaNamesForFamily (family);
    // The formula parameter is chosen by the same family, so the index read here belongs to the
    // list that bounds it on the next line.
    const auto formula = readWholeNumber (state, getFormulaParameterIdForFamily (family), 0);
    // jmax keeps the upper bound at least 0, so jlimit never gets a top below its bottom and an
    // empty list yields 0. With 20 names, a raw 25 clamps to 19.
    return juce::jlimit (0, juce::jmax (0, names.size() - 1), formula);
}

juce::String compactNumber (float value, int decimals)
{
    // Zero or negative decimals round to an integer with no point, so 2.6 with 0 decimals gives
    // "3".
    if (decimals <= 0)
        return juce::String (juce::roundToInt (value));

    // Only digits after the point are stripped; "10.00" becomes "10".
    return juce::String (static_cast<double> (value), decimals)
        .trimCharactersAtEnd ("0")
        .trimCharactersAtEnd (".");
}

juce::String formatControlValues (int family, const std::array<float, 4>& values)
{
    // Labels come from the clamped family, the same rule used for the parameter IDs the values
    // were read from.
    const auto& fields = valueFields[static_cast<size_t> (clampedFamily (family))];
    // For Waves, the values {3, 0.5, 0.25, 0} build "f=3   w=0.5   d=0.25   m=0".
    juce::String text;

    // Every family row holds exactly four fields, matching the four values passed in, so i indexes
    // both arrays within range.
    for (size_t i = 0; i < fields.size(); ++i)
    {
        text << fields[i].label;

        // Integer fields are rounded, not truncated, so 2.6 prints as 3. Other fields go through
        // compactNumber with two decimals, so 0.50 prints as 0.5 and 1.00 as 1.
        if (fields[i].isInteger)
            text << juce::roundToInt (values[i]);
        else
            text << compactNumber (values[i], 2);
    }

    return text;
}

juce::String formatControlValuesLine (int family, const std::array<float, 4>& values)
{
    // The same prefix is used for every family.
    return "CURRENT VALUES  /  " + formatControlValues (family, values);
}

EquationDisplayText getEquationDisplayText (const juce::AudioProcessorValueTreeState& state)
{
    const auto family = readActiveFamily (state);
    // The formula is read for the clamped family just returned, so both indices refer to the same
    // lists.
    const auto formula = readActiveFormula (state, family);

    // Zero-initialised. A missing or non-finite parameter leaves its slot at 0 through readValue.
    std::array<float, 4> values {};
    // Uses the same clamped family as the labels, so a family read as 4 formats Bitwise values
    // under Bitwise labels.
    const auto& ids = getControlParameterIdsForFamily (family);

    // Value i comes from ID i of the family's row, which keeps each value beside its own label in
    // formatControlValues.
    for (size_t i = 0; i < ids.size(); ++i)
        values[i] = readValue (state, ids[i]);

    // Braced in the order equation text, then values line. For example, the Modulo equation comes
    // with "CURRENT VALUES  /  M=12   seed=0   stride=1   variant=0".
    return { getFormulaEquation (family, formula), formatControlValuesLine (family, values) };
}
} // namespace FormulaTexts
