#include <benchmark/benchmark.h>

#include "core/PluginProcessor.h"

// The per-block copy of the 76 sound parameters.
static void updateRuntimeParameters (benchmark::State& state)
{
    QuillmereAudioProcessor processor;

    for (auto _ : state)
    {
        processor.updateRuntimeParameters();
        benchmark::DoNotOptimize (processor.runtime);
    }
}

BENCHMARK (updateRuntimeParameters);
