#include "sound/VoiceBank.h"
#include "support/EnvelopeSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

// The voices through the bank the engine renders them with: the parameter
// record is written by hand and blocks are rendered as the engine renders
// them, without the settings the engine takes at the top of each block
// unless a test is about those.

namespace
{
constexpr double twoPi = 6.283185307179586;

struct VoiceFixture : ::testing::Test
{
    RuntimeParameters runtime;
    VoiceBank bank { runtime };

    void SetUp() override { prepare (48000.0); }

    void prepare (double rate) { bank.prepare (rate); }

    const Voice& voice (int index) const { return bank.voice (index); }

    // Attack and decay 0 with sustain 1: the envelope sits at 1 from the first
    // sample, so the output is the oscillators and the velocity gain alone.
    void useFlatEnvelope (float release = 0.45f)
    {
        setAmplitudeEnvelope (runtime, 0.0f, 0.0f, 1.0f, release);
    }

    // One block of every sounding voice. The mix passes the polyphony gain,
    // which stays at 1 while no more than one voice sounds, so a voice
    // sounding alone is heard as it is.
    std::vector<float> render (int count)
    {
        std::vector<float> out;
        bank.beginBlock();
        for (int i = 0; i < count; ++i)
            out.push_back (bank.renderSample());
        bank.endBlock();
        return out;
    }

    float renderOne() { return render (1).front(); }
};

using VoiceAllocation = VoiceFixture;
using VoiceTuning = VoiceFixture;
using VoiceOscillators = VoiceFixture;
using VoiceEnvelopes = VoiceFixture;

double noteFrequency (double pitch) { return 440.0 * std::pow (2.0, (pitch - 69.0) / 12.0); }
} // namespace

//==============================================================================
TEST_F (VoiceAllocation, TakesTheLowestFreeVoiceAndRecordsTheNote)
{
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (bank.start (60 + i, 0.8f, i % 2 == 0), i);

    bank.silence (2);
    EXPECT_EQ (bank.start (72, 0.5f, true), 2);

    const auto& v = voice (2);
    EXPECT_TRUE (v.active);
    EXPECT_TRUE (v.fromSequencer);
    EXPECT_EQ (v.note, 72);
    EXPECT_FLOAT_EQ (v.velocity, 0.5f);
    EXPECT_EQ (v.startOrder, 6u);
    EXPECT_EQ (bank.getStartCount(), 6u);
    EXPECT_FALSE (v.released);
    EXPECT_EQ (v.secondsSinceStart, 0.0);
    EXPECT_EQ (v.level, 0.0f);

    EXPECT_FALSE (voice (1).fromSequencer);
    EXPECT_EQ (voice (5).active, false);
}

TEST_F (VoiceAllocation, ClampsNoteAndVelocity)
{
    const struct { int note; float velocity; int expectedNote; float expectedVelocity; } cases[] = {
        { -5, 0.5f, 0, 0.5f },
        { 200, 1.5f, 127, 1.0f },
        { 64, -0.25f, 64, 0.0f },
        { 127, 0.0f, 127, 0.0f },
        { 0, 1.0f, 0, 1.0f },
        { 60, std::numeric_limits<float>::quiet_NaN(), 60, 0.0f },
    };

    for (const auto& c : cases)
    {
        const int index = bank.start (c.note, c.velocity, false);
        EXPECT_EQ (voice (index).note, c.expectedNote) << c.note;
        EXPECT_EQ (voice (index).velocity, c.expectedVelocity) << c.note;
    }
}

