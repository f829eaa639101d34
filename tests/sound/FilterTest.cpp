#include "sound/ScalarVoiceReference.h"
#include "sound/VoiceBank.h"
#include "support/EnvelopeSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

// The voice filter: drive, cutoff from smoothed cutoff, key and envelope,
// the trapezoidal state-variable stages and their change handling, heard
// through the voice bank the engine renders with. A voice's own sine is the
// filter's input; its records show the stages between blocks. The parameter
// record is written by hand before the bank is prepared, so the smoothed
// cutoff starts where the knob is.

namespace
{
using Stage = FilterStage;

constexpr double pi = 3.141592653589793;

// The voice's sine enters the filter at this amplitude (velocity and envelope at 1).
constexpr double voiceScale = 0.34;

enum Mode { lowPass = 0, bandPass = 1, highPass = 2, notch = 3 };

// A voice bank over a parameter record of its own, as the engine runs one.
struct Instrument
{
    RuntimeParameters runtime;
    VoiceBank bank { runtime };

    const Voice& voice (int index) const { return bank.voice (index); }

    // Oscillator 1 of a new voice at `frequency` Hz: the nearest note, bent
    // the rest of the way (the wheel does not move the filter).
    int startAt (double frequency, float velocity = 1.0f)
    {
        const double pitch = 69.0 + 12.0 * std::log2 (frequency / 440.0);
        const double note = std::round (pitch);
        bank.setPitchBend (static_cast<float> (pitch - note));
        return bank.start (static_cast<int> (note), velocity, false);
    }

    // One block; for a voice sounding alone the mix is its own output.
    std::vector<float> render (int samples)
    {
        std::vector<float> out;
        bank.beginBlock();
        for (int i = 0; i < samples; ++i)
            out.push_back (bank.renderSample());
        bank.endBlock();
        return out;
    }
};

// A patch the filter can be measured through: the amplitude envelope flat at
// 1 from the first sample, oscillator 2 and the drive off, and a cutoff that
// neither the key nor the filter envelope moves, so it is the knob's.
void useMeasuringPatch (RuntimeParameters& runtime, float cutoff)
{
    setAmplitudeEnvelope (runtime, 0.0f, 0.0f, 1.0f, 0.45f);
    runtime.osc2Enabled = false;
    runtime.filterEnabled = true;
    runtime.filterDrive = 0.0f;
    runtime.filterKeyTrack = 0.0f;
    runtime.filterEnvAmount = 0.0f;
    runtime.filterCutoff = cutoff;
}

struct FilterFixture : ::testing::Test
{
    Instrument instrument;
    RuntimeParameters& runtime = instrument.runtime;
    VoiceBank& bank = instrument.bank;

    void SetUp() override { prepare (48000.0); }

