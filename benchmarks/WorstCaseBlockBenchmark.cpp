#include <benchmark/benchmark.h>

#include "BenchmarkSupport.h"

#include "engine/SynthEngine.h"
#include "math/MathFamily.h"
#include "parameters/ParameterAccess.h"

#include <algorithm>
#include <vector>

// The heaviest load the parameters allow: 24 voices through the 24 dB filter
// with its cutoff swept, delay and reverb on, Chaos "Rossler Z" at 64 steps and
// 64 iterations stepping at 1/32 at 400 bpm, in blocks of 32 samples so that
// the display recomputation runs as often as it can. Reported per block, with
// the median, 99th and 99.9th percentile and worst block as shares of the
// block's duration and the real-time factor as counters. The argument is how
// often the engine is reset (a preset arrow, a host's program change or state
// restore): 0 never, 100 in every hundredth block, the keys pressed again in
// the block after so that the load stays the heaviest.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 32;

using BenchmarkSupport::choiceOf;
using BenchmarkSupport::threadSeconds;
} // namespace

static void worstCaseBlock (benchmark::State& state)
{
    SynthEngine engine (SynthEngine::Output::sound);
    const Transport fastHost { 400.0, true, std::nullopt };

    auto& parameters = engine.parameters();
    parameters.mathFamily = choiceOf (ParameterChoices::families, "Chaos");
    parameters.chaosFormula = choiceOf (ParameterChoices::chaosFormulas, "Rossler Z");
    parameters.steps = 64;
    parameters.chaosIterations = 64;
    parameters.rate = choiceOf (ParameterChoices::noteDivisions, "1/32");
    parameters.filterEnabled = true;
    parameters.filterSlope = true;  // 24 dB
    parameters.filterResonance = 0.9f;
    parameters.delayEnabled = true;
    parameters.reverbEnabled = true;
    engine.prepare (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer keys, midi;
    for (int key = 0; key < 24; ++key)
        keys.addEvent (juce::MidiMessage::noteOn (1, 36 + key * 2, static_cast<juce::uint8> (110)), 0);
    engine.process (buffer, keys, fastHost);

    // Four seconds of echoes, so the delay line is full when the first reset comes.
    for (int warmUp = 0; warmUp < static_cast<int> (4.5 * sampleRate) / blockSize; ++warmUp)
    {
        buffer.clear();
        engine.process (buffer, midi, fastHost);
    }
    const auto resetEvery = state.range (0);

    // The cutoff moves as host automation moves it: along the knob's range.
    const auto cutoffRange = makeNormalisableRange (specOf (ParameterIndex::filterCutoff));
    const double blockDuration = blockSize / sampleRate;
    double worstSeconds = 0.0, worstAfterFirstSecond = 0.0, totalSeconds = 0.0;
    std::int64_t blocksOverTenPercent = 0;
    std::int64_t block = 0;
    std::vector<double> blockSeconds;
    blockSeconds.reserve (static_cast<size_t> (state.max_iterations));

    for (auto _ : state)
    {
        // A full sweep of the cutoff every 1500 blocks (one second).
        parameters.filterCutoff = cutoffRange.convertFrom0to1 (static_cast<float> (block % 1500) / 1500.0f);
        buffer.clear();

        // Outside the timed span, as a host's thread would ask for it.
        const bool resetNow = resetEvery > 0 && block % resetEvery == 0;
        const bool keysAgain = resetEvery > 0 && block % resetEvery == 1;
        if (resetNow)
            engine.requestReset();
        if (keysAgain)
            midi = keys;

        const auto start = threadSeconds();
        engine.process (buffer, midi, fastHost);
        const auto elapsed = threadSeconds() - start;

        midi.clear();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        worstSeconds = std::max (worstSeconds, elapsed);
        if (block >= 1500)
            worstAfterFirstSecond = std::max (worstAfterFirstSecond, elapsed);
        if (elapsed > 0.1 * blockDuration)
            ++blocksOverTenPercent;
        totalSeconds += elapsed;
        blockSeconds.push_back (elapsed);
        ++block;
    }

    const auto shareAt = [&] (double quantile)
    {
        auto nth = blockSeconds.begin() + static_cast<std::ptrdiff_t> (quantile * static_cast<double> (blockSeconds.size() - 1));
        std::nth_element (blockSeconds.begin(), nth, blockSeconds.end());
        return *nth / blockDuration;
    };

    state.counters["median_share"] = shareAt (0.5);
    state.counters["p99_share"] = shareAt (0.99);
    state.counters["p999_share"] = shareAt (0.999);

    state.counters["blocks_over_10pct"] = static_cast<double> (blocksOverTenPercent);
    state.counters["worst_block_share"] = worstSeconds / blockDuration;
    state.counters["worst_share_after_1s"] = worstAfterFirstSecond / blockDuration;
    state.counters["realtime_factor"] = blockDuration * static_cast<double> (block) / totalSeconds;
}

BENCHMARK (worstCaseBlock)->Arg (0)->Arg (100)->Iterations (300000);
