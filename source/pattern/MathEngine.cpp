/*
 * Turns a step counter into what the pattern plays at that step. getTraversedStep first reorders
 * the counter by the chosen walk. evaluateCurrentFormula and evaluateScopeCoordinate then ask the
 * chosen family for a value. applyPitchMapping shapes that value with the pitch source, offset,
 * wrap and curve, and evaluateGate, mapValueToScaleNote and evaluateVelocity derive the step's
 * gate, note and level from the shaped value. evaluatePatternStep runs this chain for one step,
 * and evaluateCurvePoint samples it across one cycle for drawing. Every method is const and reads
 * only the `runtime` settings and `tuning`, so calls may come in any order.
 */
#include "pattern/MathEngine.h"

#include "parameters/ParameterChoices.h"
#include "math/BitwiseFamily.h"
#include "math/ChaosFamily.h"
#include "math/GeometryFamily.h"
#include "math/MathFamily.h"
#include "math/MathHelpers.h"
#include "math/ScaleTables.h"
#include "math/SequencesFamily.h"
#include "math/StepMappingModes.h"
#include "math/WavesFamily.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>

// Gives every scale choice a table row; mapValueToScaleNote still clamps the index for values
// outside the choices.
static_assert (ScaleTables::scales.size() == ParameterChoices::scales.size());

