/*
 * Times MathEngine::evaluatePatternStep with Google Benchmark. evaluateFamily runs every formula
 * of one family per iteration, with a step counter that wraps at 64. evaluateWholeCycle evaluates
 * each step of one full cycle for Chaos at 64 iterations. Both build the engine once from a local
 * RuntimeParameters record and only then enter the timed loop.
 */
#include <benchmark/benchmark.h>

#include "math/FormulaNames.h"
#include "pattern/MathEngine.h"
#include "math/MathFamily.h"

#include <array>

// One sequencer step (value, shaping, gate, note, velocity) for every formula
// of a family: what the audio thread pays at a step boundary, and what the
// display pays per entry of the pattern.
namespace
{
// Entry i must be family i's formula count, in the order of FormulaNames::families, because both
// arrays are indexed by the DenseRange argument 0..4.
constexpr std::array<int, 5> formulaCounts { static_cast<int> (FormulaNames::waves.size()),
                                             static_cast<int> (FormulaNames::geometry.size()),
                                             static_cast<int> (FormulaNames::sequences.size()),
                                             static_cast<int> (FormulaNames::chaos.size()),
                                             static_cast<int> (FormulaNames::bitwise.size()) };

void evaluateFamily (benchmark::State& state)
{
    // The benchmark argument, 0 to 4 from DenseRange, is the family index.
    const int family = static_cast<int> (state.range (0));
    const int formulas = formulaCounts[static_cast<size_t> (family)];

    RuntimeParameters parameters;
    parameters.mathFamily = family;
    parameters.steps = 64;
    const MathEngine engine { parameters };

    int counter = 0;
    for (auto _ : state)
    {
        for (int formula = 0; formula < formulas; ++formula)
        {
            // All five formula fields get the same index, so whichever family mathFamily selects
            // reads `formula` from its own field.
            parameters.waveFormula = parameters.geometryFormula = parameters.sequenceFormula
                = parameters.chaosFormula = parameters.bitwiseFormula = formula;
            benchmark::DoNotOptimize (engine.evaluatePatternStep (counter, 60));
        }
        // Wraps at 64 to match parameters.steps, so the timings cover every step of the pattern.
        counter = (counter + 1) % 64;
    }

    // One item is one formula's step, so the reported rate is per formula, not per family sweep.
    state.SetItemsProcessed (state.iterations() * formulas);
    state.SetLabel (FormulaNames::families[static_cast<size_t> (family)]);
}

void evaluateWholeCycle (benchmark::State& state)
{
    RuntimeParameters parameters;
    parameters.mathFamily = choiceIndex (MathFamily::chaos);  // Chaos iterates the most
    parameters.chaosIterations = 64;
    parameters.steps = 64;
    const MathEngine engine { parameters };

    for (auto _ : state)
        for (int counter = 0; counter < engine.getCycleLength(); ++counter)
            benchmark::DoNotOptimize (engine.evaluatePatternStep (counter, 60));

    state.SetItemsProcessed (state.iterations() * engine.getCycleLength());
}
} // namespace

BENCHMARK (evaluateFamily)->DenseRange (0, 4);
BENCHMARK (evaluateWholeCycle);
