#pragma once

#include "sound/VoiceEnvelope.h"

#include <cstdint>
#include <limits>

// One 12 dB per octave state-variable filter stage (trapezoidal, zero-delay
// feedback) with its lazily refreshed coefficients.
struct FilterStage
{
    float ic1 = 0.0f, ic2 = 0.0f;
    float a1 = 1.0f, a2 = 0.0f, a3 = 0.0f;
    float k = 2.0f;
    float cachedCutoff = -1.0f;
    float cachedResonance = -1.0f;
    double cachedSampleRate = 0.0;
};

// One note: two sine oscillators, amplitude and filter envelopes, and two
// filter stages. The record is the voice's description between blocks; while
// a block renders, its per-sample parts live in the voice lanes (VoiceBank.h).
struct Voice
{
    bool active = false;
    bool fromSequencer = false;
    int note = -1;
    float velocity = 0.0f;
    std::uint64_t startOrder = 0;   // the smallest is the oldest

    // For the editor's envelope view only; they do not change the sound.
    bool released = false;
    double secondsSinceStart = 0.0;
    double secondsSinceRelease = 0.0;
    float level = 0.0f;

    double phase1 = 0.0, phase2 = 0.0;          // radians, 0 ... 2 pi
    double increment1 = 0.0, increment2 = 0.0;  // radians per sample
    VoiceEnvelope ampEnvelope;
    VoiceEnvelope filterEnvelope;
    FilterStage filterStage1, filterStage2;

    // The key-tracking and envelope offset last turned into a cutoff factor;
    // while the filter envelope holds still (sustain, or no amount) the factor
    // is reused instead of raising 2 to it again.
    float cachedCutoffSemitones = std::numeric_limits<float>::quiet_NaN();
    float cachedCutoffFactor = 1.0f;
};