TEST_F (VoiceAllocation, TheTwentyFifthNoteStealsTheOldestVoice)
{
    for (int i = 0; i < 24; ++i)
        bank.start (40 + i, 1.0f, false);

    // Free voice 0 and refill it: it becomes the newest, so the oldest is now
    // voice 1 although voice 0 has the lower index.
    bank.silence (0);
    EXPECT_EQ (bank.start (90, 1.0f, false), 0);

    // Voice 1 has sounded for a while and is mid-envelope when it is stolen.
    render (300);
    ASSERT_GT (voice (1).level, 0.0f);

    EXPECT_EQ (bank.start (100, 0.25f, true), 1);

    const auto& stolen = voice (1);
    EXPECT_TRUE (stolen.active);
    EXPECT_EQ (stolen.note, 100);
    EXPECT_FLOAT_EQ (stolen.velocity, 0.25f);
    EXPECT_TRUE (stolen.fromSequencer);
    EXPECT_EQ (stolen.startOrder, 26u);
    EXPECT_FALSE (stolen.released);
    EXPECT_EQ (stolen.secondsSinceStart, 0.0);
    EXPECT_EQ (stolen.phase1, 0.0);
    EXPECT_EQ (stolen.filterStage1.ic1, 0.0f);
    EXPECT_EQ (stolen.filterStage1.cachedCutoff, -1.0f);

    // Taken over without a release: it starts again from silence. The other
    // 23 voices sound on in the mix, so its first sample is read from its
    // record: one step of attack up from 0, the sine one increment on from 0.
    render (1);
    EXPECT_EQ (stolen.ampEnvelope.level, stolen.ampEnvelope.attackRate);
    EXPECT_EQ (stolen.phase1, stolen.increment1);

    // The next steal takes voice 2, the oldest of those left.
    EXPECT_EQ (bank.start (101, 1.0f, false), 2);
}

TEST_F (VoiceAllocation, StealingComparesStartOrderUnsignedAndBreaksTiesByIndex)
{
    const struct { std::uint64_t orders[3]; int expected; } cases[] = {
        // voices 0, 1, 2 (all others are newer)
        { { 10, 10, 10 }, 0 },
        { { 12, 11, 11 }, 1 },
        { { 0x8000000000000000ull, 5, 0xFFFFFFFFFFFFFFF0ull }, 1 },
        { { 7, 0xFFFFFFFFFFFFFFF0ull, 3 }, 2 },
    };

    for (const auto& c : cases)
    {
        // No run of the start counter gives two voices one order or reaches
        // the top half of its range, so the orders are written into the
        // records between blocks. The bank owns them and is not const.
        for (int i = 0; i < 24; ++i)
        {
            auto& record = const_cast<Voice&> (voice (i));
            record.active = true;
            record.startOrder = i < 3 ? c.orders[i] : 0xFFFFFFFFFFFFFFFFull;
        }

        EXPECT_EQ (bank.start (60, 1.0f, false), c.expected);
    }
}

TEST_F (VoiceAllocation, HardResetReturnsEveryFieldToIdleButKeepsEnvelopeSettings)
{
    setAmplitudeEnvelope (runtime, 0.2f, 0.3f, 0.4f, 0.5f);
    setFilterEnvelope (runtime, 0.6f, 0.7f, 0.8f, 0.9f);
    const int index = bank.start (64, 0.7f, true);
    const auto& v = voice (index);
    render (100);
    bank.release (index);
    render (10);

    bank.silence (index);

    EXPECT_FALSE (v.active);
    EXPECT_FALSE (v.fromSequencer);
    EXPECT_EQ (v.note, -1);
    EXPECT_EQ (v.velocity, 0.0f);
    EXPECT_EQ (v.startOrder, 0u);
    EXPECT_FALSE (v.released);
    EXPECT_EQ (v.secondsSinceStart, 0.0);
    EXPECT_EQ (v.secondsSinceRelease, 0.0);
    EXPECT_EQ (v.level, 0.0f);
    EXPECT_EQ (v.phase1, 0.0);
    EXPECT_EQ (v.phase2, 0.0);
    EXPECT_EQ (v.increment1, 0.0);
    EXPECT_EQ (v.increment2, 0.0);
    EXPECT_FALSE (v.ampEnvelope.isActive());
    EXPECT_FALSE (v.filterEnvelope.isActive());
    auto envelope = v.ampEnvelope;
    EXPECT_EQ (envelope.getNextSample(), 0.0f);
    EXPECT_EQ (v.filterStage1.ic2, 0.0f);
    EXPECT_EQ (v.filterStage2.cachedCutoff, -1.0f);
    EXPECT_EQ (v.filterStage2.cachedSampleRate, 0.0);

    EXPECT_EQ (v.ampEnvelope.getParameters().attack, 0.2f);
    EXPECT_EQ (v.ampEnvelope.getParameters().release, 0.5f);
    EXPECT_EQ (v.filterEnvelope.getParameters().sustain, 0.8f);

    EXPECT_EQ (renderOne(), 0.0f);
    EXPECT_FALSE (v.active);
}

