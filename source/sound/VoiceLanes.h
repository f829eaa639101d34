#pragma once

#include <cstdint>

// The per-sample state of the 24 voices as structure-of-arrays, one lane per
// voice, so that a vector of voices moves on at once. The voice records stay
// the instrument's description of each note; a lane holds a copy of the parts
// that change every sample while the block is being rendered and gives them
// back before anything else reads or changes that voice (see VoiceBank.cpp).
//
// This is the voices' per-sample arithmetic, the only one the instrument has.
// It is written without fused multiply-add, so every instruction set gives the
// same bits but for the sines, tangents, powers of two and tanh, which come
// from vector routines accurate to a few units in the last place of a double;
// the tests hold it against a plain one-voice-at-a-time reference
// (tests/sound/ScalarVoiceReference.h).
struct VoiceLanes
{
    static constexpr int capacity = 24;

    // Settings shared by every lane for one sample, most of them for a block.
    struct Settings
    {
        double secondsPerSample = 0.0;
        double balance = 0.0;            // oscillator 2's share when it is on
        bool osc2Enabled = false;
        bool filterEnabled = false;
        bool slope24 = false;
        int filterMode = 0;              // low, band, high pass, notch
        float drive = 0.0f;              // 0 ... 1, 0 skips the tanh
        float driveCurve = 1.0f;
        float driveNormaliser = 1.0f;    // tanh (driveCurve)
        float keyTrack = 0.0f;
        float envelopeAmount = 0.0f;
        float resonance1 = 0.0f, resonance2 = 0.0f;  // already limited to 0 ... 1
        float maximumCutoff = 0.0f;
        float pi = 0.0f;                 // pi as the float the cutoff's tangent takes
        float sampleRate = 0.0f;         // the rate as the float the cutoff is divided by
        float smoothedCutoff = 0.0f;     // changes every sample
    };

    // One filter stage per lane, fields as in FilterStage (Voice.h).
    struct StageLanes
    {
        alignas (64) float ic1[capacity];
        alignas (64) float ic2[capacity];
        alignas (64) float a1[capacity];
        alignas (64) float a2[capacity];
        alignas (64) float a3[capacity];
        alignas (64) float k[capacity];
        alignas (64) float cachedCutoff[capacity];
        alignas (64) float cachedResonance[capacity];
        alignas (64) float stale[capacity];   // 1 while its coefficients were made for another sample rate
    };

    // One envelope per lane, fields as in VoiceEnvelope.
    struct EnvelopeLanes
    {
        alignas (64) float stage[capacity];
        alignas (64) float level[capacity];
        alignas (64) float attackRate[capacity];
        alignas (64) float decayRate[capacity];
        alignas (64) float releaseRate[capacity];
        alignas (64) float sustain[capacity];
    };

    alignas (64) double phase1[capacity];
    alignas (64) double phase2[capacity];
    alignas (64) double increment1[capacity];
    alignas (64) double increment2[capacity];
    alignas (64) double secondsSinceStart[capacity];
    alignas (64) double secondsSinceRelease[capacity];
    alignas (64) double releaseClockStep[capacity];   // seconds per sample once released, else 0
    alignas (64) float live[capacity];                // 1 for a lane that holds a sounding voice
    alignas (64) float velocityGain[capacity];
    alignas (64) float keyOffset[capacity];           // note - 60, for key tracking
    alignas (64) float level[capacity];
    alignas (64) float cachedCutoffSemitones[capacity];
    alignas (64) float cachedCutoffFactor[capacity];
    EnvelopeLanes ampEnvelope, filterEnvelope;
    StageLanes stage1, stage2;

    std::uint32_t liveMask = 0;   // bit i: lane i is live

    VoiceLanes() noexcept;

    // Clears lane i to a silent state that no arithmetic can poison.
    void clearLane (int i) noexcept;

    // Advances every live lane by one sample and returns the sum of their
    // outputs. Lanes whose amplitude envelope ended on this sample output
    // nothing and are reported in `endedMask`; the caller frees their voices.
    float renderSample (const Settings&, std::uint32_t& endedMask) noexcept;

    // The instruction set the vector code runs on here, for benchmarks and logs.
    static const char* targetName() noexcept;

    // Highway's bits of the instruction sets compiled in that this processor
    // runs, and a choice among them (0: the best) for tests that try each.
    static std::int64_t availableTargets() noexcept;
    static bool chooseTarget (std::int64_t target) noexcept;
};