namespace
{
using namespace MathHelpers;

// Curve exponent exp (curveBase + curveSpan * curve): ln 0.35 and ln (3 / 0.35).
constexpr double curveBase = -1.0498221244986778;
// A curve of 0 gives exponent exp (ln 0.35) = 0.35 and a curve of 1 gives exp (ln 3) = 3, because
// the base and the span add up to ln 3.
constexpr double curveSpan = 2.148434413166788;

// std::clamp returns a NaN unchanged because both of its comparisons fail, which is why callers
// pass values through finiteOrZero first.
double clampUnit (double v) noexcept { return std::clamp (v, -1.0, 1.0); }

double finiteOrZero (double v) noexcept { return std::isfinite (v) ? v : 0.0; }

// A scope axis of a pattern step: 0 when not finite.
double scopeAxis (double v) noexcept { return std::isfinite (v) ? std::clamp (v, -1.0, 1.0) : 0.0; }

//==============================================================================
// Traversal orders

int pingPongStep (int step, int n) noexcept
{
    // The walk goes up and back without repeating the ends. With n = 4 the period is 6, and
    // counters 0 ... 5 visit 0, 1, 2, 3, 2, 1. With n = 1 the period is 0 and every step visits 0.
    const int period = 2 * n - 2;
    const int q = period <= 0 ? 0 : positiveModulo (step, period);
    return q < n ? q : period - q;
}

int goldenJumpStep (int step, int n) noexcept
{
    // Position is the fractional part of step / phi scaled to n. With n = 8, step 1 gives 0.618 *
    // 8 = 4.94, so position 4, and step 2 gives 0.236 * 8, so position 1. The clamp keeps a floor
    // that rounds up to n inside 0 ... n - 1.
    const double g = static_cast<double> (step) / phi;
    const double index = std::floor (static_cast<double> (n) * (g - std::floor (g)));
    return static_cast<int> (std::clamp (index, 0.0, static_cast<double> (n - 1)));
}

// The first prime of the table, starting at a position that depends on the
// family and the step count, that shares no factor with n.
int primeJumpStride (int family, int n) noexcept
{
    constexpr int tableSize = static_cast<int> (ScaleTables::primes.size());
    // Starting the search at a spot that depends on the family lets each family walk with its own
    // stride.
    const int start = positiveModulo (3 * family + n, tableSize);

    for (int i = 0; i < tableSize; ++i)
    {
        const int prime = ScaleTables::primes[static_cast<size_t> ((start + i) % tableSize)];

        // A stride coprime with n makes step * stride modulo n visit every position once in n
        // steps.
        if (std::gcd (prime, n) == 1)
            return prime;
    }

    // Used when no prime in the table is coprime with n, which falls back to the forward order.
    return 1;
}

int primeJumpStep (int step, int n, int family) noexcept
{
    const auto stride = static_cast<std::uint32_t> (primeJumpStride (family, n));
    // The multiply is done unsigned, so a large counter wraps instead of overflowing a signed int.
    // The result is then folded into 0 ... n - 1.
    const auto product = static_cast<std::int32_t> (static_cast<std::uint32_t> (step) * stride);
    return positiveModulo (product, n);
}

std::uint32_t reverseLowBits (std::uint32_t value, int bits) noexcept
{
    // Mirrors the lowest `bits` bits, so 1 over 3 bits becomes 4.
    std::uint32_t reversed = 0;

    for (int i = 0; i < bits; ++i)
        if ((value >> i) & 1u)
            reversed |= 1u << (bits - 1 - i);

    return reversed;
}

// Position p of the bit-reversal order of 0 ... n - 1: counting through the
// smallest power of two >= n with reversed bits, skipping values >= n.
int bitReverseStep (int p, int n) noexcept
{
    // Finds the smallest power of two that is at least n, up to 16 bits. With n = 5 that is 8, and
    // k = 0 ... 7 reverse to 0, 4, 2, 6, 1, 5, 3, 7. Skipping values of 5 and above leaves the
    // order 0, 4, 2, 1, 3.
    int bits = 1;
    int size = 2;

    while (size < n && bits < 16)
    {
        size *= 2;
        ++bits;
    }

    int position = 0;

    for (int k = 0; k < size; ++k)
    {
        const auto reversed = static_cast<int> (reverseLowBits (static_cast<std::uint32_t> (k), bits));

        if (reversed >= n)
            continue;

        if (position == p)
            return reversed;

        ++position;
    }

    // Reached only when p is not found within the counted values, for example when n exceeds
    // 65536; the position then plays in forward order.
    return p;
}

//==============================================================================
// Value shaping

double wrapValue (double y, int wrapMode) noexcept
{
    // A mode outside the known ones falls through to fold.
    switch (static_cast<ValueWrap> (wrapMode))
    {
        case ValueWrap::clamp:
            return std::isfinite (y) ? clampUnit (y) : 0.0;

        case ValueWrap::wrap: // into -1 ... 1
        {
            // std::fmod keeps the sign of y + 1, hence the correction for negatives. For example,
            // 1.5 gives fmod (2.5, 2) = 0.5, which maps to -0.5.
            double r = std::fmod (y + 1.0, 2.0);

            if (r < 0.0)
                r += 2.0;

            return r - 1.0;
        }

        case ValueWrap::soft:
            return std::tanh (y);

        case ValueWrap::fold:
        default:
        {
            // A triangle with period 4: 1.5 folds to 0.5, 2 folds to 0, and -1.5 folds to -0.5.
            double r = std::fmod (y + 1.0, 4.0);

            if (r < 0.0)
                r += 4.0;

            return r <= 2.0 ? r - 1.0 : 3.0 - r;
        }
    }
}

double applyCurve (double w, float curve) noexcept
{
    // An exponent below 1 pushes magnitudes toward 1 and one above 1 pulls them toward 0. With w =
    // 0.5, a curve of 0 gives about 0.785 and a curve of 1 gives 0.125. The sign of w is kept.
    const double exponent = std::exp (curveBase + curveSpan * static_cast<double> (curve));
    const double magnitude = std::pow (std::abs (w), exponent);

    if (! std::isfinite (magnitude))
        return 0.0;

    return clampUnit (std::copysign (magnitude, w));
}

//==============================================================================
// Gates

bool fibonacciWordOpen (int t) noexcept
{
    const double j = static_cast<double> (std::max (t, 0));
    // The difference of the two floors is 1 or 2, and the gate opens on 1. Positions 0, 1, 2, 3, 4
    // give closed, open, closed, closed, open. Negative positions read as 0.
    return std::floor ((j + 2.0) * phi) - std::floor ((j + 1.0) * phi) == 1.0;
}

bool thueMorseOpen (int t) noexcept
{
    // Opens on an odd count of set bits, so positions 0, 1, 2, 3 give closed, open, open, closed.
    return (std::popcount (static_cast<std::uint32_t> (t)) & 1) != 0;
}

bool isPrime (long long value) noexcept
{
    if (value < 2)
        return false;

    if (value % 2 == 0)
        return value == 2;

    // Trial division by odd divisors up to the square root.
    for (long long divisor = 3; divisor * divisor <= value; divisor += 2)
        if (value % divisor == 0)
            return false;

    return true;
}

bool sierpinskiOpen (int t, int steps) noexcept
{
    const int m = effectiveStepCount (steps);
    // With m = 8, position 0 gives 1 & 0 and opens, position 1 gives 4 & 1 and opens, and position
    // 2 gives 7 & 2 and stays closed.
    return (positiveModulo (3 * t + 1, m) & t) == 0;
}

//==============================================================================
// Velocities

double logisticLevel (int t, float seedX, float energy) noexcept
{
    // The start moves from 0.08 to 0.92 as seedX goes from 0 to 1, and r moves from 3.45 to 3.995
    // as energy does. The map runs t + 5 times, so even position 0 is five iterations past the
    // seed. The cost grows with the position.
    double x = 0.08 + 0.84 * static_cast<double> (seedX);
    const double r = 3.45 + 0.545 * static_cast<double> (energy);

    for (int i = 0; i < t + 5; ++i)
        x = (r * x) * (1.0 - x);

    return x;
}
} // namespace

