#include "core/PluginProcessor.h"
#include "support/EnvelopeSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

// The voice filter: drive, cutoff from smoothed cutoff, key and envelope,
// the trapezoidal state-variable stages and their change handling. The stages
// are driven directly; the runtime record is written by hand after prepareToPlay.

namespace
{
using Stage = QuillmereAudioProcessor::FilterStage;
using Voice = QuillmereAudioProcessor::Voice;

constexpr double pi = 3.141592653589793;

enum Mode { lowPass = 0, bandPass = 1, highPass = 2, notch = 3 };

struct FilterFixture : ::testing::Test
{
    QuillmereAudioProcessor processor;

    void SetUp() override { processor.prepareToPlay (48000.0, 512); }

    void silenceAllVoices()
    {
        for (auto& v : processor.voices)
            processor.hardResetVoice (v);
    }
};

using FilterResponse = FilterFixture;
using FilterCutoff = FilterFixture;
using FilterCoefficients = FilterFixture;
using FilterChanges = FilterFixture;
using FilterDrive = FilterFixture;
using FilterSmoother = FilterFixture;

void expectResetStage (const Stage& s, const char* what)
{
    EXPECT_EQ (s.ic1, 0.0f) << what;
    EXPECT_EQ (s.ic2, 0.0f) << what;
    EXPECT_EQ (s.a1, 1.0f) << what;
    EXPECT_EQ (s.a2, 0.0f) << what;
    EXPECT_EQ (s.a3, 0.0f) << what;
    EXPECT_EQ (s.k, 2.0f) << what;
    EXPECT_EQ (s.cachedCutoff, -1.0f) << what;
    EXPECT_EQ (s.cachedResonance, -1.0f) << what;
    EXPECT_EQ (s.cachedSampleRate, 0.0) << what;
}

// The trapezoidal integrator g (z + 1) / (z − 1) with g = tan (π fc / fs) is
// the bilinear transform of the analog state-variable filter with its cutoff
// prewarped, so at frequency f the stage responds as the analog prototype
// at the normalised frequency Ω = tan (π f / fs) / tan (π fc / fs):
//   low pass 1 / D, band pass jΩ / D, high pass −Ω² / D, notch (1 − Ω²) / D,
//   with D = 1 − Ω² + j k Ω.
// At Ω = 1 with k = 2 (resonance 0, Q 0.5) the low pass is at 0.5, −6.02 dB:
// two coincident real poles, not a Butterworth's −3 dB.
double analyticGain (int mode, double f, double fc, double k, double fs)
{
    const double omega = std::tan (pi * f / fs) / std::tan (pi * fc / fs);
    const std::complex<double> denominator (1.0 - omega * omega, k * omega);

    std::complex<double> numerator;
    switch (mode)
    {
        case bandPass: numerator = { 0.0, omega }; break;
        case highPass: numerator = { -omega * omega, 0.0 }; break;
        case notch:    numerator = { 1.0 - omega * omega, 0.0 }; break;
        default:       numerator = { 1.0, 0.0 }; break;
    }

    return std::abs (numerator / denominator);
}

// Amplitude of the steady-state output for a unit sine, measured by projecting
// a whole number of periods onto sine and cosine.
template <typename Process>
double measureGain (double f, double fs, Process&& process)
{
    constexpr int warmUp = 9600;
    constexpr int window = 4800;   // a whole number of periods for every f used below

    double sinSum = 0.0, cosSum = 0.0;

    for (int n = 0; n < warmUp + window; ++n)
    {
        const double phase = 2.0 * pi * f * n / fs;
        const auto y = static_cast<double> (process (static_cast<float> (std::sin (phase))));

        if (n >= warmUp)
        {
            sinSum += y * std::sin (phase);
            cosSum += y * std::cos (phase);
        }
    }

    return 2.0 / window * std::sqrt (sinSum * sinSum + cosSum * cosSum);
}
} // namespace