//==============================================================================
TEST_F (VoiceTuning, FrequenciesAreEqualTemperedAndFoldedUnderTheCeiling)
{
    // Frequencies worked out as 440 × 2^((pitch − 69) / 12), then halved while
    // above 0.45 × rate (19845 Hz at 44.1 kHz, 21600 Hz at 48 kHz, 3600 Hz at 8 kHz).
    const struct { double rate; int note; float bend; int interval; float detune; double f1; double f2; } cases[] = {
        { 48000.0, 69, 0.0f, 2, 0.0f, 440.0, 440.0 },
        // "+2 Oct" on note 127 at 44.1 kHz: 50175.4158 Hz halved twice, the same pitch as oscillator 1.
        { 44100.0, 127, 0.0f, 6, 0.0f, 12543.853951415975, 12543.853951415975 },
        // "+12th": 37589.09 Hz halved once.
        { 44100.0, 127, 0.0f, 5, 0.0f, 12543.853951415975, 37589.09029342818 / 2.0 },
        // 25 cents is a quarter semitone above a fifth.
        { 48000.0, 69, 0.0f, 3, 25.0f, 440.0, 668.8442002656105 },
        { 48000.0, 69, 0.0f, 2, 25.0f, 440.0, 446.39994737251044 },
        { 48000.0, 69, 0.0f, 2, -1200.0f, 440.0, 220.0 },
        // The bend moves both oscillators.
        { 48000.0, 60, 2.0f, 1, 0.0f, 293.6647679174076, 146.8323839587038 },
        { 48000.0, 60, -2.0f, 4, 0.0f, 233.08188075904496, 466.1637615180899 },
        { 48000.0, 0, 0.0f, 0, 0.0f, 8.175798915643707, 2.0439497289109267 },
        // Either side of the ceiling: 19912.13 Hz is above 19845 and drops an
        // octave, 18794.55 Hz stays; 22350.61 Hz is above 21600 at 48 kHz.
        { 44100.0, 123, 0.0f, 4, 0.0f, 9956.06347910659, 9956.06347910659 },
        { 44100.0, 122, 0.0f, 4, 0.0f, 9397.272573357044, 18794.54514671409 },
        { 48000.0, 125, 0.0f, 4, 0.0f, 11175.303405856126, 11175.303405856126 },
        // Folding by octaves at a low rate: 4186.01 Hz becomes 2093.00 Hz.
        { 8000.0, 108, 0.0f, 2, 0.0f, 4186.009044809578 / 2.0, 4186.009044809578 / 2.0 },
        { 8000.0, 100, 0.0f, 4, 0.0f, 2637.02045530296, 2637.02045530296 },
    };

    for (const auto& c : cases)
    {
        prepare (c.rate);
        runtime.osc2Interval = c.interval;
        runtime.osc2Detune = c.detune;
        bank.setPitchBend (c.bend);

        const auto& v = voice (bank.start (c.note, 1.0f, false));

        EXPECT_NEAR (v.increment1, twoPi * c.f1 / c.rate, 1e-12 * twoPi) << c.note << " rate " << c.rate;
        EXPECT_NEAR (v.increment2, twoPi * c.f2 / c.rate, 1e-12 * twoPi) << c.note << " interval " << c.interval;

        bank.silence (0);
    }
}

TEST_F (VoiceTuning, RetuningKeepsPhasesAndReachesReleasingVoicesButNotIdleOnes)
{
    runtime.osc2Enabled = true;
    const auto& held = voice (bank.start (69, 1.0f, false));
    const auto& releasing = voice (bank.start (57, 1.0f, false));
    render (37);
    bank.release (1);

    const double heldPhase = held.phase1;
    const double releasingPhase = releasing.phase2;

    // The wheel retunes at once; the interval reaches the voices with the
    // next block's settings.
    bank.setPitchBend (2.0f);
    runtime.osc2Interval = 4;
    bank.followSettings();

    EXPECT_NEAR (held.increment1, twoPi * noteFrequency (71.0) / 48000.0, 1e-12);
    EXPECT_NEAR (held.increment2, twoPi * noteFrequency (83.0) / 48000.0, 1e-12);
    EXPECT_NEAR (releasing.increment1, twoPi * noteFrequency (59.0) / 48000.0, 1e-12);
    EXPECT_NEAR (releasing.increment2, twoPi * noteFrequency (71.0) / 48000.0, 1e-12);
    EXPECT_EQ (held.phase1, heldPhase);
    EXPECT_EQ (releasing.phase2, releasingPhase);
    EXPECT_EQ (voice (2).increment1, 0.0);

    // The pitch wheel's own path: tuning the sounding voices straight away.
    bank.setPitchBend (-1.0f);
    EXPECT_NEAR (held.increment1, twoPi * noteFrequency (68.0) / 48000.0, 1e-12);
    EXPECT_EQ (held.phase1, heldPhase);
}

