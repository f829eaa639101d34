#pragma once

#include "HostedPlugin.h"

#include <cstdint>

// Hosts the built plug-in the hard way: random block sizes and sample rates,
// MIDI storms, automation from another thread, state saved and restored while
// audio runs and the editor opening and closing, then checks that nothing
// misbehaved. Every problem found is described in `faults`.
// Every random choice of a run comes from `seed`: each sample rate's stretch
// draws its block sizes, MIDI storms, automation and pauses from streams of
// its own, derived from the seed and the rate alone, so that a stretch plays
// the same input whether it runs after the others or on its own (`onlyRate`).
// How the threads interleave is still up to the scheduler.
struct StressOptions
{
    Product product = Product::instrument;
    PluginFormat format = PluginFormat::vst3;
    double seconds = 20.0;       // of abuse, spread over the sample rates
    std::uint32_t seed = 1;
    double onlyRate = 0.0;       // one of stressSampleRates to run that stretch alone, or 0 for all
    bool withEditor = true;      // needs an X display
};

inline constexpr double stressSampleRates[] { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };

struct StressReport
{
    std::int64_t blocks = 0, samples = 0;
    std::int64_t automationChanges = 0;
    int stateRoundTrips = 0, editorOpenings = 0, sampleRates = 0;
    int allocationsInProcessing = 0;      // with the instrument's processBlock on the stack
    int allocationsAroundProcessing = 0;  // by the framework around it: format wrapper, message queue, hosting
    float peak = 0.0f;
    std::int64_t notesSent = 0;  // note-ons in the plug-in's MIDI output
    juce::StringArray faults;  // each says where it happened: rate, round, audio block
    double firstFaultRate = 0.0;  // the stretch to replay, or 0 when the fault belongs to none
};

StressReport runStress (const StressOptions&);

// Plays one seeded script (block sizes, MIDI, parameter changes and a state
// restore between blocks) on two fresh instances; their outputs, audio and
// MIDI, must be identical to the bit. Returns the problem (with the first
// script block whose output differs), or nothing.
juce::String checkDeterminism (Product, PluginFormat, std::uint32_t seed);
