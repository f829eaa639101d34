/*
 * Declares the Sequences family: its formulas, the per-call controls, one evaluator per sequence,
 * and a table pairing each evaluator with its name, formula line and help text. evaluate clamps
 * the four knobs into SequenceControls and folds the visited step into the pattern. It then finds
 * the row by index and calls its evaluator, which reads nothing but those controls.
 */
#pragma once

#include "math/FormulaRow.h"

#include <array>

// The Sequences family: twenty integer sequences. A step picks the sequence
// index z = stride * k + seed; the term there is reduced modulo M (or folded to
// a sign, or to a value of its own) and scaled to -1 ... 1. Recurrences restart
// from their first terms on every call and reduce each new term at once, so the
// residue is exact however large the true term grows.
enum class SequenceFormula
{
    // The table below must list rows in this order; the static_assert after it checks that.
    fibonacci, lucas, tribonacci, goldenRatio, fibonacciWord, thueMorse, primeWalk, gcd,
    collatz, modulo, recaman, vanDerCorput, ruler, pascalParity, beatty, quadraticResidues,
    pell, jacobsthal, sternDiatomic, paperfolding
};

namespace SequencesFamily
{
// evaluate sets all seven fields on each call.
struct SequenceControls
{
    // Kept at least 2 so the divisor M - 1 is never 0; with M = 12, residues 0, 5 and 11 map to
    // -1, about -0.09 and 1.
    int modulus = 12;      // M, at least 2
    int seed = 7;          // B, at least 1
    int stride = 5;        // S, at least 1
    double variant = 0.35; // V
    // Step -1 of 8 folds to 7.
    int step = 0;          // k, the visited step folded into 0 ... n - 1
    // At least 2; Prime Walk divides by its square root.
    int stepCount = 2;     // n
    // The defaults S = 5, B = 7 with k = 3 give 22.
    int index = 0;         // z = S k + B
};

using Evaluator = double (*) (const SequenceControls&) noexcept;

// The sequences, defined in SequencesFamily.cpp; each gives a value in -1 ... 1.
double fibonacci (const SequenceControls&) noexcept;
// Starts from 2 and 1: index 5 runs 2, 1, 3, 4, 7, 11, which is residue 11 for M = 12, the top
// value 1.
double lucas (const SequenceControls&) noexcept;
// Index 4 runs 0, 0, 1, 1, 2, so with M = 12 the result is about -0.64; indices below 2 give 0.
double tribonacci (const SequenceControls&) noexcept;
// Index 1, variant 0: frac(1.618) = 0.618 gives 0.236.
double goldenRatio (const SequenceControls&) noexcept;
// The floors of (z + 2) phi and (z + 1) phi at z = 1 are 4 and 3, a gap of 1, so +1.
double fibonacciWord (const SequenceControls&) noexcept;
// 7 (binary 111) gives +1, and 3 gives -1.
double thueMorse (const SequenceControls&) noexcept;
// Replays the walk from 0 on each call, so its cost grows with the step. Seed 7, stride 5, step 2
// tests 7, 12 and 17, for a walk of 1; over 16 steps, tanh(1 / 4) is about 0.245.
double primeWalk (const SequenceControls&) noexcept;
// The divisor runs 1 ... M, so 1 is subtracted: index 22 with M = 12 gives divisor 2, about -0.82.
double gcd (const SequenceControls&) noexcept;
// An odd value at or above the tripling limit is folded first, and a final 0 becomes 1 so that
// log2 stays finite. Seed 7, variant 0, step 0: 7 becomes 22, and log2 22 * 0.11 is about 0.49,
// giving about -0.02.
double collatz (const SequenceControls&) noexcept;
// Index 22 with M = 12 gives residue 10, about 0.82.
double modulo (const SequenceControls&) noexcept;
// Uses the folded step, not z. Seed 7, stride 5: term 1 is 7 - 5 = 2. Then 2 - 10 is negative, so
// term 2 is 12, residue 0 for M = 12.
double recaman (const SequenceControls&) noexcept;
// Index 6 (110) mirrors to binary 0.011 = 0.375, giving -0.25.
double vanDerCorput (const SequenceControls&) noexcept;
// 24 has three trailing zeros, about -0.45 for M = 12.
double ruler (const SequenceControls&) noexcept;
// Seed 7, stride 5, step 1 give row 12 (1100) and column 5 (101), which has a bit outside the row,
// so -1. A negative row gives +1.
double pascalParity (const SequenceControls&) noexcept;
// Index 3, variant 0: floor(4.854) = 4, about -0.27 for M = 12.
double beatty (const SequenceControls&) noexcept;
// Squares in 64 bits: 5 gives 25, residue 1 for M = 12.
double quadraticResidues (const SequenceControls&) noexcept;
// Pell and Jacobsthal use multipliers 2, 1 and 1, 2; each call loops from the first terms up to
// the index.
double pell (const SequenceControls&) noexcept;
double jacobsthal (const SequenceControls&) noexcept;
// 5 (101), read lowest bit first, takes a to 1, b to 2, then a to 3, so s(5) = 3.
double sternDiatomic (const SequenceControls&) noexcept;
// 10 has odd part 5, which is 1 mod 4, so +1; 6 has odd part 3, so -1.
double paperfolding (const SequenceControls&) noexcept;

// clang-format off
inline constexpr std::array<FormulaRow<SequenceFormula, Evaluator>, 20> formulas { {
    { SequenceFormula::fibonacci, "Fibonacci", fibonacci,
      "F(0)=0, F(1)=1, F(n)=F(n-1)+F(n-2); y = F(n) mod M",
      "The Fibonacci recurrence starts 0,1 and adds the previous two terms. Modulo reduction turns its "
      "unbounded growth into periodic Pisano cycles.\n\n"
      "MUSICAL USE: Modulus determines the Pisano loop, Seed shifts the starting state and Stride "
      "samples the recurrence at wider intervals." },
    { SequenceFormula::lucas, "Lucas", lucas,
      "L(0)=2, L(1)=1, L(n)=L(n-1)+L(n-2); y = L(n) mod M",
      "The Lucas numbers 2, 1, 3, 4, 7, 11, the Fibonacci rule started from 2 and 1, at index "
      "Stride*step + Seed mod Modulus. Their loop divides the Pisano loop.\n\n"
      "MUSICAL USE: A sibling of the Fibonacci line with other notes. Modulus sets the loop and pitch "
      "grid, Seed and Stride where and how fast it is read." },
    { SequenceFormula::tribonacci, "Tribonacci", tribonacci,
      "T(n)=T(n-1)+T(n-2)+T(n-3); y = T(n) mod M",
      "Each term sums the three before it, from 0, 0, 1, mod Modulus at index Stride*step + Seed. The "
      "residues cycle, usually over longer loops than Fibonacci's.\n\n"
      "MUSICAL USE: Slow to repeat, so it suits long evolving phrases. Modulus sets the grid and loop, "
      "Seed the entry point, Stride the sampling." },
    { SequenceFormula::goldenRatio, "Golden Ratio", goldenRatio,
      "y = 2*frac((n*S + seed + V)*phi) - 1",
      "The fractional part of (index + Variant)*phi scaled to -1..1, index Stride*step + Seed. Each "
      "step adds Stride*phi, so values spread evenly and never repeat.\n\n"
      "MUSICAL USE: Variant slides the whole line smoothly with wrap-around, Seed moves it in jumps and "
      "Stride sets the interval. Modulus plays no role." },
    { SequenceFormula::fibonacciWord, "Fibonacci Word", fibonacciWord,
      "word: 0 -> 01, 1 -> 0; y in {-1,+1}",
      "The Fibonacci word of the substitution 0 -> 01, 1 -> 0 at index Stride*step + Seed: each letter "
      "gives +1 or -1, and +1 never comes twice running.\n\n"
      "MUSICAL USE: An aperiodic two-note rhythm at Stride 1. Seed picks where you enter the word and "
      "Stride skips through it; Modulus and Variant are unused." },
    { SequenceFormula::thueMorse, "Thue-Morse", thueMorse,
      "y = (-1)^(popcount(n))",
      "Thue-Morse parity of the index Stride*step + Seed: +1 for an odd number of binary ones, -1 for "
      "even. At Stride 1 no block repeats three times running.\n\n"
      "MUSICAL USE: A balanced two-note pattern without obvious loops. A power-of-two Stride above Seed "
      "gives the plain sequence again, perhaps inverted." },
    { SequenceFormula::primeWalk, "Prime Walk", primeWalk,
      "y = signed walk driven by isPrime(n + seed)",
      "A walk that steps up for each prime and down for any other number in Seed, Seed + Stride, ... up "
      "to this step, divided by sqrt(steps) and softened by tanh.\n\n"
      "MUSICAL USE: Primes thin out, so the line drifts down with short climbs; if Seed and Stride "
      "share a factor it falls almost every step." },
    { SequenceFormula::gcd, "GCD", gcd,
      "y = gcd(n*S + seed, M)",
      "The greatest common divisor of the index Stride*step + Seed and Modulus, with 1 the lowest note "
      "and Modulus the highest; only divisors of Modulus occur.\n\n"
      "MUSICAL USE: A prime Modulus gives a floor with rare jumps to the top; one with many divisors, "
      "like 12 or 60, gives more levels." },
    { SequenceFormula::collatz, "Collatz", collatz,
      "x0=seed+round(31V); iterate n*S+1 times: x'=x/2 if even, 3x+1 if odd; y=2*frac(log2(x)*(0.11+0.57V))-1",
      "The 3x + 1 map run Stride*step + 1 times from Seed + round(31*Variant): even values halve, odd "
      "ones become 3x + 1; the pitch wraps log2 of the result, scaled.\n\n"
      "MUSICAL USE: Orbits wander, then fall into the 4, 2, 1 loop, where at most three values repeat. "
      "Variant moves the start and the scaling." },
    { SequenceFormula::modulo, "Modulo", modulo,
      "y = (n*S + seed) mod M",
      "The plain residue (Stride*step + Seed) mod Modulus: a staircase that climbs by Stride and wraps, "
      "repeating every Modulus/gcd(Stride, Modulus) steps.\n\n"
      "MUSICAL USE: The most transparent sequence: Stride sets each climb and Modulus the wrap, so "
      "coprime values visit every level. Seed transposes the start." },
    { SequenceFormula::recaman, "Recaman", recaman,
      "a(0)=0; a(n)=a(n-1)-n if positive and unused, else a(n-1)+n",
      "Recaman's sequence from Seed: term i jumps back by Stride*i if that lands on an unused positive "
      "number, else forward as far; the term is taken mod Modulus.\n\n"
      "MUSICAL USE: Leaps back and forth that widen with every step, unpredictable yet structured. "
      "Stride scales the leaps; steps after 63 hold." },
    { SequenceFormula::vanDerCorput, "Van der Corput", vanDerCorput,
      "y = radicalInverseBase2(n*S + seed)",
      "The base-2 van der Corput sequence: the binary digits of Stride*step + Seed mirrored behind the "
      "point. At Stride 1 it fills the range evenly.\n\n"
      "MUSICAL USE: An odd Stride jumps between the upper and lower halves of the range every step; an "
      "even Stride stays in one half. Modulus and Variant are not read." },
    { SequenceFormula::ruler, "Ruler", ruler,
      "y = v2(n*S + seed)",
      "The ruler sequence: how many times 2 divides the index Stride*step + Seed, mod Modulus. Odd "
      "indices give the lowest note; higher powers of two rise.\n\n"
      "MUSICAL USE: With an odd Stride the low note falls on every other step, accented like the marks "
      "on a ruler; a large Modulus leaves room for rare peaks." },
    { SequenceFormula::pascalParity, "Pascal Parity", pascalParity,
      "y = C(row,column) mod 2",
      "Parity of C(Stride*step + Seed, Stride*step): +1 when odd, which by Kummer's theorem is when "
      "Stride*step and Seed share no binary ones, else -1.\n\n"
      "MUSICAL USE: Pascal's triangle mod 2 as a two-note rhythm: a Seed with few binary ones keeps "
      "more steps high, while 127 makes nearly all low." },
    { SequenceFormula::beatty, "Beatty", beatty,
      "y = floor((n*S + seed)*r) mod M",
      "A Beatty sequence, floor(index*(phi + Variant)) mod Modulus with index Stride*step + Seed: an "
      "irrational staircase with slope 1.62 to 2.62.\n\n"
      "MUSICAL USE: Variant sets the slope; near a whole number, as Variant 38% gives about 2, the line "
      "becomes a plain repeating staircase. Modulus sets the wrap." },
    { SequenceFormula::quadraticResidues, "Quadratic Residues", quadraticResidues,
      "y = (n*S + seed)^2 mod M",
      "The square of the index Stride*step + Seed, mod Modulus. Only quadratic residues of Modulus can "
      "appear, and x and Modulus - x give the same note.\n\n"
      "MUSICAL USE: Modulus decides how many notes exist; a prime one offers about half of them. Stride "
      "and Seed choose the walk; Variant does nothing here." },
    { SequenceFormula::pell, "Pell", pell,
      "P(0)=0, P(1)=1, P(n)=2P(n-1)+P(n-2); y = P(n) mod M",
      "The Pell numbers 0, 1, 2, 5, 12, 29, each twice the last plus the one before, mod Modulus at "
      "index Stride*step + Seed. Their ratios approach 1 + sqrt(2).\n\n"
      "MUSICAL USE: Like Fibonacci it cycles for every Modulus, with its own loop lengths and note "
      "order. Seed and Stride choose the index." },
    { SequenceFormula::jacobsthal, "Jacobsthal", jacobsthal,
      "J(0)=0, J(1)=1, J(n)=J(n-1)+2J(n-2); y = J(n) mod M",
      "The Jacobsthal numbers 0, 1, 1, 3, 5, 11, 21, each the last plus twice the one before, or (2^n - "
      "(-1)^n)/3, mod Modulus at index Stride*step + Seed.\n\n"
      "MUSICAL USE: Odd moduli give varied loops, while a power-of-two Modulus soon leaves just two "
      "alternating notes, or one." },
    { SequenceFormula::sternDiatomic, "Stern Diatomic", sternDiatomic,
      "s(0)=0, s(1)=1; s(2n)=s(n), s(2n+1)=s(n)+s(n+1)",
      "Stern's diatomic sequence, s(2n) = s(n), s(2n+1) = s(n) + s(n+1), from the bits of Stride*step + "
      "Seed, mod Modulus. It returns to 1 at each power of two.\n\n"
      "MUSICAL USE: Between powers of two the values swell and shrink in a mirror-symmetric arch; "
      "Modulus folds the large terms back." },
    { SequenceFormula::paperfolding, "Paperfolding", paperfolding,
      "y = regularPaperfolding(n*S + seed)",
      "Regular paperfolding, the creases of a strip folded in half again and again: +1 when the odd "
      "part of index Stride*step + Seed is 1 mod 4, else -1.\n\n"
      "MUSICAL USE: An ordered but non-repeating two-note rhythm at Stride 1. A Stride that is a "
      "multiple of four with an odd Seed freezes it on one note." }
} };
// clang-format on

static_assert (isInEnumeratorOrder (formulas, SequenceFormula::paperfolding));

// Each row's name, in table order.
inline constexpr auto names = textColumn (formulas, &FormulaRow<SequenceFormula, Evaluator>::name);

// The family's knobs as the parameter record holds them (same names and
// types), so that the family needs nothing but these four values.
struct Knobs
{
    // Raised to at least 2 by evaluate.
    int sequenceModulus {};
    // Seed and stride are raised to at least 1.
    int sequenceSeed {};
    int sequenceStride {};
    // Only Golden Ratio, Collatz and Beatty read it.
    float sequenceVariant {};
};

// Formula `formulaIndex` (0 for an index outside the table) at a visited step
// of an n-step pattern, with the knobs as `parameters` holds them.
double evaluate (const Knobs& parameters, int formulaIndex, int visitedStep, int stepCount) noexcept;
} // namespace SequencesFamily