TEST_F (VoiceTuning, AnAbsurdDetuneSilencesTheOscillatorInsteadOfHanging)
{
    runtime.osc2Detune = 3.0e38f;
    const auto& v = voice (bank.start (60, 1.0f, false));

    EXPECT_EQ (v.increment2, 0.0);
    EXPECT_NEAR (v.increment1, twoPi * noteFrequency (60.0) / 48000.0, 1e-12);
}

//==============================================================================
TEST_F (VoiceOscillators, TheFirstSampleOfANewVoiceIsSilent)
{
    // Default patch (attack 10 ms, filter on) and a flat envelope with the
    // filter off: both begin at phase 0.
    bank.start (60, 1.0f, false);
    EXPECT_EQ (renderOne(), 0.0f);
    EXPECT_NE (renderOne(), 0.0f);
    bank.silence (0);

    useFlatEnvelope();
    runtime.filterEnabled = false;
    bank.start (81, 1.0f, false);
    EXPECT_EQ (renderOne(), 0.0f);
    // The lanes' sine is a double accurate to a few units in its last place,
    // so 1e-7 still holds against the library's.
    EXPECT_NEAR (renderOne(), 0.34 * std::sin (twoPi * 880.0 / 48000.0), 1e-7);
}

TEST_F (VoiceOscillators, BalanceMixesTheTwoSines)
{
    // Note 69 (440 Hz) with oscillator 2 an octave up (880 Hz); filter off.
    const struct { bool osc2; float balance; double weight1; double weight2; } cases[] = {
        { true, 0.0f, 1.0, 0.0 },
        { true, 1.0f, 0.0, 1.0 },
        { true, 0.25f, 0.75, 0.25 },
        { true, 0.3f, 0.7, 0.3 },
        { false, 1.0f, 1.0, 0.0 },
        { false, 0.5f, 1.0, 0.0 },
    };

    useFlatEnvelope();
    runtime.filterEnabled = false;
    runtime.osc2Interval = 4;

    for (const auto& c : cases)
    {
        runtime.osc2Enabled = c.osc2;
        runtime.oscBalance = c.balance;
        const int index = bank.start (69, 1.0f, false);
        const auto out = render (400);

        for (int n = 0; n < 400; ++n)
        {
            const double expected = 0.34 * (c.weight1 * std::sin (twoPi * 440.0 * n / 48000.0)
                                             + c.weight2 * std::sin (twoPi * 880.0 * n / 48000.0));
            ASSERT_NEAR (out[static_cast<size_t> (n)], expected, 1e-6) << "balance " << c.balance << " sample " << n;
        }

        bank.silence (index);
    }
}

TEST_F (VoiceOscillators, PhasesStayInRangeAndOscillatorTwoRunsWhileSwitchedOff)
{
    useFlatEnvelope();
    runtime.osc2Enabled = false;
    runtime.osc2Interval = 3;
    const auto& v = voice (bank.start (127, 1.0f, false));

    const double increment1 = v.increment1;
    const double increment2 = v.increment2;
    ASSERT_GT (increment2, 1.0);

    // Blocks of one sample, so that the record shows every phase.
    for (int n = 1; n <= 5000; ++n)
    {
        render (1);
        ASSERT_GE (v.phase1, 0.0);
        ASSERT_LT (v.phase1, twoPi);
        ASSERT_GE (v.phase2, 0.0);
        ASSERT_LT (v.phase2, twoPi);
    }

    EXPECT_NEAR (v.phase1, std::fmod (5000.0 * increment1, twoPi), 1e-9);
    EXPECT_NEAR (v.phase2, std::fmod (5000.0 * increment2, twoPi), 1e-9);
}