    void prepare (double rate) { bank.prepare (rate); }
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

// The frequency oscillator 1 of a voice runs at.
double voiceFrequency (const Voice& voice, double fs) { return voice.increment1 * fs / (2.0 * pi); }

// Gain of the filter for the steady state of a voice sounding alone: its
// output over the amplitude its sine enters the filter with, measured by
// projecting a whole number of periods onto the sine and cosine of the
// oscillator's phase.
double measureGain (Instrument& instrument, int index)
{
    constexpr int warmUp = 9600;
    constexpr int window = 4800;   // a whole number of periods for every f used below

    const double increment = instrument.voice (index).increment1;
    const auto out = instrument.render (warmUp + window);
    double sinSum = 0.0, cosSum = 0.0;

    for (int n = warmUp; n < warmUp + window; ++n)
    {
        const double phase = increment * n;
        const auto y = static_cast<double> (out[static_cast<size_t> (n)]);
        sinSum += y * std::sin (phase);
        cosSum += y * std::cos (phase);
    }

    return 2.0 / window * std::sqrt (sinSum * sinSum + cosSum * cosSum) / voiceScale;
}
} // namespace

//==============================================================================
TEST_F (FilterResponse, OneStageMatchesTheAnalyticResponseInEveryMode)
{
    constexpr double fs = 48000.0;
    constexpr float cutoff = 1200.0f;
    const double frequencies[] = { 120.0, 480.0, 1200.0, 2400.0, 4800.0, 12000.0 };
    const struct { float resonance; double k; } resonances[] = { { 0.0f, 2.0 }, { 0.5f, 1.08 }, { 1.0f, 0.16 } };

    useMeasuringPatch (runtime, cutoff);
    runtime.filterSlope = false;

    for (int mode : { lowPass, bandPass, highPass, notch })
    {
        runtime.filterMode = mode;

        for (const auto& r : resonances)
        {
            runtime.filterResonance = r.resonance;

            for (double f : frequencies)
            {
                prepare (fs);
                const int index = instrument.startAt (f);
                const double expected = analyticGain (mode, voiceFrequency (instrument.voice (index), fs), cutoff, r.k, fs);
                const double measured = measureGain (instrument, index);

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

    useMeasuringPatch (runtime, 2400.0f);
    runtime.filterSlope = false;

    for (const auto& c : cases)
    {
        runtime.filterMode = c.mode;
        runtime.filterResonance = c.resonance;
        prepare (48000.0);
        const double measured = measureGain (instrument, instrument.startAt (2400.0));
        EXPECT_NEAR (measured, c.gain, 1e-3 * c.gain + 1e-4) << "mode " << c.mode << ", resonance " << c.resonance;
    }
}

TEST_F (FilterResponse, TwentyFourDecibelsCascadesASecondStageWithLessResonance)
{
    // Through the whole voice path: no key tracking, no envelope, no drive.
    // Stage 2 runs with 0.42 × the resonance.
    constexpr double fs = 48000.0;
    constexpr double cutoff = 1200.0;
    useMeasuringPatch (runtime, static_cast<float> (cutoff));
    runtime.filterSlope = true;
    runtime.filterResonance = 0.5f;

    const double k1 = 2.0 - 1.84 * 0.5;
    const double k2 = 2.0 - 1.84 * 0.42 * 0.5;

    for (int mode : { lowPass, bandPass, highPass, notch })
    {
        runtime.filterMode = mode;

        for (double f : { 480.0, 1200.0, 2400.0, 4800.0 })
        {
            prepare (fs);
            const int index = instrument.startAt (f);
            const double frequency = voiceFrequency (instrument.voice (index), fs);
            const double measured = measureGain (instrument, index);
            const double expected = analyticGain (mode, frequency, cutoff, k1, fs) * analyticGain (mode, frequency, cutoff, k2, fs);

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

    runtime.filterSlope = true;

    for (const auto& c : cases)
    {
        runtime.filterKeyTrack = c.keyTrack;
        runtime.filterEnvAmount = c.amount;
        runtime.filterCutoff = c.smoothed;
        // The filter envelope sits at e from the first sample.
        setFilterEnvelope (runtime, 0.0f, 0.0f, c.envelope, 0.45f);
        prepare (48000.0);

        const auto& voice = instrument.voice (bank.start (c.note, 1.0f, false));
        instrument.render (1);

        // The lanes raise 2 to the semitones through a double exponential
        // rounded once to float, as close as the library's powf: the 2e-6
        // allows a unit or two in the last place of the factor and the product.
        EXPECT_NEAR (voice.filterStage1.cachedCutoff, c.cutoff, 2e-6 * c.cutoff) << "note " << c.note;
        EXPECT_NEAR (voice.filterStage2.cachedCutoff, c.cutoff, 2e-6 * c.cutoff) << "note " << c.note;
    }
}

TEST_F (FilterCutoff, TheUpperLimitFollowsTheSampleRate)
{
    runtime.filterKeyTrack = 0.0f;
    runtime.filterEnvAmount = 72.0f;
    runtime.filterCutoff = 7600.0f;
    setFilterEnvelope (runtime, 0.0f, 0.0f, 1.0f, 0.45f);
    prepare (44100.0);

    const auto& voice = instrument.voice (bank.start (60, 1.0f, false));
    instrument.render (1);

    EXPECT_FLOAT_EQ (voice.filterStage1.cachedCutoff, 20947.5f);
    EXPECT_EQ (voice.filterStage1.cachedSampleRate, 44100.0);
}

TEST_F (FilterCutoff, TheFilterEnvelopeRunsEvenWithTheFilterOffAndDrivesTheCutoff)
{
    // Filter attack 10 ms: 1 / 480 per sample at 48 kHz. The knob stands at
    // 1000 Hz for the second half.
    runtime.filterEnabled = false;
    runtime.filterCutoff = 1000.0f;
    setFilterEnvelope (runtime, 0.01f, 0.4f, 0.25f, 0.45f);
    prepare (48000.0);
    const auto& off = instrument.voice (bank.start (60, 1.0f, false));
    instrument.render (100);

    auto filterEnvelope = off.filterEnvelope;
    EXPECT_NEAR (filterEnvelope.getNextSample(), 101.0 / 480.0, 1e-5);
    expectResetStage (off.filterStage1, "filter off, stage 1 untouched");

    // A flat filter envelope at 1 with 12 semitones doubles the cutoff.
    runtime.filterEnabled = true;
    setFilterEnvelope (runtime, 0.0f, 0.0f, 1.0f, 0.45f);
    runtime.filterEnvAmount = 12.0f;
    runtime.filterKeyTrack = 0.32f;
    const auto& on = instrument.voice (bank.start (60, 1.0f, false));
    instrument.render (1);

    EXPECT_NEAR (on.filterStage1.cachedCutoff, 2000.0f, 1e-3);
}

//==============================================================================
TEST_F (FilterCoefficients, ResonanceIsClampedAndSetsTheDamping)
{
    const struct { float resonance; float k; } cases[] = {
        { 0.0f, 2.0f }, { 0.5f, 1.08f }, { 1.0f, 0.16f }, { 1.5f, 0.16f }, { -0.3f, 2.0f }, { 0.12f, 1.7792f },
    };

    runtime.filterCutoff = 1000.0f;
    runtime.filterSlope = false;

    for (const auto& c : cases)
    {
        runtime.filterResonance = c.resonance;
        prepare (48000.0);
        const auto& voice = instrument.voice (bank.start (60, 1.0f, false));
        instrument.render (1);
        EXPECT_NEAR (voice.filterStage1.k, c.k, 1e-6) << c.resonance;
    }

    // Stage 2 of "24 dB" spans 2 down to 1.2272.
    runtime.filterSlope = true;
    runtime.filterResonance = 1.0f;
    prepare (48000.0);
    const auto& voice = instrument.voice (bank.start (60, 1.0f, false));
    instrument.render (1);
    EXPECT_NEAR (voice.filterStage2.k, 1.2272f, 1e-6);
}

TEST_F (FilterCoefficients, AreComputedFromTheTangentOfThePrewarpedCutoff)
{
    // 1000 Hz at 48 kHz, resonance 0: g = tan (π / 48), k = 2.
    useMeasuringPatch (runtime, 1000.0f);
    runtime.filterResonance = 0.0f;
    runtime.filterSlope = false;

    // A voice's first sample (phase 0) is silent, so the stage meets its
    // second, u, from rest: the output is a3 u (bp = a2 u, lp = a3 u) and
    // the states become 2 a2 u and 2 a3 u. The same voice with the filter
    // off gives u.
    Instrument dry;
    useMeasuringPatch (dry.runtime, 1000.0f);
    dry.runtime.filterEnabled = false;
    dry.bank.prepare (48000.0);
    dry.bank.start (69, 1.0f, false);
    const double u = dry.render (2)[1];
    ASSERT_NE (u, 0.0);

    const auto firstFromRest = [this] (int mode)
    {
        runtime.filterMode = mode;
        prepare (48000.0);
        bank.start (69, 1.0f, false);
        return static_cast<double> (instrument.render (2)[1]);
    };

    const double g = std::tan (pi / 48.0);
    const double a1 = 1.0 / (1.0 + g * (g + 2.0));
    const auto& stage = instrument.voice (0).filterStage1;

    // First sample of a unit step from rest, per unit of input.
    const double lowPassOut = firstFromRest (lowPass);
    EXPECT_NEAR (stage.a1, a1, 1e-6);
    EXPECT_NEAR (stage.a2, g * a1, 1e-7);
    EXPECT_NEAR (stage.a3, g * g * a1, 1e-8);
    EXPECT_EQ (stage.cachedResonance, 0.0f);
    EXPECT_EQ (stage.cachedSampleRate, 48000.0);
    EXPECT_NEAR (lowPassOut / u, g * g * a1, 1e-8);
    EXPECT_NEAR (stage.ic1 / u, 2.0 * g * a1, 1e-7);
    EXPECT_NEAR (stage.ic2 / u, 2.0 * g * g * a1, 1e-8);

    // Any index outside the four modes is low pass.
    EXPECT_NEAR (firstFromRest (7) / u, g * g * a1, 1e-8);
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

    // The knob holds 1000 Hz and the filter envelope sits at 1 from the first
    // sample, so its amount alone carries the cutoff from one block to the
    // next: 12 log2 (cutoff / 1000) semitones.
    useMeasuringPatch (runtime, 1000.0f);
    setFilterEnvelope (runtime, 0.0f, 0.0f, 1.0f, 0.45f);
    runtime.filterSlope = false;
    const auto semitonesTo = [] (float cutoff) { return static_cast<float> (12.0 * std::log2 (cutoff / 1000.0)); };

    for (const auto& c : cases)
    {
        prepare (48000.0);
        const auto& stage = instrument.voice (bank.start (60, 1.0f, false)).filterStage1;

        runtime.filterEnvAmount = semitonesTo (c.cutoff0);
        runtime.filterResonance = c.resonance0;
        instrument.render (1);
        const Stage before = stage;

        runtime.filterEnvAmount = semitonesTo (c.cutoff1);
        runtime.filterResonance = c.resonance1;
        instrument.render (1);

        if (c.recomputed)
        {
            // The cutoff reaches the stage through a power of 2 rounded once
            // to float: within 2e-6 of the table's, far inside the 1e-4 that
            // separates the cases from the tolerances.
            const float expected = std::max (8.0f, c.cutoff1);
            EXPECT_NEAR (stage.cachedCutoff, expected, 2e-6f * expected) << c.cutoff1 << ", " << c.resonance1;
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
    runtime.filterCutoff = 1000.0f;
    runtime.filterResonance = 0.3f;
    runtime.filterKeyTrack = 0.0f;
    runtime.filterEnvAmount = 0.0f;
    prepare (48000.0);
    const auto& stage = instrument.voice (0).filterStage1;

    bank.start (60, 1.0f, false);
    instrument.render (1);
    ASSERT_EQ (stage.cachedSampleRate, 48000.0);
    const float a1At48k = stage.a1;

    // The same voice at the new rate does not keep the old rate's coefficients.
    prepare (44100.0);
    bank.start (60, 1.0f, false);
    instrument.render (1);

    EXPECT_EQ (stage.cachedSampleRate, 44100.0);
    const double g = std::tan (pi * 1000.0 / 44100.0);
    EXPECT_NEAR (stage.a1, 1.0 / (1.0 + g * (g + 2.0 - 1.84 * 0.3)), 1e-6);
    EXPECT_NE (stage.a1, a1At48k);
}

TEST_F (FilterCoefficients, NonFiniteCutoffOrResonanceFallsToTheLowerLimits)
{
    // The cutoff is not a number when the envelope amount is none, and the
    // resonance is none itself.
    useMeasuringPatch (runtime, 1000.0f);
    runtime.filterSlope = true;
    runtime.filterEnvAmount = std::numeric_limits<float>::quiet_NaN();
    runtime.filterResonance = std::numeric_limits<float>::quiet_NaN();
    prepare (48000.0);
    const auto& voice = instrument.voice (bank.start (60, 1.0f, false));

    for (float y : instrument.render (64))
        ASSERT_TRUE (std::isfinite (y));

    for (const auto* stage : { &voice.filterStage1, &voice.filterStage2 })
    {
        EXPECT_EQ (stage->cachedCutoff, 8.0f);
        EXPECT_EQ (stage->cachedResonance, 0.0f);
        EXPECT_TRUE (std::isfinite (stage->ic1) && std::isfinite (stage->ic2));
    }
}

//==============================================================================
TEST_F (FilterChanges, SwitchingTypeResetsEveryVoiceStageButNotTheEnvelopes)
{
    enum Change { none, mode, slope, enabled };

    for (Change change : { none, mode, slope, enabled })
    {
        bank.silenceAll();
        runtime.filterEnabled = true;
        runtime.filterMode = lowPass;
        runtime.filterSlope = true;
        bank.followSettings();

        for (int note : { 48, 60, 72 })
            bank.start (note, 1.0f, false);

        instrument.render (200);

        const auto& first = instrument.voice (0);
        ASSERT_NE (first.filterStage1.ic1, 0.0f);
        ASSERT_NE (first.filterStage2.ic2, 0.0f);
        VoiceEnvelope ampCopy = first.ampEnvelope;
        VoiceEnvelope filterCopy = first.filterEnvelope;
        const Stage stage1Before = first.filterStage1;
        const double phaseBefore = first.phase1;

        switch (change)
        {
            case mode:    runtime.filterMode = notch; break;
            case slope:   runtime.filterSlope = false; break;
            case enabled: runtime.filterEnabled = false; break;
            case none:    break;
        }

        bank.followSettings();

        if (change == none)
        {
            EXPECT_EQ (first.filterStage1.ic1, stage1Before.ic1);
            EXPECT_EQ (first.filterStage1.cachedCutoff, stage1Before.cachedCutoff);
        }
        else
        {
            for (int v = 0; v < 3; ++v)
            {
                expectResetStage (instrument.voice (v).filterStage1, "stage 1");
                expectResetStage (instrument.voice (v).filterStage2, "stage 2");
            }
        }

        EXPECT_TRUE (first.active);
        EXPECT_EQ (first.phase1, phaseBefore);
        auto amp = first.ampEnvelope;
        auto filter = first.filterEnvelope;
        EXPECT_EQ (amp.getNextSample(), ampCopy.getNextSample()) << change;
        EXPECT_EQ (filter.getNextSample(), filterCopy.getNextSample()) << change;

        // Seen once: the next block's look at the settings leaves the states
        // alone.
        if (runtime.filterEnabled)
        {
            instrument.render (1);
            const float ic1 = first.filterStage1.ic1;
            bank.followSettings();
            EXPECT_EQ (first.filterStage1.ic1, ic1) << change;
        }
        else
        {
            // With the filter off no state builds up to be left alone; what
            // was seen shows when the filter comes back, which is a change
            // again: the state one sample with it on has built is cleared.
            runtime.filterEnabled = true;
            instrument.render (1);
            ASSERT_NE (first.filterStage1.ic1, 0.0f);
            bank.followSettings();
            expectResetStage (first.filterStage1, "back on");
        }
    }
}

TEST_F (FilterChanges, TwelveDecibelsBypassesTheSecondStage)
{
    // Two instruments play the same note; one has the filter off and supplies
    // the raw voice signal, which the scalar reference's stages then filter
    // by hand.
    Instrument raw;
    ScalarVoiceReference reference (runtime);

    for (bool slope24 : { false, true })
    {
        for (auto* r : { &runtime, &raw.runtime })
        {
            setAmplitudeEnvelope (*r, 0.001f, 0.1f, 0.7f, 0.2f);
            r->filterEnvAmount = 0.0f;
            r->filterResonance = 0.6f;
            r->filterSlope = slope24;
            r->filterCutoff = 1500.0f;
        }
        raw.runtime.filterEnabled = false;

        prepare (48000.0);
        raw.bank.prepare (48000.0);
        reference.prepare (48000.0);

        const auto& filtered = instrument.voice (bank.start (60, 0.9f, false));
        raw.bank.start (60, 0.9f, false);
        const auto unfiltered = raw.render (600);
        const auto out = instrument.render (600);

        Stage reference1, reference2;

        for (size_t n = 0; n < out.size(); ++n)
        {
            float expected = reference.processFilterStage (reference1, unfiltered[n], 1500.0f, 0.6f);
            if (slope24)
                expected = reference.processFilterStage (reference2, expected, 1500.0f, 0.42f * 0.6f);

            // The lanes take tan (π fc / fs) from a double sine and cosine
            // rounded once to float, the reference from tanf, so the
            // coefficients may differ in their last place; through the
            // resonant stages that stays within 1e-6 of full scale.
            ASSERT_NEAR (out[n], expected, 1e-6) << "sample " << n << ", 24 dB " << slope24;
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

    // Two banks alike but for the drive. Their voice's first sample (phase 0)
    // is silent, so the stage meets the second from rest. The voice runs at
    // 12 kHz, a quarter turn per sample, so that sample is the crest of its
    // sine, and the voice's gain makes it x: with velocity 0 the gain is
    // 1 − response, and a response below 0 (as a host may store one) gives
    // the gains above 1 that full scale needs.
    Instrument clean;

    for (const auto& c : cases)
    {
        const auto firstFromRest = [&c] (Instrument& i, float driveDb)
        {
            useMeasuringPatch (i.runtime, 1000.0f);
            i.runtime.filterMode = lowPass;
            i.runtime.filterSlope = false;
            i.runtime.filterResonance = 0.2f;
            i.runtime.filterDrive = driveDb;
            i.bank.prepare (48000.0);
            const int index = i.startAt (12000.0, 0.0f);
            const double crest = voiceScale * std::sin (i.voice (index).increment1);
            i.runtime.velocityResponse = static_cast<float> (1.0 - c.x / crest);
            return static_cast<double> (i.render (2)[1]);
        };

        const double driven = firstFromRest (instrument, c.driveDb);
        const double undriven = firstFromRest (clean, 0.0f);

        EXPECT_NEAR (driven / undriven, c.driven / c.x, 1e-5 * std::abs (c.driven / c.x)) << c.driveDb << " dB, x " << c.x;
    }
}

TEST_F (FilterDrive, HasNoEffectWhileTheFilterIsOff)
{
    Instrument driven;

    for (bool filterOn : { false, true })
    {
        for (auto* i : { &instrument, &driven })
        {
            i->runtime.filterEnabled = filterOn;
            setAmplitudeEnvelope (i->runtime, 0.0f, 0.0f, 1.0f, 0.2f);
            i->runtime.filterCutoff = 5000.0f;
        }
        runtime.filterDrive = 0.0f;
        driven.runtime.filterDrive = 12.0f;

        for (auto* i : { &instrument, &driven })
        {
            i->bank.prepare (48000.0);
            i->bank.start (57, 1.0f, false);
        }

        const auto a = instrument.render (1000);
        const auto b = driven.render (1000);

        double largestDifference = 0.0;
        for (size_t n = 0; n < a.size(); ++n)
        {
            largestDifference = std::max (largestDifference, static_cast<double> (std::abs (a[n] - b[n])));

            if (! filterOn)
            {
                ASSERT_NEAR (b[n], 0.34 * std::sin (2.0 * pi * 220.0 * static_cast<double> (n) / 48000.0), 1e-6) << n;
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
    // length comes from prepare, which starts the cutoff where the knob is.
    runtime.filterCutoff = 7600.0f;
    prepare (48000.0);
    runtime.filterCutoff = 200.0f;
    bank.followSettings();

    constexpr double ratio = 0.9962180175290176;
    double previous = 7600.0;
    std::vector<double> values;

    bank.beginBlock();

    for (int n = 1; n <= 960; ++n)
    {
        bank.renderSample();
        const double value = bank.getSmoothedCutoff();
        values.push_back (value);

        if (n < 960)
        {
            ASSERT_NEAR (value / previous, ratio, 3e-7) << n;
        }

        previous = value;

        // A block in the middle of the glide sees the same knob value again.
        if (n == 512)
        {
            bank.endBlock();
            bank.followSettings();
            bank.beginBlock();
        }
    }

    EXPECT_NEAR (values[479], std::sqrt (7600.0 * 200.0), 1e-4 * std::sqrt (7600.0 * 200.0));
    EXPECT_GT (values[958], 200.0);
    EXPECT_EQ (values[959], 200.0);

    // The glide is over: the cutoff rests on the knob.
    for (int n = 0; n < 100; ++n)
    {
        bank.renderSample();
        ASSERT_EQ (bank.getSmoothedCutoff(), 200.0f) << n;
    }

    bank.endBlock();
}

TEST_F (FilterSmoother, TargetIsClampedToTheAudibleRange)
{
    // Where the 20 ms (960 samples) glide ends is the target.
    const struct { float cutoff; float target; } cases[] = {
        { 5.0f, 20.0f }, { 20.0f, 20.0f }, { 440.0f, 440.0f }, { 20000.0f, 20000.0f }, { 25000.0f, 20000.0f }, { -3.0f, 20.0f },
    };

    for (const auto& c : cases)
    {
        runtime.filterCutoff = c.cutoff;
        bank.followSettings();
        instrument.render (1000);
        EXPECT_EQ (bank.getSmoothedCutoff(), c.target) << c.cutoff;
    }
}

TEST_F (FilterSmoother, AZeroLengthRampJumps)
{
    // At 40 Hz, 20 ms is less than one sample.
    prepare (40.0);
    runtime.filterCutoff = 300.0f;
    bank.followSettings();

    for (int n = 0; n < 2; ++n)
    {
        instrument.render (1);
        EXPECT_EQ (bank.getSmoothedCutoff(), 300.0f) << n;
    }
}