//==============================================================================
TEST_F (FilterResponse, OneStageMatchesTheAnalyticResponseInEveryMode)
{
    constexpr double fs = 48000.0;
    constexpr float cutoff = 1200.0f;
    const double frequencies[] = { 120.0, 480.0, 1200.0, 2400.0, 4800.0, 12000.0 };
    const struct { float resonance; double k; } resonances[] = { { 0.0f, 2.0 }, { 0.5f, 1.08 }, { 1.0f, 0.16 } };

    for (int mode : { lowPass, bandPass, highPass, notch })
    {
        processor.runtime.filterMode = mode;

        for (const auto& r : resonances)
        {
            for (double f : frequencies)
            {
                Stage stage;
                const double measured = measureGain (f, fs, [&] (float u)
                                                     { return processor.processFilterStage (stage, u, cutoff, r.resonance); });
                const double expected = analyticGain (mode, f, cutoff, r.k, fs);

                EXPECT_NEAR (measured, expected, 1e-3 * expected + 2e-5)
                    << "mode " << mode << ", resonance " << r.resonance << ", " << f << " Hz";
            }
        }
    }
}

TEST_F (FilterResponse, KnownPointsAtTheCutoff)
{
    // Worked by hand at Ω = 1, where D = j k: low pass |1 / (j k)|, band pass
    // |j / (j k)| and high pass |−1 / (j k)| are all 1 / k, the notch is 0.
    // With k = 2 every pass mode is at 0.5 (−6.02 dB); with k = 0.16
    // (resonance 1) it is 6.25.
    const struct { int mode; float resonance; double gain; } cases[] = {
        { lowPass, 0.0f, 0.5 }, { bandPass, 0.0f, 0.5 }, { highPass, 0.0f, 0.5 }, { notch, 0.0f, 0.0 },
        { lowPass, 1.0f, 6.25 }, { bandPass, 1.0f, 6.25 }, { highPass, 1.0f, 6.25 }, { notch, 1.0f, 0.0 },
    };

    for (const auto& c : cases)
    {
        processor.runtime.filterMode = c.mode;
        Stage stage;
        const double measured = measureGain (2400.0, 48000.0, [&] (float u)
                                             { return processor.processFilterStage (stage, u, 2400.0f, c.resonance); });
        EXPECT_NEAR (measured, c.gain, 1e-3 * c.gain + 1e-4) << "mode " << c.mode << ", resonance " << c.resonance;
    }
}

TEST_F (FilterResponse, TwentyFourDecibelsCascadesASecondStageWithLessResonance)
{
    // Through the whole voice path: note 60 (no key tracking), no envelope,
    // no drive. Stage 2 runs with 0.42 × the resonance.
    constexpr double fs = 48000.0;
    constexpr double cutoff = 1200.0;
    processor.smoothedCutoff = static_cast<float> (cutoff);
    processor.runtime.filterSlope = true;
    processor.runtime.filterDrive = 0.0f;
    processor.runtime.filterResonance = 0.5f;

    const double k1 = 2.0 - 1.84 * 0.5;
    const double k2 = 2.0 - 1.84 * 0.42 * 0.5;

    for (int mode : { lowPass, bandPass, highPass, notch })
    {
        processor.runtime.filterMode = mode;

        for (double f : { 480.0, 1200.0, 2400.0, 4800.0 })
        {
            Voice voice;
            voice.note = 60;
            const double measured = measureGain (f, fs, [&] (float u) { return processor.applyVoiceFilter (voice, u, 0.0f); });
            const double expected = analyticGain (mode, f, cutoff, k1, fs) * analyticGain (mode, f, cutoff, k2, fs);

            EXPECT_NEAR (measured, expected, 1e-3 * expected + 2e-5) << "mode " << mode << ", " << f << " Hz";
        }
    }
}