//==============================================================================
double MathEngine::evaluateWaveFormula (int formulaIndex, int visitedStep, int stepCount) const noexcept
{
    // Each family gets its own four settings packed in the order its parameter struct declares
    // them.
    return WavesFamily::evaluate ({ runtime.waveFrequency, runtime.waveWarp, runtime.waveDamping, runtime.waveModulation }, formulaIndex, visitedStep, stepCount);
}

MathCoordinate MathEngine::evaluateGeometryCoordinate (int formulaIndex, int visitedStep, int stepCount) const noexcept
{
    return GeometryFamily::evaluate ({ runtime.geometryAspect, runtime.geometryRotation, runtime.geometryOrder, runtime.geometryScan }, formulaIndex, visitedStep, stepCount);
}

double MathEngine::evaluateSequenceFormula (int formulaIndex, int visitedStep, int stepCount) const noexcept
{
    return SequencesFamily::evaluate ({ runtime.sequenceModulus, runtime.sequenceSeed, runtime.sequenceStride, runtime.sequenceVariant }, formulaIndex, visitedStep, stepCount);
}

MathCoordinate MathEngine::evaluateChaosCoordinate (int formulaIndex, int visitedStep, int stepCount) const noexcept
{
    return ChaosFamily::evaluate ({ runtime.chaosSeedX, runtime.chaosSeedY, runtime.chaosEnergy, runtime.chaosIterations }, formulaIndex, visitedStep, stepCount);
}

double MathEngine::evaluateBitwiseFormula (int formulaIndex, int visitedStep, int stepCount) const noexcept
{
    return BitwiseFamily::evaluate ({ runtime.bitShiftA, runtime.bitShiftB, runtime.bitMask, runtime.bitStride }, formulaIndex, visitedStep, stepCount);
}

