#include "core/PluginProcessor.h"
#include "math/MathHelpers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

// The Sequences family: twenty integer sequences. A step picks the sequence
// index z = stride * k + seed; the term there is reduced modulo M (or folded to
// a sign, or to a value of its own) and scaled to -1 ... 1. Recurrences restart
// from their first terms on every call and reduce each new term at once, so the
// residue is exact however large the true term grows.
namespace
{
using namespace MathHelpers;
using Term = std::uint64_t;

struct SequenceControls
{
    int modulus = 12;      // M, at least 2
    int seed = 7;          // B, at least 1
    int stride = 5;        // S, at least 1
    double variant = 0.35; // V
    int step = 0;          // k, the visited step folded into 0 ... n - 1
    int stepCount = 2;     // n
    int index = 0;         // z = S k + B
};

// A residue 0 ... M - 1 spread over -1 ... 1.
double normalised (Term residue, int modulus) noexcept
{
    return 2.0 * static_cast<double> (residue) / static_cast<double> (modulus - 1) - 1.0;
}

double sign (bool positive) noexcept { return positive ? 1.0 : -1.0; }

// Term z of a two-term linear recurrence t(i) = p t(i-1) + q t(i-2), modulo m.
Term secondOrderRecurrence (int z, Term first, Term second, Term p, Term q, Term m) noexcept
{
    Term previous = first % m;

    if (z <= 0)
        return previous;

    Term current = second % m;

    for (int i = 2; i <= z; ++i)
    {
        const Term next = (p * current + q * previous) % m;
        previous = current;
        current = next;
    }

    return current;
}

// Tribonacci from 0, 0, 1, modulo m.
Term tribonacci (int z, Term m) noexcept
{
    if (z <= 1)
        return 0;

    Term a = 0, b = 0, c = 1 % m;

    for (int i = 3; i <= z; ++i)
    {
        const Term next = (a + b + c) % m;
        a = b;
        b = c;
        c = next;
    }

    return c;
}

// Trial division by odd divisors.
bool isPrime (std::int64_t value) noexcept
{
    if (value < 2)
        return false;

    if (value == 2)
        return true;

    if (value % 2 == 0)
        return false;

    if (value == 3 || value == 5 || value == 7)
        return true;

    for (std::int64_t divisor = 3; divisor * divisor <= value; divisor += 2)
        if (value % divisor == 0)
            return false;

    return true;
}

// The Fibonacci word's letter at j, read from the golden ratio: the gap
// between successive multiples of phi is 1 or 2.
bool fibonacciWordIsShortGap (int z) noexcept
{
    const double j = static_cast<double> (std::max (z, 0));
    return std::floor ((j + 2.0) * phi) - std::floor ((j + 1.0) * phi) == 1.0;
}

double goldenRatio (const SequenceControls& c) noexcept
{
    return 2.0 * frac ((static_cast<double> (c.index) + c.variant) * phi) - 1.0;
}

double thueMorse (int z) noexcept
{
    return sign ((std::popcount (static_cast<std::uint32_t> (z)) & 1) != 0);
}

// A walk along the pattern that steps up on every prime index and down on the
// others; divided by sqrt (n) so its spread hardly depends on the pattern length.
double primeWalk (const SequenceControls& c) noexcept
{
    int walk = 0;

    for (int i = 0; i <= c.step; ++i)
        walk += isPrime (static_cast<std::int64_t> (c.stride) * i + c.seed) ? 1 : -1;

    const double scaled = static_cast<double> (walk) / std::sqrt (static_cast<double> (c.stepCount));

    if (! isFinite (scaled))
        return 0.0;

    return std::tanh (scaled);
}

Term greatestCommonDivisor (Term a, Term b) noexcept
{
    while (b != 0)
    {
        const Term remainder = a % b;
        a = b;
        b = remainder;
    }

    return a;
}

double gcdValue (const SequenceControls& c) noexcept
{
    const auto magnitude = static_cast<Term> (std::llabs (static_cast<long long> (c.index)));
    return normalised (greatestCommonDivisor (magnitude, static_cast<Term> (c.modulus)) - 1, c.modulus);
}

// Odd values are only tripled while that cannot overflow; above that they are
// folded by a prime first.
constexpr Term collatzTripleLimit = 0x5555555555555555ull;
constexpr Term collatzFold = 104729;

double collatz (const SequenceControls& c) noexcept
{
    auto x = static_cast<Term> (static_cast<std::int64_t> (c.seed) + static_cast<std::int64_t> (roundHalfEven (31.0 * c.variant)));
    const int iterations = c.stride * c.step + 1;

    for (int i = 0; i < iterations; ++i)
    {
        if ((x & 1u) != 0)
        {
            if (x >= collatzTripleLimit)
                x %= collatzFold;

            x = 3 * x + 1;
        }
        else
        {
            x /= 2;
        }
    }

    if (x == 0)
        x = 1;

    return 2.0 * frac (std::log2 (static_cast<double> (x)) * (0.11 + 0.57 * c.variant)) - 1.0;
}

double modulo (const SequenceControls& c) noexcept
{
    return normalised (static_cast<Term> (positiveModulo (c.index, c.modulus)), c.modulus);
}

// Recaman's sequence started at the seed with jumps of S i. At most 64 terms
// are kept; later steps repeat the last one.
double recaman (const SequenceControls& c) noexcept
{
    constexpr int maximumTerms = 64;
    std::array<std::int64_t, maximumTerms> terms {};
    terms[0] = c.seed;

    const int last = std::min (c.step, maximumTerms - 1);

    for (int i = 1; i <= last; ++i)
    {
        const std::int64_t jump = static_cast<std::int64_t> (c.stride) * i;
        const std::int64_t candidate = terms[static_cast<size_t> (i - 1)] - jump;
        const bool used = std::find (terms.begin(), terms.begin() + i, candidate) != terms.begin() + i;

        terms[static_cast<size_t> (i)] = (candidate >= 1 && ! used) ? candidate : terms[static_cast<size_t> (i - 1)] + jump;
    }

    const auto magnitude = static_cast<Term> (std::llabs (terms[static_cast<size_t> (last)]));
    return normalised (magnitude % static_cast<Term> (c.modulus), c.modulus);
}

// The bits of z mirrored behind the binary point.
double vanDerCorput (int z) noexcept
{
    auto bits = static_cast<std::uint32_t> (z);
    double h = 0.0;
    double weight = 0.5;

    while (bits != 0)
    {
        if ((bits & 1u) != 0)
            h += weight;

        bits >>= 1;
        weight *= 0.5;
    }

    return 2.0 * h - 1.0;
}

double ruler (const SequenceControls& c) noexcept
{
    const auto value = static_cast<std::uint32_t> (std::max (c.index, 1));
    const int zeros = std::min (std::countr_zero (value), 30);
    return normalised (static_cast<Term> (zeros % c.modulus), c.modulus);
}

// Lucas' theorem: C(row, column) is odd exactly when column's bits are a
// subset of row's.
double pascalParity (const SequenceControls& c) noexcept
{
    const int row = c.index;

    if (row < 0)
        return 1.0;

    const int column = positiveModulo (c.stride * c.step, row + 1);
    return sign ((column & ~row) == 0);
}

double beatty (const SequenceControls& c) noexcept
{
    const double product = std::floor ((c.variant + phi) * static_cast<double> (c.index));
    const auto q = static_cast<Term> (static_cast<std::int64_t> (product));
    return normalised (q % static_cast<Term> (c.modulus), c.modulus);
}

double quadraticResidue (const SequenceControls& c) noexcept
{
    const auto z = static_cast<std::int64_t> (c.index);
    const auto square = static_cast<Term> (z * z);
    return normalised (square % static_cast<Term> (c.modulus), c.modulus);
}

// Stern's diatomic sequence by one pass over the bits of z, lowest first.
Term sternDiatomic (int z) noexcept
{
    auto bits = static_cast<std::uint32_t> (z);
    Term a = 0, b = 1;

    while (bits != 0)
    {
        if ((bits & 1u) != 0)
            a += b;
        else
            b += a;

        bits >>= 1;
    }

    return a;
}

// The regular paperfolding sequence: the odd part of z decides the fold.
double paperfolding (int z) noexcept
{
    auto oddPart = static_cast<std::uint32_t> (std::max (z, 1));
    oddPart >>= std::countr_zero (oddPart);
    return sign (oddPart % 4 == 1);
}
} // namespace