//==============================================================================
TEST_F (FilterCutoff, KeyTrackingAndEnvelopeMoveTheCutoffInSemitones)
{
    // fc = smoothed × 2^(((note − 60) × keyTrack + e × amount) / 12), held
    // within 8 Hz … 0.475 × 48000 = 22800 Hz.
    const struct { int note; float keyTrack; float envelope; float amount; float smoothed; double cutoff; } cases[] = {
        { 72, 0.32f, 0.0f, 16.0f, 1000.0f, 1248.3305489016118 },   // +3.84 semitones
        { 48, 0.32f, 0.0f, 16.0f, 1000.0f, 801.0698775896221 },    // −3.84 semitones
        { 60, 0.32f, 1.0f, 16.0f, 1000.0f, 2519.8420997897465 },   // +16 semitones
        { 60, 0.0f, 0.5f, -24.0f, 1000.0f, 500.0 },
        { 84, 1.0f, 0.0f, 0.0f, 440.0f, 1760.0 },
        { 60, 0.0f, 1.0f, 72.0f, 7600.0f, 22800.0 },               // 486400 Hz held at the top
        { 127, 1.0f, 1.0f, 72.0f, 20000.0f, 22800.0 },
        { 60, 0.0f, 1.0f, -72.0f, 100.0f, 8.0 },                   // 1.5625 Hz held at 8
        { 0, 1.0f, 1.0f, -72.0f, 20.0f, 8.0 },
    };

    for (const auto& c : cases)
    {
        processor.runtime.filterKeyTrack = c.keyTrack;
        processor.runtime.filterEnvAmount = c.amount;
        processor.smoothedCutoff = c.smoothed;

        Voice voice;
        voice.note = c.note;
        processor.applyVoiceFilter (voice, 0.1f, c.envelope);

        EXPECT_NEAR (voice.filterStage1.cachedCutoff, c.cutoff, 2e-6 * c.cutoff) << "note " << c.note;
        EXPECT_NEAR (voice.filterStage2.cachedCutoff, c.cutoff, 2e-6 * c.cutoff) << "note " << c.note;
    }
}

TEST_F (FilterCutoff, TheUpperLimitFollowsTheSampleRate)
{
    processor.prepareToPlay (44100.0, 512);
    processor.runtime.filterKeyTrack = 0.0f;
    processor.runtime.filterEnvAmount = 72.0f;
    processor.smoothedCutoff = 7600.0f;

    Voice voice;
    voice.note = 60;
    processor.applyVoiceFilter (voice, 0.1f, 1.0f);

    EXPECT_FLOAT_EQ (voice.filterStage1.cachedCutoff, 20947.5f);
    EXPECT_EQ (voice.filterStage1.cachedSampleRate, 44100.0);
}

TEST_F (FilterCutoff, TheFilterEnvelopeRunsEvenWithTheFilterOffAndDrivesTheCutoff)
{
    // Filter attack 10 ms: 1 / 480 per sample at 48 kHz.
    processor.runtime.filterEnabled = false;
    setFilterEnvelope (processor.runtime, 0.01f, 0.4f, 0.25f, 0.45f);
    auto& off = processor.voices[static_cast<size_t> (processor.startVoice (60, 1.0f, false))];
    for (int i = 0; i < 100; ++i)
        processor.renderVoiceSample (off);

    EXPECT_NEAR (off.filterEnvelope.getNextSample(), 101.0 / 480.0, 1e-5);
    expectResetStage (off.filterStage1, "filter off, stage 1 untouched");

    // A flat filter envelope at 1 with 12 semitones doubles the cutoff.
    processor.runtime.filterEnabled = true;
    setFilterEnvelope (processor.runtime, 0.0f, 0.0f, 1.0f, 0.45f);
    processor.runtime.filterEnvAmount = 12.0f;
    processor.runtime.filterKeyTrack = 0.32f;
    processor.smoothedCutoff = 1000.0f;
    auto& on = processor.voices[static_cast<size_t> (processor.startVoice (60, 1.0f, false))];
    processor.renderVoiceSample (on);

    EXPECT_NEAR (on.filterStage1.cachedCutoff, 2000.0f, 1e-3);
}

