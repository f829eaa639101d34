#include <benchmark/benchmark.h>

#include "core/PluginProcessor.h"
#include "math/FormulaNames.h"

// One sequencer step (value, shaping, gate, note, velocity) for every formula
// of a family: what the audio thread pays at a step boundary, and what the
// display pays per entry of the pattern.
namespace
{
void evaluateFamily (benchmark::State& state)
{
    const int family = static_cast<int> (state.range (0));
    const int formulas = family == 0 ? static_cast<int> (FormulaNames::waves.size()) : 20;

    QuillmereAudioProcessor processor;
    processor.runtime.mathFamily = family;
    processor.runtime.steps = 64;

    int counter = 0;
    for (auto _ : state)
    {
        for (int formula = 0; formula < formulas; ++formula)
        {
            processor.runtime.waveFormula = processor.runtime.geometryFormula = processor.runtime.sequenceFormula
                = processor.runtime.chaosFormula = processor.runtime.bitwiseFormula = formula;
            benchmark::DoNotOptimize (processor.evaluatePatternStep (counter, 60));
        }
        counter = (counter + 1) % 64;
    }

    state.SetItemsProcessed (state.iterations() * formulas);
    state.SetLabel (FormulaNames::families[static_cast<size_t> (family)]);
}

void evaluateWholeCycle (benchmark::State& state)
{
    QuillmereAudioProcessor processor;
    processor.runtime.mathFamily = 3;  // Chaos iterates the most
    processor.runtime.chaosIterations = 64;
    processor.runtime.steps = 64;

    for (auto _ : state)
        for (int counter = 0; counter < processor.getCycleLength(); ++counter)
            benchmark::DoNotOptimize (processor.evaluatePatternStep (counter, 60));

    state.SetItemsProcessed (state.iterations() * processor.getCycleLength());
}
} // namespace

BENCHMARK (evaluateFamily)->DenseRange (0, 4);
BENCHMARK (evaluateWholeCycle);