double QuillmereAudioProcessor::evaluateSequenceFormula (int formulaIndex, int visitedStep, int stepCount) const noexcept
{
    SequenceControls c;
    c.modulus = std::max (runtime.sequenceModulus, 2);
    c.seed = std::max (runtime.sequenceSeed, 1);
    c.stride = std::max (runtime.sequenceStride, 1);
    c.variant = static_cast<double> (runtime.sequenceVariant);
    c.stepCount = effectiveStepCount (stepCount);
    c.step = positiveModulo (visitedStep, c.stepCount);
    c.index = c.stride * c.step + c.seed;

    const auto m = static_cast<Term> (c.modulus);
    const int z = c.index;

    switch (formulaIndex)
    {
        case 0:  return normalised (secondOrderRecurrence (z, 0, 1, 1, 1, m), c.modulus);   // Fibonacci
        case 1:  return normalised (secondOrderRecurrence (z, 2, 1, 1, 1, m), c.modulus);   // Lucas
        case 2:  return normalised (tribonacci (z, m), c.modulus);
        case 3:  return goldenRatio (c);
        case 4:  return sign (fibonacciWordIsShortGap (z));
        case 5:  return thueMorse (z);
        case 6:  return primeWalk (c);
        case 7:  return gcdValue (c);
        case 8:  return collatz (c);
        case 9:  return modulo (c);
        case 10: return recaman (c);
        case 11: return vanDerCorput (z);
        case 12: return ruler (c);
        case 13: return pascalParity (c);
        case 14: return beatty (c);
        case 15: return quadraticResidue (c);
        case 16: return normalised (secondOrderRecurrence (z, 0, 1, 2, 1, m), c.modulus);   // Pell
        case 17: return normalised (secondOrderRecurrence (z, 0, 1, 1, 2, m), c.modulus);   // Jacobsthal
        case 18: return normalised (sternDiatomic (z) % m, c.modulus);
        case 19: return paperfolding (z);
        default: return 0.0;
    }
}