TEST_F (VoiceOscillators, VelocityGainFollowsTheResponse)
{
    // g = 1 + (velocity − 1) × response scales the output; the voice's level
    // is the envelope (held at 1 here) times g, clamped to 0 … 1.
    const struct { float velocity; float response; float gain; float level; } cases[] = {
        { 0.5f, 0.72f, 0.64f, 0.64f },
        { 0.5f, 0.0f, 1.0f, 1.0f },
        { 0.5f, 1.0f, 0.5f, 0.5f },
        { 1.0f, 0.72f, 1.0f, 1.0f },
        { 0.0f, 1.0f, 0.0f, 0.0f },
        { 0.0f, 0.72f, 0.28f, 0.28f },
        { 1.5f, 1.0f, 1.0f, 1.0f },     // velocity clamped to 1
        { 0.25f, 0.4f, 0.7f, 0.7f },
        // Responses outside 0 … 1, as a host may store them.
        { 0.0f, 2.0f, -1.0f, 0.0f },
        { 0.0f, -1.0f, 2.0f, 1.0f },
    };

    useFlatEnvelope();
    runtime.filterEnabled = false;

    for (const auto& c : cases)
    {
        runtime.velocityResponse = c.response;
        const int index = bank.start (69, c.velocity, false);

        EXPECT_EQ (renderOne(), 0.0f);
        EXPECT_NEAR (voice (index).level, c.level, 1e-6) << c.velocity << ", " << c.response;
        EXPECT_NEAR (renderOne(), 0.34 * c.gain * std::sin (twoPi * 440.0 / 48000.0), 1e-7);

        bank.silence (index);
    }
}

//==============================================================================
TEST_F (VoiceEnvelopes, AttackRisesLinearlyAndClocksCount)
{
    setAmplitudeEnvelope (runtime, 0.01f, 0.35f, 0.68f, 0.45f);
    runtime.velocityResponse = 0.0f;
    const int index = bank.start (60, 1.0f, false);
    const auto& v = voice (index);

    // 480 samples of attack: 1 / 480 per sample.
    render (240);
    EXPECT_NEAR (v.level, 0.5f, 1e-4);
    EXPECT_NEAR (v.secondsSinceStart, 0.005, 1e-12);
    EXPECT_EQ (v.secondsSinceRelease, 0.0);

    bank.release (index);
    EXPECT_TRUE (v.released);
    render (48);
    EXPECT_NEAR (v.secondsSinceRelease, 0.001, 1e-12);

    // A second note-off does not restart the release clock.
    bank.release (index);
    render (48);
    EXPECT_NEAR (v.secondsSinceRelease, 0.002, 1e-12);
    EXPECT_NEAR (v.secondsSinceStart, 0.005 + 0.002, 1e-12);
}

TEST_F (VoiceEnvelopes, ReleaseZeroFreesTheVoiceOnItsNextSample)
{
    useFlatEnvelope (0.0f);
    const int index = bank.start (60, 1.0f, false);
    const auto& v = voice (index);
    render (10);

    bank.release (index);
    EXPECT_TRUE (v.active);
    EXPECT_FALSE (v.ampEnvelope.isActive());

    EXPECT_EQ (renderOne(), 0.0f);
    EXPECT_FALSE (v.active);
    EXPECT_EQ (v.note, -1);

    // With a release time the voice goes on sounding.
    useFlatEnvelope (0.45f);
    const int tailIndex = bank.start (60, 1.0f, false);
    render (10);
    bank.release (tailIndex);
    EXPECT_NE (renderOne(), 0.0f);
    EXPECT_TRUE (voice (tailIndex).active);
}

TEST_F (VoiceEnvelopes, SustainZeroReleaseRunsAtItsNoteOffRateUntilTheNextBlock)
{
    // Attack 0, decay 1 s to sustain 0, release 0.5 s, at 48 kHz.
    setAmplitudeEnvelope (runtime, 0.0f, 1.0f, 0.0f, 0.5f);
    runtime.filterEnabled = false;
    const int index = bank.start (60, 1.0f, false);
    const auto& v = voice (index);

    render (100);
    const float atNoteOff = v.level;
    EXPECT_NEAR (atNoteOff, 1.0 - 100.0 / 48000.0, 1e-5);

    // Released during the decay: value / (0.5 s × 48000) per sample.
    bank.release (index);
    render (10);
    EXPECT_NEAR (v.level, atNoteOff * (1.0 - 10.0 / 24000.0), 1e-6);
    EXPECT_TRUE (v.active);

    // The next block pushes the settings again: sustain / release is 0, so
    // the envelope is over.
    bank.followSettings();
    EXPECT_FALSE (v.ampEnvelope.isActive());
    EXPECT_EQ (renderOne(), 0.0f);
    EXPECT_FALSE (v.active);
}

