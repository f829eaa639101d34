#include <benchmark/benchmark.h>

#include "core/PluginProcessor.h"
#include "core/RuntimeParameterReader.h"

// The per-block copy of the 76 sound parameters from the host's parameter
// tree into the engine's record.
static void updateRuntimeParameters (benchmark::State& state)
{
    QuillmereAudioProcessor processor;
    const RuntimeParameterReader reader (processor.getValueTreeState());
    RuntimeParameters record;

    for (auto _ : state)
    {
        reader.read (record);
        benchmark::DoNotOptimize (record);
    }
}

BENCHMARK (updateRuntimeParameters);