int MathEngine::getTraversedStep (int step, int stepCount) const noexcept
{
    const int n = effectiveStepCount (stepCount);
    // Reverse and bit-reverse read the folded position p. Ping-pong, golden jump and prime jump
    // take the raw counter and fold it themselves. Reverse with n = 8 turns position 2 into 5.
    const int p = positiveModulo (step, n);

    switch (static_cast<Traversal> (runtime.traversal))
    {
        case Traversal::reverse:    return n - 1 - p;
        case Traversal::pingPong:   return pingPongStep (step, n);
        case Traversal::goldenJump: return goldenJumpStep (step, n);
        // The family index doubles as the stride's starting point, so switching family changes the
        // prime walk.
        case Traversal::primeJump:  return primeJumpStep (step, n, runtime.mathFamily);
        case Traversal::bitReverse: return bitReverseStep (p, n);
        case Traversal::forward:
        default:                    return p;
    }
}

double MathEngine::evaluateCurrentFormula (int step, int stepCount) const noexcept
{
    const int t = getTraversedStep (step, stepCount);

    switch (static_cast<MathFamily> (runtime.mathFamily))
    {
        case MathFamily::waves:     return evaluateWaveFormula (runtime.waveFormula, t, stepCount);
        // Of a family's coordinate only the value is played.
        case MathFamily::geometry:  return evaluateGeometryCoordinate (runtime.geometryFormula, t, stepCount).value;
        case MathFamily::sequences: return evaluateSequenceFormula (runtime.sequenceFormula, t, stepCount);
        case MathFamily::chaos:     return evaluateChaosCoordinate (runtime.chaosFormula, t, stepCount).value;
        case MathFamily::bitwise:   return evaluateBitwiseFormula (runtime.bitwiseFormula, t, stepCount);
        // An unknown family plays 0.
        default:                    return 0.0;
    }
}

MathCoordinate MathEngine::evaluateScopeCoordinate (int step, int stepCount) const noexcept
{
    const int n = effectiveStepCount (stepCount);
    const int t = getTraversedStep (step, n);

    // The families without a plane of their own plot position across, value up.
    const auto positionAndValue = [t, n] (double value) noexcept
    {
        // Position runs from -1 at t = 0 to 2 (n - 1) / n - 1, which is 0.75 for n = 8. The
        // plotted axes are made finite and clamped, while the third field keeps the raw value.
        const double x = 2.0 * static_cast<double> (t) / static_cast<double> (n) - 1.0;
        return MathCoordinate { clampUnit (finiteOrZero (x)), clampUnit (finiteOrZero (value)), value };
    };

    switch (static_cast<MathFamily> (runtime.mathFamily))
    {
        case MathFamily::waves:     return positionAndValue (evaluateWaveFormula (runtime.waveFormula, t, n));
        case MathFamily::geometry:  return evaluateGeometryCoordinate (runtime.geometryFormula, t, n);
        case MathFamily::sequences: return positionAndValue (evaluateSequenceFormula (runtime.sequenceFormula, t, n));
        case MathFamily::chaos:     return evaluateChaosCoordinate (runtime.chaosFormula, t, n);
        case MathFamily::bitwise:   return positionAndValue (evaluateBitwiseFormula (runtime.bitwiseFormula, t, n));
        // An unknown family gives a default coordinate.
        default:                    return {};
    }
}

double MathEngine::applyPitchMapping (double rawValue, int step, int stepCount) const noexcept
{
    double v = rawValue;

    switch (static_cast<PitchSource> (runtime.pitchMode))
    {
        case PitchSource::absolute:
            // Maps the magnitude from 0 ... 1 onto -1 ... 1, so -0.5 and 0.5 both become 0.
            v = 2.0 * std::abs (rawValue) - 1.0;
            break;

        case PitchSource::delta: // against the previous counter position
        {
            // The formula is evaluated again at counter step - 1, which goes through the same
            // traversal, and the difference is scaled by 2.5 and then squashed by tanh.
            const double d = (rawValue - evaluateCurrentFormula (step - 1, stepCount)) * 2.5;
            v = std::isfinite (d) ? std::tanh (d) : 0.0;
            break;
        }

        case PitchSource::alternating: // with the parity of the counter
            // A negative odd counter gives a remainder of -1, which still counts as odd.
            v = (step % 2 != 0) ? -rawValue : rawValue;
            break;

        case PitchSource::value:
        default:
            break;
    }

    const double y = v + static_cast<double> (runtime.valueOffset);
    // Offset comes before wrapping, so the offset can push a value around the wrap or fold, and
    // the curve then bends the wrapped result.
    return applyCurve (wrapValue (y, runtime.wrapMode), runtime.valueCurve);
}