TEST_F (VoiceEnvelopes, AReleasingVoiceTakesTheSustainRateAtTheNextBlock)
{
    // Attack 1 s, sustain 0.25, release 10 ms at 48 kHz; released halfway up
    // the attack, so the note-off rate (0.5 / 480) is twice the rate the next
    // block sets (0.25 / 480).
    setAmplitudeEnvelope (runtime, 1.0f, 1.0f, 0.25f, 0.01f);
    runtime.filterEnabled = false;
    const int index = bank.start (60, 1.0f, false);
    const auto& v = voice (index);

    render (24000);
    ASSERT_NEAR (v.level, 0.5f, 2e-3);
    const float atNoteOff = v.level;

    bank.release (index);
    render (1);
    const float first = v.level;
    render (1);
    EXPECT_NEAR (atNoteOff - first, atNoteOff / 480.0f, 1e-6);
    EXPECT_NEAR (first - v.level, atNoteOff / 480.0f, 1e-6);

    bank.followSettings();
    const float before = v.level;
    render (1);
    EXPECT_NEAR (before - v.level, 0.25f / 480.0f, 1e-6);
}

TEST_F (VoiceEnvelopes, JuceAdsrMovesStatesAsTheVoicesExpect)
{
    // The rules the voices rely on, checked on the framework's envelope at
    // 1 kHz so that rates are round numbers.
    juce::ADSR adsr;
    adsr.setSampleRate (1000.0);

    // Attack 0.1 s (0.01 per sample), decay 0.1 s to 0.5 (0.005 per sample).
    adsr.setParameters ({ 0.1f, 0.1f, 0.5f, 0.2f });
    adsr.noteOn();
    for (int i = 0; i < 10; ++i)
        adsr.getNextSample();
    EXPECT_NEAR (adsr.getNextSample(), 0.11f, 1e-6);

    // Attack time set to 0 mid-attack: on to decay at once, value kept; the
    // next decay step lands below the sustain level and snaps to it.
    adsr.setParameters ({ 0.0f, 0.1f, 0.5f, 0.2f });
    EXPECT_NEAR (adsr.getNextSample(), 0.5f, 1e-6);

    // Sustain follows a changed level.
    adsr.setParameters ({ 0.0f, 0.1f, 0.3f, 0.2f });
    EXPECT_NEAR (adsr.getNextSample(), 0.3f, 1e-6);

    // Note-off: rate = value / (0.2 s × 1000).
    adsr.noteOff();
    EXPECT_NEAR (adsr.getNextSample(), 0.3f - 0.3f / 200.0f, 1e-6);

    // Note-on with attack 0 and decay: starts at 1 in decay.
    adsr.reset();
    adsr.setParameters ({ 0.0f, 0.1f, 0.5f, 0.2f });
    adsr.noteOn();
    EXPECT_NEAR (adsr.getNextSample(), 0.995f, 1e-6);

    // Note-on with attack and decay 0: straight to sustain.
    adsr.reset();
    adsr.setParameters ({ 0.0f, 0.0f, 0.4f, 0.2f });
    adsr.noteOn();
    EXPECT_NEAR (adsr.getNextSample(), 0.4f, 1e-6);

    // Release reaching 0 becomes idle and yields 0 (float rounding may leave
    // a sliver for one more sample); note-off when idle does nothing.
    adsr.setParameters ({ 0.0f, 0.0f, 0.4f, 0.002f });
    adsr.noteOff();
    EXPECT_NEAR (adsr.getNextSample(), 0.2f, 1e-6);

    float last = 1.0f;
    int samples = 0;
    while (adsr.isActive() && samples < 5)
    {
        last = adsr.getNextSample();
        ++samples;
    }
    EXPECT_FALSE (adsr.isActive());
    EXPECT_LE (samples, 2);
    EXPECT_EQ (last, 0.0f);
    adsr.noteOff();
    EXPECT_FALSE (adsr.isActive());
    EXPECT_EQ (adsr.getNextSample(), 0.0f);
}
