#include "math/SequencesFamily.h"

#include "math/MathHelpers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
using namespace MathHelpers;
using Term = std::uint64_t;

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

// A two-term recurrence at the step's index, reduced modulo M and scaled.
double recurrenceValue (const SequencesFamily::SequenceControls& c, Term first, Term second, Term p, Term q) noexcept
{
    return normalised (secondOrderRecurrence (c.index, first, second, p, q, static_cast<Term> (c.modulus)), c.modulus);
}

// Tribonacci from 0, 0, 1, modulo m.
Term tribonacciResidue (int z, Term m) noexcept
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

// Odd values are only tripled while that cannot overflow; above that they are
// folded by a prime first.
constexpr Term collatzTripleLimit = 0x5555555555555555ull;
constexpr Term collatzFold = 104729;

// Stern's diatomic sequence by one pass over the bits of z, lowest first.
Term sternDiatomicTerm (int z) noexcept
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
} // namespace

namespace SequencesFamily
{
double fibonacci (const SequenceControls& c) noexcept
{
    return recurrenceValue (c, 0, 1, 1, 1);
}

double lucas (const SequenceControls& c) noexcept
{
    return recurrenceValue (c, 2, 1, 1, 1);
}

double tribonacci (const SequenceControls& c) noexcept
{
    return normalised (tribonacciResidue (c.index, static_cast<Term> (c.modulus)), c.modulus);
}

double goldenRatio (const SequenceControls& c) noexcept
{
    return 2.0 * frac ((static_cast<double> (c.index) + c.variant) * phi) - 1.0;
}

double fibonacciWord (const SequenceControls& c) noexcept
{
    return sign (fibonacciWordIsShortGap (c.index));
}

double thueMorse (const SequenceControls& c) noexcept
{
    return sign ((std::popcount (static_cast<std::uint32_t> (c.index)) & 1) != 0);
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

double gcd (const SequenceControls& c) noexcept
{
    const auto magnitude = static_cast<Term> (std::llabs (static_cast<long long> (c.index)));
    return normalised (greatestCommonDivisor (magnitude, static_cast<Term> (c.modulus)) - 1, c.modulus);
}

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
double vanDerCorput (const SequenceControls& c) noexcept
{
    auto bits = static_cast<std::uint32_t> (c.index);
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

double quadraticResidues (const SequenceControls& c) noexcept
{
    const auto z = static_cast<std::int64_t> (c.index);
    const auto square = static_cast<Term> (z * z);
    return normalised (square % static_cast<Term> (c.modulus), c.modulus);
}

double pell (const SequenceControls& c) noexcept
{
    return recurrenceValue (c, 0, 1, 2, 1);
}

double jacobsthal (const SequenceControls& c) noexcept
{
    return recurrenceValue (c, 0, 1, 1, 2);
}

double sternDiatomic (const SequenceControls& c) noexcept
{
    return normalised (sternDiatomicTerm (c.index) % static_cast<Term> (c.modulus), c.modulus);
}

// The regular paperfolding sequence: the odd part of z decides the fold.
double paperfolding (const SequenceControls& c) noexcept
{
    auto oddPart = static_cast<std::uint32_t> (std::max (c.index, 1));
    oddPart >>= std::countr_zero (oddPart);
    return sign (oddPart % 4 == 1);
}

double evaluate (const Knobs& parameters, int formulaIndex, int visitedStep, int stepCount) noexcept
{
    const auto* row = findRow (formulas, formulaIndex);

    if (row == nullptr)
        return 0.0;

    SequenceControls c;
    c.modulus = std::max (parameters.sequenceModulus, 2);
    c.seed = std::max (parameters.sequenceSeed, 1);
    c.stride = std::max (parameters.sequenceStride, 1);
    c.variant = static_cast<double> (parameters.sequenceVariant);
    c.stepCount = effectiveStepCount (stepCount);
    c.step = positiveModulo (visitedStep, c.stepCount);
    c.index = c.stride * c.step + c.seed;

    return row->evaluate (c);
}
} // namespace SequencesFamily