bool MathEngine::evaluateGate (int step, int stepCount, double shapedValue) const noexcept
{
    const auto threshold = static_cast<double> (runtime.gateThreshold);

    switch (static_cast<GateSource> (runtime.gateMode))
    {
        // Positive and threshold read the shaped value. Fibonacci word, Thue-Morse, prime and
        // Sierpinski read the visited position, so they follow the walk rather than the counter.
        case GateSource::positive:      return shapedValue >= 0.0;
        case GateSource::threshold:     return shapedValue >= threshold;
        case GateSource::fibonacciWord: return fibonacciWordOpen (getTraversedStep (step, stepCount));
        case GateSource::thueMorse:     return thueMorseOpen (getTraversedStep (step, stepCount));
        // Adding 2 makes position 0 test 2 and open, position 1 test 3, and position 2 test 4 and
        // stay closed.
        case GateSource::prime:         return isPrime (static_cast<long long> (getTraversedStep (step, stepCount)) + 2);
        case GateSource::sierpinski:    return sierpinskiOpen (getTraversedStep (step, stepCount), stepCount);
        // Only the threshold's size counts here, so -0.3 acts like 0.3.
        case GateSource::magnitude:     return std::abs (shapedValue) >= std::abs (threshold);
        case GateSource::fixed:
        // An unknown mode opens every step.
        default:                        return true;
    }
}

float MathEngine::evaluateVelocity (int step, int stepCount, double shapedValue) const noexcept
{
    double v = 1.0;

    switch (static_cast<VelocitySource> (runtime.velocityMode))
    {
        case VelocitySource::magnitude:
            v = std::abs (shapedValue);
            break;

        case VelocitySource::height:
            v = 0.5 * shapedValue + 0.5;
            break;

        case VelocitySource::golden:
            // Position 0 gives frac (phi) = 0.618.
            v = frac (static_cast<double> (getTraversedStep (step, stepCount) + 1) * phi);
            break;

        case VelocitySource::logistic:
            v = logisticLevel (getTraversedStep (step, stepCount), runtime.chaosSeedX, runtime.chaosEnergy);
            break;

        case VelocitySource::fixed:
        default:
            break;
    }

    if (v < 0.0)
        v = 0.0;
    else if (v > 1.0)
        v = 1.0;

    const auto depth = static_cast<double> (runtime.velocityDepth);
    // Depth blends toward full level: depth 0 always gives 1, and depth 1 gives v unchanged. For
    // example, v = 0.25 at depth 0.5 gives 0.625. The floor of 0.08 keeps every gated step
    // audible.
    const double level = v * depth + (1.0 - depth);

    // Written so that a NaN level ends at the quiet end rather than passing through.
    return static_cast<float> (level >= 0.08 ? std::min (level, 1.0) : 0.08);
}

