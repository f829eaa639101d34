#include <benchmark/benchmark.h>

#include "BenchmarkSupport.h"

#include "engine/SynthEngine.h"

#include <algorithm>

// The block that takes an engine reset (a preset arrow, a host's program
// change or state restore) at the rate where it costs most, 192 kHz, with the
// delay on and its four-second line full. Reported as a share of a 256-sample
// block's duration; the block after each reset plays untimed, so every reset
// finds a line that has been written since the last.
namespace
{
constexpr double sampleRate = 192000.0;
constexpr int blockSize = 256;

using BenchmarkSupport::threadSeconds;
} // namespace

static void resetBlockAt192kHz (benchmark::State& state)
{
    SynthEngine engine (SynthEngine::Output::sound);
    const Transport host { 120.0, true, std::nullopt };
    engine.parameters().delayEnabled = true;
    engine.parameters().reverbEnabled = true;
    engine.prepare (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0);
    for (int block = 0; block < static_cast<int> (4.5 * sampleRate) / blockSize; ++block)
    {
        buffer.clear();
        engine.process (buffer, midi, host);
        midi.clear();
    }

    double totalSeconds = 0.0, worstSeconds = 0.0;
    std::int64_t resets = 0;

    for (auto _ : state)
    {
        engine.requestReset();
        buffer.clear();

        const auto start = threadSeconds();
        engine.process (buffer, midi, host);
        const auto elapsed = threadSeconds() - start;

        buffer.clear();
        engine.process (buffer, midi, host);

        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        totalSeconds += elapsed;
        worstSeconds = std::max (worstSeconds, elapsed);
        ++resets;
    }

    const double blockDuration = blockSize / sampleRate;
    state.counters["mean_share"] = totalSeconds / static_cast<double> (resets) / blockDuration;
    state.counters["worst_share"] = worstSeconds / blockDuration;
    state.counters["mean_us"] = totalSeconds / static_cast<double> (resets) * 1.0e6;
}

BENCHMARK (resetBlockAt192kHz)->Iterations (2000);