//==============================================================================
TEST_F (FilterCoefficients, ResonanceIsClampedAndSetsTheDamping)
{
    const struct { float resonance; float k; } cases[] = {
        { 0.0f, 2.0f }, { 0.5f, 1.08f }, { 1.0f, 0.16f }, { 1.5f, 0.16f }, { -0.3f, 2.0f }, { 0.12f, 1.7792f },
    };

    for (const auto& c : cases)
    {
        Stage stage;
        processor.processFilterStage (stage, 0.0f, 1000.0f, c.resonance);
        EXPECT_NEAR (stage.k, c.k, 1e-6) << c.resonance;
    }

    // Stage 2 of "24 dB" spans 2 down to 1.2272.
    processor.smoothedCutoff = 1000.0f;
    processor.runtime.filterResonance = 1.0f;
    Voice voice;
    voice.note = 60;
    processor.applyVoiceFilter (voice, 0.0f, 0.0f);
    EXPECT_NEAR (voice.filterStage2.k, 1.2272f, 1e-6);
}

TEST_F (FilterCoefficients, AreComputedFromTheTangentOfThePrewarpedCutoff)
{
    // 1000 Hz at 48 kHz, resonance 0: g = tan (π / 48), k = 2.
    Stage stage;
    processor.processFilterStage (stage, 0.0f, 1000.0f, 0.0f);

    const double g = std::tan (pi / 48.0);
    const double a1 = 1.0 / (1.0 + g * (g + 2.0));
    EXPECT_NEAR (stage.a1, a1, 1e-6);
    EXPECT_NEAR (stage.a2, g * a1, 1e-7);
    EXPECT_NEAR (stage.a3, g * g * a1, 1e-8);
    EXPECT_EQ (stage.cachedResonance, 0.0f);
    EXPECT_EQ (stage.cachedSampleRate, 48000.0);

    // First sample of a unit step from rest: bp = a2, lp = a3.
    processor.runtime.filterMode = lowPass;
    Stage lp;
    EXPECT_NEAR (processor.processFilterStage (lp, 1.0f, 1000.0f, 0.0f), g * g * a1, 1e-8);
    EXPECT_NEAR (lp.ic1, 2.0 * g * a1, 1e-7);
    EXPECT_NEAR (lp.ic2, 2.0 * g * g * a1, 1e-8);

    // Any index outside the four modes is low pass.
    processor.runtime.filterMode = 7;
    Stage other;
    EXPECT_NEAR (processor.processFilterStage (other, 1.0f, 1000.0f, 0.0f), g * g * a1, 1e-8);
}

TEST_F (FilterCoefficients, AreRecomputedOnlyBeyondTheTolerances)
{
    // Tolerance: 0.1 % of the cached cutoff, at least 0.25 Hz; 0.001 of resonance.
    const struct { float cutoff0; float resonance0; float cutoff1; float resonance1; bool recomputed; } cases[] = {
        { 1000.0f, 0.12f, 1000.9f, 0.12f, false },
        { 1000.0f, 0.12f, 999.0f, 0.12f, false },
        { 1000.0f, 0.12f, 1001.1f, 0.12f, true },
        { 1000.0f, 0.12f, 998.8f, 0.12f, true },
        { 100.0f, 0.12f, 100.2f, 0.12f, false },
        { 100.0f, 0.12f, 100.3f, 0.12f, true },
        { 10.0f, 0.12f, 9.8f, 0.12f, false },
        { 1000.0f, 0.12f, 1000.0f, 0.1209f, false },
        { 1000.0f, 0.12f, 1000.0f, 0.1215f, true },
        { 1000.0f, 0.12f, 1000.5f, 0.1185f, true },
        // Both clamped to the same 8 Hz: nothing moved.
        { 3.0f, 0.12f, 5.0f, 0.12f, false },
    };

    for (const auto& c : cases)
    {
        Stage stage;
        processor.processFilterStage (stage, 0.5f, c.cutoff0, c.resonance0);
        const Stage before = stage;
        processor.processFilterStage (stage, 0.5f, c.cutoff1, c.resonance1);

        if (c.recomputed)
        {
            EXPECT_EQ (stage.cachedCutoff, std::max (8.0f, c.cutoff1)) << c.cutoff1 << ", " << c.resonance1;
            EXPECT_EQ (stage.cachedResonance, c.resonance1);
            EXPECT_NE (stage.a1, before.a1);
        }
        else
        {
            EXPECT_EQ (stage.cachedCutoff, before.cachedCutoff) << c.cutoff1 << ", " << c.resonance1;
            EXPECT_EQ (stage.cachedResonance, before.cachedResonance);
            EXPECT_EQ (stage.a1, before.a1);
            EXPECT_EQ (stage.k, before.k);
        }
    }
}