int MathEngine::mapValueToScaleNote (double shapedValue, int root) const noexcept
{
    const auto& row = ScaleTables::scales[static_cast<size_t> (std::clamp (runtime.scale, 0, static_cast<int> (ScaleTables::scales.size()) - 1))];
    // At least one degree per octave, so an empty row cannot divide by zero.
    const int degreesPerOctave = std::max (row.count, 1);

    const double y = std::isnan (shapedValue) ? 0.0 : clampUnit (shapedValue);
    const int range = std::max (runtime.mathRange, 1);

    // The range counts scale degrees either side of the root. A range of 7 and y = 0.5 give 3.5,
    // which rounds half-even to 4. A NaN value plays the root's degree 0.
    const int degree = roundHalfEvenToInt (static_cast<double> (range) * y);

    // On a tuning's degrees the range counts the tuning's steps, and a step
    // past the period's last degree lies in the next period; the note is the
    // key the mapping gives that degree.
    if (runtime.tuningDegrees && tuning != nullptr && tuning->isMicrotuned())
    {
        const int key = tuning->keyForDegreeStep (root, degree);
        // A key below 0 from the tuning falls back to the root, clamped into MIDI range.
        return key >= 0 ? key : std::clamp (root, 0, 127);
    }

    // Floor division for negative degrees. With 7 degrees per octave, degree -1 gives octave -1
    // and index 6, the top degree of the octave below.
    const int octave = (degree >= 0) ? degree / degreesPerOctave
                                     : -((-degree + degreesPerOctave - 1) / degreesPerOctave);
    const int index = degree - octave * degreesPerOctave;

    // Computed in long long, so a far octave cannot overflow before it is clamped to 0 ... 127.
    const long long note = static_cast<long long> (root) + row.degrees[static_cast<size_t> (index)] + 12LL * octave;
    return static_cast<int> (std::clamp (note, 0LL, 127LL));
}

int MathEngine::getCycleLength() const noexcept
{
    const int n = MathHelpers::effectiveStepCount (runtime.steps);
    // A ping-pong cycle is 2n - 2 counters (6 for n = 4) and at least 1. Every other walk repeats
    // after n.
    return runtime.traversal == static_cast<int> (Traversal::pingPong) ? std::max (2 * n - 2, 1) : n;
}

PatternStep MathEngine::evaluatePatternStep (int stepCounter, int root) const noexcept
{
    const int steps = runtime.steps;
    // One coordinate supplies both the played value and the scope axes, so the scope shows exactly
    // what sounds.
    const auto coordinate = evaluateScopeCoordinate (stepCounter, steps);

    PatternStep step;
    step.visitedStep = getTraversedStep (stepCounter, steps);
    step.rawValue = coordinate.value;
    step.shapedValue = applyPitchMapping (coordinate.value, stepCounter, steps);
    step.gate = evaluateGate (stepCounter, steps, step.shapedValue);
    // A closed step gets note -1, but its velocity is still computed.
    step.note = step.gate ? mapValueToScaleNote (step.shapedValue, root) : -1;
    step.velocity = evaluateVelocity (stepCounter, steps, step.shapedValue);
    step.x = scopeAxis (coordinate.x);
    step.y = scopeAxis (coordinate.y);
    return step;
}

CurvePoint MathEngine::evaluateCurvePoint (int pointIndex) const noexcept
{
    const int steps = runtime.steps;
    // Point 0 lands on counter 0 and point 127 on counter span. With a cycle of 16 the span is 15,
    // and point 64 gives 64 / 127 * 15 = 7.56, which rounds to counter 8. Shorter cycles let many
    // points share one counter.
    const int span = std::max (getCycleLength(), 2) - 1;
    constexpr auto lastCurvePoint = static_cast<double> (CurvePoint::pointsPerCycle - 1);

    CurvePoint point;
    point.stepCounter = MathHelpers::roundHalfEvenToInt (static_cast<double> (pointIndex) / lastCurvePoint * static_cast<double> (span));
    // The curve runs the value through the same shaping, gate and velocity as played steps, so the
    // drawing follows the settings.
    point.shapedValue = applyPitchMapping (evaluateCurrentFormula (point.stepCounter, steps), point.stepCounter, steps);
    point.gate = evaluateGate (point.stepCounter, steps, point.shapedValue);
    point.velocity = evaluateVelocity (point.stepCounter, steps, point.shapedValue);
    return point;
}
