#pragma once

#include "HostedPlugin.h"

#include <cstdint>

// Hosts the built plug-in the hard way: random block sizes and sample rates,
// MIDI storms, automation from another thread, state saved and restored while
// audio runs and the editor opening and closing, then checks that nothing
// misbehaved. Every problem found is described in `faults`.
struct StressOptions
{
    PluginFormat format = PluginFormat::vst3;
    double seconds = 20.0;       // of abuse, spread over the sample rates
    std::uint32_t seed = 1;
    bool withEditor = true;      // needs an X display
};

struct StressReport
{
    std::int64_t blocks = 0, samples = 0;
    std::int64_t automationChanges = 0;
    int stateRoundTrips = 0, editorOpenings = 0, sampleRates = 0;
    int allocationsInProcessing = 0;      // with the instrument's processBlock on the stack
    int allocationsAroundProcessing = 0;  // by the framework around it: format wrapper, message queue, hosting
    float peak = 0.0f;
    juce::StringArray faults;
};

StressReport runStress (const StressOptions&);

// Plays one seeded script (block sizes, MIDI, parameter changes and a state
// restore between blocks) on two fresh instances; their outputs must be
// identical to the bit. Returns the problem, or nothing.
juce::String checkDeterminism (PluginFormat, std::uint32_t seed);