TEST_F (FilterCoefficients, ANewSampleRateForcesARecomputation)
{
    Stage stage;
    processor.processFilterStage (stage, 0.5f, 1000.0f, 0.3f);
    const float a1At48k = stage.a1;

    processor.prepareToPlay (44100.0, 512);
    processor.processFilterStage (stage, 0.5f, 1000.0f, 0.3f);

    EXPECT_EQ (stage.cachedSampleRate, 44100.0);
    const double g = std::tan (pi * 1000.0 / 44100.0);
    EXPECT_NEAR (stage.a1, 1.0 / (1.0 + g * (g + 2.0 - 1.84 * 0.3)), 1e-6);
    EXPECT_NE (stage.a1, a1At48k);
}

TEST_F (FilterCoefficients, NonFiniteCutoffOrResonanceFallsToTheLowerLimits)
{
    Stage stage;
    const float y = processor.processFilterStage (stage, 0.5f, std::nanf (""), std::nanf (""));
    EXPECT_TRUE (std::isfinite (y));
    EXPECT_EQ (stage.cachedCutoff, 8.0f);
    EXPECT_EQ (stage.cachedResonance, 0.0f);
}

//==============================================================================
TEST_F (FilterChanges, SwitchingTypeResetsEveryVoiceStageButNotTheEnvelopes)
{
    enum Change { none, mode, slope, enabled };

    for (Change change : { none, mode, slope, enabled })
    {
        silenceAllVoices();
        processor.runtime.filterEnabled = true;
        processor.runtime.filterMode = lowPass;
        processor.runtime.filterSlope = true;
        processor.detectFilterChanges();

        for (int note : { 48, 60, 72 })
            processor.startVoice (note, 1.0f, false);

        for (int i = 0; i < 200; ++i)
            for (int v = 0; v < 3; ++v)
                processor.renderVoiceSample (processor.voices[static_cast<size_t> (v)]);

        auto& first = processor.voices[0];
        ASSERT_NE (first.filterStage1.ic1, 0.0f);
        ASSERT_NE (first.filterStage2.ic2, 0.0f);
        VoiceEnvelope ampCopy = first.ampEnvelope;
        VoiceEnvelope filterCopy = first.filterEnvelope;
        const Stage stage1Before = first.filterStage1;
        const double phaseBefore = first.phase1;

        switch (change)
        {
            case mode:    processor.runtime.filterMode = notch; break;
            case slope:   processor.runtime.filterSlope = false; break;
            case enabled: processor.runtime.filterEnabled = false; break;
            case none:    break;
        }

        processor.detectFilterChanges();

        if (change == none)
        {
            EXPECT_EQ (first.filterStage1.ic1, stage1Before.ic1);
            EXPECT_EQ (first.filterStage1.cachedCutoff, stage1Before.cachedCutoff);
        }
        else
        {
            for (int v = 0; v < 3; ++v)
            {
                expectResetStage (processor.voices[static_cast<size_t> (v)].filterStage1, "stage 1");
                expectResetStage (processor.voices[static_cast<size_t> (v)].filterStage2, "stage 2");
            }
        }

        EXPECT_TRUE (first.active);
        EXPECT_EQ (first.phase1, phaseBefore);
        EXPECT_EQ (first.ampEnvelope.getNextSample(), ampCopy.getNextSample()) << change;
        EXPECT_EQ (first.filterEnvelope.getNextSample(), filterCopy.getNextSample()) << change;

        EXPECT_EQ (processor.lastFilterEnabled, processor.runtime.filterEnabled);
        EXPECT_EQ (processor.lastFilterMode, processor.runtime.filterMode);
        EXPECT_EQ (processor.lastFilterSlope24, processor.runtime.filterSlope);

        // Seen once: the next block's detection leaves the states alone.
        if (change != none && processor.runtime.filterEnabled)
        {
            processor.renderVoiceSample (first);
            const float ic1 = first.filterStage1.ic1;
            processor.detectFilterChanges();
            EXPECT_EQ (first.filterStage1.ic1, ic1);
        }
    }
}

