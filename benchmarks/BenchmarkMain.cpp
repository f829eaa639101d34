#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

// Processors own value trees and timers, which expect JUCE's message machinery.
int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
