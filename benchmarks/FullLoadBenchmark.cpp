#include <benchmark/benchmark.h>

#include "BenchmarkSupport.h"

#include "engine/SynthEngine.h"

#include <algorithm>
#include <array>
#include <cmath>

// The whole instrument at full polyphony, measured against a yardstick taken
// in the same process: 24 held keys with oscillator 2 on, the 24 dB filter
// following its envelope, delay and reverb on, the math engine off, rendered
// for 20 s at 48 kHz in blocks of 512 as `quillmere-cli render` does. The
// yardstick is two scalar double sines per voice per sample over the same
// samples, the least a voice engine that called the C library's sine could
// cost. Their ratio does not care how busy or fast the machine is.
namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numKeys = 24;
constexpr int seconds = 20;
constexpr int numSamples = static_cast<int> (sampleRate) * seconds;

using BenchmarkSupport::threadSeconds;

double renderFullLoad()
{
    SynthEngine engine (SynthEngine::Output::sound);
    auto& parameters = engine.parameters();
    parameters.mathEnabled = false;
    parameters.osc2Enabled = true;
    parameters.filterEnabled = true;
    parameters.filterSlope = true;  // 24 dB
    parameters.delayEnabled = true;
    parameters.reverbEnabled = true;
    engine.prepare (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int key = 0; key < numKeys; ++key)
        midi.addEvent (juce::MidiMessage::noteOn (1, 36 + key * 2, static_cast<juce::uint8> (100)), 0);

    const double start = threadSeconds();
    for (int done = 0; done < numSamples; done += blockSize)
    {
        engine.process (buffer, midi, {});
        midi.clear();
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }
    return threadSeconds() - start;
}

double scalarSineCeiling()
{
    std::array<double, 2 * numKeys> phases {}, increments {};
    for (size_t i = 0; i < phases.size(); ++i)
        increments[i] = juce::MathConstants<double>::twoPi * 440.0 * std::pow (2.0, (static_cast<double> (i) - 24.0) / 24.0) / sampleRate;

    const double start = threadSeconds();
    double sum = 0.0;
    for (int n = 0; n < numSamples; ++n)
    {
        for (size_t i = 0; i < phases.size(); ++i)
        {
            sum += std::sin (phases[i]);
            phases[i] += increments[i];
            if (phases[i] >= juce::MathConstants<double>::twoPi)
                phases[i] -= juce::MathConstants<double>::twoPi;
        }
        benchmark::DoNotOptimize (sum);
    }
    return threadSeconds() - start;
}
} // namespace

static void fullLoad (benchmark::State& state)
{
    double bestRender = 1.0e9, bestSines = 1.0e9;

    for (auto _ : state)
    {
        bestRender = std::min (bestRender, renderFullLoad());
        bestSines = std::min (bestSines, scalarSineCeiling());
    }

    state.counters["render_s"] = bestRender;
    state.counters["sine_ceiling_s"] = bestSines;
    state.counters["ratio_to_sine_ceiling"] = bestRender / bestSines;
    state.counters["realtime_factor"] = seconds / bestRender;
    state.SetLabel (VoiceLanes::targetName());
}

BENCHMARK (fullLoad)->Iterations (3)->Unit (benchmark::kSecond);