TEST_F (FilterChanges, TwelveDecibelsBypassesTheSecondStage)
{
    // Two instruments play the same note; one has the filter off and supplies
    // the raw voice signal, which is then filtered by hand.
    QuillmereAudioProcessor raw;
    raw.prepareToPlay (48000.0, 512);

    for (bool slope24 : { false, true })
    {
        for (auto* p : { &processor, &raw })
        {
            for (auto& v : p->voices)
                p->hardResetVoice (v);
            setAmplitudeEnvelope (p->runtime, 0.001f, 0.1f, 0.7f, 0.2f);
            p->runtime.filterEnvAmount = 0.0f;
            p->runtime.filterResonance = 0.6f;
            p->runtime.filterSlope = slope24;
            p->smoothedCutoff = 1500.0f;
        }
        raw.runtime.filterEnabled = false;

        auto& filtered = processor.voices[static_cast<size_t> (processor.startVoice (60, 0.9f, false))];
        auto& unfiltered = raw.voices[static_cast<size_t> (raw.startVoice (60, 0.9f, false))];

        Stage reference1, reference2;

        for (int n = 0; n < 600; ++n)
        {
            const float x = raw.renderVoiceSample (unfiltered);
            float expected = processor.processFilterStage (reference1, x, 1500.0f, 0.6f);
            if (slope24)
                expected = processor.processFilterStage (reference2, expected, 1500.0f, 0.42f * 0.6f);

            ASSERT_EQ (processor.renderVoiceSample (filtered), expected) << "sample " << n << ", 24 dB " << slope24;
        }

        if (slope24)
            EXPECT_NE (filtered.filterStage2.ic1, 0.0f);
        else
            expectResetStage (filtered.filterStage2, "12 dB leaves stage 2 alone");
    }
}

//==============================================================================
TEST_F (FilterDrive, BlendsTowardsANormalisedTanh)
{
    // Expected driven samples worked out as x + (tanh (x g) / tanh (g) − x) t
    // with t = drive / 12 clamped to 0 … 1 and g = 7 t + 1. The first output
    // of a stage at rest is a3 × input, so driven / clean output = driven / x.
    const struct { float driveDb; float x; double driven; } cases[] = {
        { 6.0f, 0.3f, 0.5871345240014798 },
        { 12.0f, 0.3f, 0.9836750790897493 },
        { 24.0f, 0.3f, 0.9836750790897493 },
        { -6.0f, 0.3f, 0.3 },
        { 0.0f, 0.3f, 0.3 },
        { 3.0f, -0.5f, -0.596761877677563 },
        { 12.0f, 1.0f, 1.0 },
        { 12.0f, 0.05f, 0.3799490477704802 },
    };

    processor.runtime.filterMode = lowPass;
    processor.runtime.filterSlope = false;
    processor.runtime.filterResonance = 0.2f;
    processor.smoothedCutoff = 1000.0f;

    for (const auto& c : cases)
    {
        processor.runtime.filterDrive = c.driveDb;
        Voice voice;
        voice.note = 60;
        const double driven = processor.applyVoiceFilter (voice, c.x, 0.0f);

        Stage clean;
        const double undriven = processor.processFilterStage (clean, c.x, 1000.0f, 0.2f);

        EXPECT_NEAR (driven / undriven, c.driven / c.x, 1e-5 * std::abs (c.driven / c.x)) << c.driveDb << " dB, x " << c.x;
    }
}

TEST_F (FilterDrive, HasNoEffectWhileTheFilterIsOff)
{
    QuillmereAudioProcessor driven;
    driven.prepareToPlay (48000.0, 512);

    for (bool filterOn : { false, true })
    {
        for (auto* p : { &processor, &driven })
        {
            for (auto& v : p->voices)
                p->hardResetVoice (v);
            p->runtime.filterEnabled = filterOn;
            setAmplitudeEnvelope (p->runtime, 0.0f, 0.0f, 1.0f, 0.2f);
            p->smoothedCutoff = 5000.0f;
        }
        processor.runtime.filterDrive = 0.0f;
        driven.runtime.filterDrive = 12.0f;

        auto& a = processor.voices[static_cast<size_t> (processor.startVoice (57, 1.0f, false))];
        auto& b = driven.voices[static_cast<size_t> (driven.startVoice (57, 1.0f, false))];

        double largestDifference = 0.0;
        for (int n = 0; n < 1000; ++n)
        {
            const float ya = processor.renderVoiceSample (a);
            const float yb = driven.renderVoiceSample (b);
            largestDifference = std::max (largestDifference, static_cast<double> (std::abs (ya - yb)));

            if (! filterOn)
            {
                ASSERT_NEAR (yb, 0.34 * std::sin (2.0 * pi * 220.0 * n / 48000.0), 1e-6) << n;
            }
        }

        if (filterOn)
            EXPECT_GT (largestDifference, 0.05);
        else
            EXPECT_EQ (largestDifference, 0.0);
    }
}

//==============================================================================
TEST_F (FilterSmoother, CutoffGlidesExponentiallyOverTwentyMilliseconds)
{
    // From 7600 Hz to 200 Hz in 960 samples at 48 kHz, each sample
    // (200 / 7600)^(1 / 960) = 0.9962180175290176 times the last. The ramp
    // length comes from prepareToPlay; the start is set exactly because the
    // parameter's default only round-trips to within a float of 7600.
    processor.cutoffSmoother.setCurrentAndTargetValue (7600.0f);
    processor.runtime.filterCutoff = 200.0f;
    processor.updateCutoffTarget();
    EXPECT_EQ (processor.cutoffSmoother.getTargetValue(), 200.0f);

    constexpr double ratio = 0.9962180175290176;
    double previous = 7600.0;
    std::vector<double> values;

    for (int n = 1; n <= 960; ++n)
    {
        const double value = processor.cutoffSmoother.getNextValue();
        values.push_back (value);

        if (n < 960)
        {
            ASSERT_NEAR (value / previous, ratio, 3e-7) << n;
        }

        previous = value;

        // A block in the middle of the glide sees the same knob value again.
        if (n == 512)
            processor.updateCutoffTarget();
    }

    EXPECT_NEAR (values[479], std::sqrt (7600.0 * 200.0), 1e-4 * std::sqrt (7600.0 * 200.0));
    EXPECT_GT (values[958], 200.0);
    EXPECT_EQ (values[959], 200.0);
    EXPECT_FALSE (processor.cutoffSmoother.isSmoothing());
    EXPECT_EQ (processor.cutoffSmoother.getNextValue(), 200.0f);
}

TEST_F (FilterSmoother, TargetIsClampedToTheAudibleRange)
{
    const struct { float cutoff; float target; } cases[] = {
        { 5.0f, 20.0f }, { 20.0f, 20.0f }, { 440.0f, 440.0f }, { 20000.0f, 20000.0f }, { 25000.0f, 20000.0f }, { -3.0f, 20.0f },
    };

    for (const auto& c : cases)
    {
        processor.runtime.filterCutoff = c.cutoff;
        processor.updateCutoffTarget();
        EXPECT_EQ (processor.cutoffSmoother.getTargetValue(), c.target) << c.cutoff;
    }
}

TEST_F (FilterSmoother, AZeroLengthRampJumps)
{
    // At 40 Hz, 20 ms is less than one sample.
    processor.prepareToPlay (40.0, 16);
    processor.runtime.filterCutoff = 300.0f;
    processor.updateCutoffTarget();

    EXPECT_FALSE (processor.cutoffSmoother.isSmoothing());
    EXPECT_EQ (processor.cutoffSmoother.getNextValue(), 300.0f);
}
