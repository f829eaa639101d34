#include "sound/ScalarVoiceReference.h"
#include "sound/VoiceBank.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

// The vector lanes against the scalar voices of ScalarVoiceReference.h. A
// voice bank and the reference read the same settings and receive the same
// voice events (start, release, the wheel, silence) at the same samples, in
// the same blocks; the bank renders through the lanes, the reference one
// voice and one sample at a time. The mixes may differ by rounding only, and
// every voice must start, release and end on the same sample in both. Each
// case runs on every instruction set this machine and the build have in
// common, so the suite judges the same code everywhere.

namespace
{
struct LaneCase
{
    const char* name;
    unsigned seed;
    double sampleRate;
    int blockSize;
    bool filterOn;
    int filterMode;       // low, band, high pass, notch
    bool slope24;
    float resonance;
    float drive;          // dB
    bool osc2;
    int interval;         // index into the oscillator 2 intervals
    bool pitchWheel;
    bool sustainPedal;
    bool allNotesOff;
};

const LaneCase laneCases[] = {
    // name                       seed  rate      block filter mode slope res   drive osc2  int  wheel  pedal  off
    { "plain sines",              1,    48000.0,  512,  false, 0, false, 0.0f, 0.0f, false, 2, false, false, false },
    { "osc 2 an octave down x2",  2,    44100.0,  256,  false, 0, false, 0.0f, 0.0f, true,  0, true,  false, false },
    { "osc 2 an octave down",     3,    48000.0,  64,   true,  0, true,  0.5f, 0.0f, true,  1, false, true,  false },
    { "unison detuned",           4,    96000.0,  1024, true,  0, false, 0.2f, 3.0f, true,  2, true,  false, true  },
    { "fifth",                    5,    22050.0,  1,    true,  1, true,  0.7f, 0.0f, true,  3, false, true,  false },
    { "octave up",                6,    192000.0, 8192, true,  2, true,  1.0f, 12.0f, true, 4, true,  true,  false },
    { "twelfth",                  7,    88200.0,  37,   true,  3, true,  0.9f, 6.0f, true,  5, false, false, true  },
    { "two octaves up",           8,    32000.0,  300,  true,  3, false, 1.0f, 0.0f, true,  6, true,  false, false },
    { "low pass 12, max res",     9,    48000.0,  128,  true,  0, false, 1.0f, 0.0f, false, 2, false, true,  true  },
    { "low pass 24, max res",     10,   48000.0,  2,    true,  0, true,  1.0f, 1.5f, true,  3, true,  false, false },
    { "band pass 12",             11,   44100.0,  4096, true,  1, false, 0.6f, 9.0f, true,  1, false, false, true  },
    { "band pass 24",             12,   176400.0, 333,  true,  1, true,  0.3f, 0.0f, false, 2, true,  true,  false },
    { "high pass 12",             13,   22050.0,  17,   true,  2, false, 0.8f, 4.0f, true,  5, false, true,  false },
    { "high pass 24",             14,   64000.0,  512,  true,  2, true,  0.0f, 0.0f, true,  0, true,  false, true  },
    { "notch 12",                 15,   48000.0,  3,    true,  3, false, 0.4f, 12.0f, true, 6, true,  true,  true  },
    { "notch 24",                 16,   96000.0,  8192, true,  3, true,  1.0f, 2.0f, true,  4, false, false, false },
    { "drive only, 22.05 kHz",    17,   22050.0,  8192, true,  0, true,  0.1f, 12.0f, true, 3, true,  true,  false },
    { "blocks of one, 192 kHz",   18,   192000.0, 1,    true,  1, true,  0.95f, 5.0f, true, 2, true,  false, true  },
    { "odd blocks, 88.2 kHz",     19,   88200.0,  999,  true,  2, false, 0.5f, 0.0f, true,  4, false, true,  true  },
    { "stealing, short notes",    20,   48000.0,  160,  true,  0, true,  0.7f, 0.0f, true,  5, true,  true,  false },
    { "everything, 44.1 kHz",     21,   44100.0,  100,  true,  3, true,  0.85f, 7.0f, true, 1, true,  true,  true  },
    { "everything, 32 kHz",       22,   32000.0,  7,    true,  1, false, 0.99f, 10.0f, true, 0, true, true,  true  },
    { "filter off, pedal",        23,   48000.0,  2048, false, 0, false, 0.0f, 0.0f, true,  6, true,  true,  true  },
    { "sustain 0, release 0",     24,   44100.0,  48,   true,  2, true,  0.6f, 0.0f, true,  2, false, true,  true  },
};

// One voice event for both voice sets.
struct VoiceEvent
{
    enum Kind { noteOn, noteOff, pedalDown, pedalUp, wheel, allOff };
    int sample;
    Kind kind;
    int note = 0;
    float value = 0.0f;
};

// Random settings and events of one case, drawn from its seed.
struct CaseScript
{
    int length = 0;
    std::vector<VoiceEvent> events;
    std::vector<float> knob;  // the cutoff knob, per sample; the voices read it at the top of a block
};

CaseScript writeScript (const LaneCase& c, RuntimeParameters& r)
{
    std::mt19937 random (c.seed);
    const auto uniform = [&random] (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (random); };
    const auto chance = [&random] (double p) { return std::bernoulli_distribution (p) (random); };
    // Envelope times are sometimes zero, the stage of no length.
    const auto time = [&] (float longest) { return chance (0.15) ? 0.0f : uniform (0.0005f, longest); };

    r.attack = time (0.08f);
    r.decay = c.seed == 24 ? uniform (0.05f, 0.1f) : time (0.1f);
    r.sustain = c.seed == 24 ? 0.0f : uniform (0.0f, 1.0f);
    r.release = c.seed == 24 ? 0.0f : time (0.12f);
    r.filterAttack = time (0.1f);
    r.filterDecay = time (0.1f);
    r.filterSustain = uniform (0.0f, 1.0f);
    r.filterRelease = time (0.1f);
    r.velocityResponse = uniform (0.0f, 1.0f);
    r.osc2Enabled = c.osc2;
    r.oscBalance = uniform (0.0f, 1.0f);
    r.osc2Interval = c.interval;
    r.osc2Detune = uniform (-25.0f, 25.0f);
    r.filterEnabled = c.filterOn;
    r.filterMode = c.filterMode;
    r.filterSlope = c.slope24;
    r.filterResonance = c.resonance;
    r.filterDrive = c.drive;
    r.filterKeyTrack = uniform (0.0f, 1.0f);
    r.filterEnvAmount = uniform (-72.0f, 72.0f);

    CaseScript script;
    script.length = static_cast<int> (0.3 * c.sampleRate);

    // More notes than voices, so that some are stolen.
    const int notes = c.seed == 20 ? 60 : 30;
    for (int n = 0; n < notes; ++n)
    {
        const int start = static_cast<int> (uniform (0.0f, 0.8f) * static_cast<float> (script.length));
        const int end = start + static_cast<int> (uniform (0.002f, 0.15f) * static_cast<float> (c.sampleRate));
        const int note = static_cast<int> (uniform (21.0f, 109.0f));
        script.events.push_back ({ start, VoiceEvent::noteOn, note, uniform (0.05f, 1.0f) });
        script.events.push_back ({ end, VoiceEvent::noteOff, note });
    }

    if (c.pitchWheel)
        for (int n = 0; n < 12; ++n)
            script.events.push_back ({ static_cast<int> (uniform (0.0f, 1.0f) * static_cast<float> (script.length)),
                                       VoiceEvent::wheel, 0, uniform (-2.0f, 2.0f) });

    if (c.sustainPedal)
    {
        script.events.push_back ({ script.length / 5, VoiceEvent::pedalDown });
        script.events.push_back ({ script.length / 2, VoiceEvent::pedalUp });
    }

    if (c.allNotesOff)
        script.events.push_back ({ script.length * 2 / 3, VoiceEvent::allOff });

    std::stable_sort (script.events.begin(), script.events.end(),
                      [] (const VoiceEvent& a, const VoiceEvent& b) { return a.sample < b.sample; });

    // A knob that jumps, creeps and sometimes holds still, so that the
    // smoothed cutoff glides, turns and rests.
    float knob = uniform (20.0f, 20000.0f);
    for (int i = 0; i < script.length; ++i)
    {
        if (i % 997 == 0 && chance (0.7))
            knob = chance (0.5) ? uniform (20.0f, 20000.0f) : std::clamp (knob * std::pow (2.0f, uniform (-0.3f, 0.3f)), 20.0f, 20000.0f);
        script.knob.push_back (knob);
    }

    r.filterCutoff = script.knob.front();
    return script;
}

// Applies an event through the voice set's own calls, as the MIDI handling
// does: a held pedal keeps released keys sounding until it lifts.
template <typename Voices>
struct EventPlayer
{
    Voices& voices;
    bool pedal = false;
    std::vector<int> sustainedKeys {};

    void apply (const VoiceEvent& e)
    {
        switch (e.kind)
        {
            case VoiceEvent::noteOn:
                voices.start (e.note, e.value, false);
                break;
            case VoiceEvent::noteOff:
                if (pedal)
                    sustainedKeys.push_back (e.note);
                else
                    voices.releaseKey (e.note);
                break;
            case VoiceEvent::pedalDown:
                pedal = true;
                break;
            case VoiceEvent::pedalUp:
                pedal = false;
                for (int note : sustainedKeys)
                    voices.releaseKey (note);
                sustainedKeys.clear();
                break;
            case VoiceEvent::wheel:
                voices.setPitchBend (e.value);
                break;
            case VoiceEvent::allOff:
                voices.silenceAll();
                break;
        }
    }
};

double signalToNoiseDecibels (const std::vector<float>& reference, const std::vector<float>& measured)
{
    double signal = 0.0, noise = 0.0;
    for (size_t i = 0; i < reference.size(); ++i)
    {
        signal += static_cast<double> (reference[i]) * reference[i];
        const double difference = static_cast<double> (measured[i]) - reference[i];
        noise += difference * difference;
    }
    return noise > 0.0 ? 10.0 * std::log10 (signal / noise) : std::numeric_limits<double>::infinity();
}

// Where each voice stands: equal in both voice sets after every block.
template <typename Voices>
std::string voiceStates (const Voices& voices)
{
    std::string states;
    for (int i = 0; i < VoiceBank::size; ++i)
    {
        const auto& voice = voices.voice (i);
        states += voice.active ? std::to_string (voice.note) + ":" + std::to_string (static_cast<int> (voice.ampEnvelope.stage))
                                     + (voice.released ? "r " : " ")
                               : "- ";
    }
    return states;
}

// Plays a script in blocks, as the engine does: the knob and the settings at
// the top of each block, each event at its sample. Returns the mix, and where
// the voices stand after each block.
template <typename Voices>
std::vector<float> play (Voices& voices, RuntimeParameters& runtime, const CaseScript& script, int blockSize,
                         std::vector<std::string>& states)
{
    EventPlayer<Voices> player { voices };
    std::vector<float> mix;
    auto event = script.events.begin();

    for (int start = 0; start < script.length; start += blockSize)
    {
        runtime.filterCutoff = script.knob[static_cast<size_t> (start)];
        voices.followSettings();
        voices.beginBlock();

        for (int i = start; i < std::min (start + blockSize, script.length); ++i)
        {
            for (; event != script.events.end() && event->sample <= i; ++event)
                player.apply (*event);
            mix.push_back (voices.renderSample());
        }

        voices.endBlock();
        states.push_back (voiceStates (voices));
    }

    return mix;
}

// The instruction sets that are compiled in and run here.
std::vector<std::int64_t> laneTargets()
{
    std::vector<std::int64_t> targets;
    const std::int64_t available = VoiceLanes::availableTargets();
    for (std::int64_t bit = 1; bit != 0 && bit <= available; bit <<= 1)
        if ((available & bit) != 0)
            targets.push_back (bit);
    return targets;
}

// Restores the processor's own choice of instruction set however a test ends.
struct ScopedLaneTarget
{
    explicit ScopedLaneTarget (std::int64_t target) { EXPECT_TRUE (VoiceLanes::chooseTarget (target)); }
    ~ScopedLaneTarget() { VoiceLanes::chooseTarget (0); }
};

class VoiceLanesAgainstScalar : public ::testing::TestWithParam<LaneCase> {};

std::string laneCaseName (const ::testing::TestParamInfo<LaneCase>& caseInfo)
{
    std::string name = caseInfo.param.name;
    for (auto& character : name)
        if (! std::isalnum (static_cast<unsigned char> (character)))
            character = '_';
    return name;
}
} // namespace

TEST_P (VoiceLanesAgainstScalar, DifferByRoundingOnly)
{
    const auto& c = GetParam();

    RuntimeParameters referenceSettings;
    const auto script = writeScript (c, referenceSettings);
    ScalarVoiceReference reference (referenceSettings);
    reference.prepare (c.sampleRate);

    std::vector<std::string> expectedStates;
    const auto expected = play (reference, referenceSettings, script, c.blockSize, expectedStates);

    double energy = 0.0;
    for (float x : expected)
        energy += static_cast<double> (x) * x;
    // Quiet is fine (the measure is relative), silence is not: -90 dBFS RMS
    // still lies far above single-precision rounding.
    ASSERT_GT (energy / static_cast<double> (expected.size()), 1.0e-9) << "the case must make sound to be measured";

    const auto targets = laneTargets();
    ASSERT_FALSE (targets.empty());

    for (const auto target : targets)
    {
        const ScopedLaneTarget useTarget (target);
        ASSERT_STREQ (VoiceLanes::targetName(), hwy::TargetName (target));

        RuntimeParameters settings;
        writeScript (c, settings);
        VoiceBank lanes (settings);
        lanes.prepare (c.sampleRate);

        std::vector<std::string> states;
        const auto measured = play (lanes, settings, script, c.blockSize, states);

        ASSERT_EQ (states.size(), expectedStates.size());
        for (size_t block = 0; block < states.size(); ++block)
            ASSERT_EQ (states[block], expectedStates[block]) << hwy::TargetName (target) << ", block from " << block * static_cast<size_t> (c.blockSize);

        EXPECT_GT (signalToNoiseDecibels (expected, measured), 100.0) << hwy::TargetName (target);
    }
}

INSTANTIATE_TEST_SUITE_P (SeededSettings, VoiceLanesAgainstScalar, ::testing::ValuesIn (laneCases), laneCaseName);

//==============================================================================
// The records after a block are what the scalar voice would have left: the
// lanes hand every per-sample field back, bit for bit where no vector routine
// is involved (phases, clocks, envelopes).
TEST (VoiceLanes, HandTheVoiceRecordsBackAtTheEndOfABlock)
{
    RuntimeParameters runtime;
    runtime.osc2Enabled = true;
    runtime.filterEnabled = true;
    runtime.filterSlope = true;
    runtime.filterCutoff = 1200.0f;

    VoiceBank lanes (runtime);
    ScalarVoiceReference reference (runtime);

    const auto startVoices = [] (auto& voices)
    {
        voices.prepare (48000.0);
        for (int note : { 40, 52, 64, 76, 88 })
            voices.start (note, 0.7f, note == 64);
        voices.release (1);
        voices.followSettings();
    };

    const auto renderBlock = [] (auto& voices)
    {
        voices.beginBlock();
        for (int i = 0; i < 256; ++i)
            voices.renderSample();
        voices.endBlock();
    };

    startVoices (lanes);
    startVoices (reference);
    renderBlock (lanes);
    renderBlock (reference);

    for (int v = 0; v < 5; ++v)
    {
        const auto& a = lanes.voice (v);
        const auto& b = reference.voice (v);
        EXPECT_EQ (a.phase1, b.phase1) << v;
        EXPECT_EQ (a.phase2, b.phase2) << v;
        EXPECT_EQ (a.secondsSinceStart, b.secondsSinceStart) << v;
        EXPECT_EQ (a.secondsSinceRelease, b.secondsSinceRelease) << v;
        EXPECT_EQ (a.ampEnvelope.stage, b.ampEnvelope.stage) << v;
        EXPECT_EQ (a.ampEnvelope.level, b.ampEnvelope.level) << v;
        EXPECT_EQ (a.filterEnvelope.level, b.filterEnvelope.level) << v;
        EXPECT_EQ (a.level, b.level) << v;
        EXPECT_EQ (a.active, b.active) << v;
        EXPECT_EQ (a.filterStage1.cachedSampleRate, b.filterStage1.cachedSampleRate) << v;
        EXPECT_EQ (a.filterStage2.cachedSampleRate, b.filterStage2.cachedSampleRate) << v;
        EXPECT_NEAR (a.filterStage2.ic1, b.filterStage2.ic1, 1.0e-5f * (1.0f + std::abs (b.filterStage2.ic1))) << v;
        EXPECT_NEAR (a.filterStage1.cachedCutoff, b.filterStage1.cachedCutoff, 1.0e-4f * std::abs (b.filterStage1.cachedCutoff)) << v;
    }

    EXPECT_TRUE (lanes.voice (0).active && lanes.voice (4).active) << "the comparison needs sounding voices";

    // No lane stays live between blocks: every voice is loaded afresh at the
    // next one, so a velocity response changed in between reaches them all.
    // A lane kept live would go on with the gain it was loaded with.
    runtime.velocityResponse = 0.3f;
    renderBlock (lanes);
    renderBlock (reference);

    for (int v = 0; v < 5; ++v)
        EXPECT_EQ (lanes.voice (v).level, reference.voice (v).level) << v;
}

// The same input gives the same bits, block size and all.
TEST (VoiceLanes, RenderTheSameBitsTwice)
{
    const auto render = []
    {
        RuntimeParameters runtime;
        VoiceBank voices (runtime);
        voices.prepare (48000.0);
        std::vector<float> out;
        for (int block = 0; block < 200; ++block)
        {
            voices.followSettings();
            voices.beginBlock();
            for (int i = 0; i < 64; ++i)
            {
                if (block % 10 == 0 && i == block % 64)
                    voices.start (40 + block % 37, 100.0f / 127.0f, false);
                if (block % 10 == 5 && i == 3)
                    voices.releaseKey (40 + (block - 5) % 37);
                out.push_back (voices.renderSample());
            }
            voices.endBlock();
        }
        return out;
    };

    const auto first = render();
    EXPECT_EQ (first, render());
    EXPECT_NE (std::count (first.begin(), first.end(), 0.0f), static_cast<std::ptrdiff_t> (first.size()));
}

//==============================================================================
// The voices' envelope moves exactly as juce::ADSR: the same values, bit for
// bit, through random sequences of parameter changes, note-ons and note-offs.
struct EnvelopeCase
{
    unsigned seed;
    double sampleRate;
};

class VoiceEnvelopeAgainstJuce : public ::testing::TestWithParam<EnvelopeCase> {};

TEST_P (VoiceEnvelopeAgainstJuce, MovesAsJuceAdsrDoes)
{
    std::mt19937 random (GetParam().seed);
    const auto uniform = [&random] (float lo, float hi) { return std::uniform_real_distribution<float> (lo, hi) (random); };
    const auto pick = [&random] (int n) { return std::uniform_int_distribution<int> (0, n - 1) (random); };
    const auto time = [&] { return pick (5) == 0 ? 0.0f : uniform (0.0001f, 0.05f); };

    juce::ADSR expected;
    VoiceEnvelope envelope;
    juce::ADSR::Parameters parameters;
    expected.setSampleRate (GetParam().sampleRate);
    envelope.setSampleRate (GetParam().sampleRate);

    for (int step = 0; step < 4000; ++step)
    {
        switch (pick (40))
        {
            case 0:
            {
                parameters = { time(), time(), pick (4) == 0 ? 0.0f : uniform (0.0f, 1.0f), time() };
                expected.setParameters (parameters);
                envelope.setParameters (parameters);
                break;
            }
            case 4:
            case 5:
            case 6:
                // The voices set the same parameters again every block.
                expected.setParameters (parameters);
                envelope.setParameters (parameters);
                break;
            case 7:
            {
                // A new sample rate takes effect at the next parameters.
                const double rate = pick (2) == 0 ? GetParam().sampleRate : 2.0 * GetParam().sampleRate;
                expected.setSampleRate (rate);
                envelope.setSampleRate (rate);
                break;
            }
            case 1: expected.noteOn(); envelope.noteOn(); break;
            case 2: expected.noteOff(); envelope.noteOff(); break;
            case 3: expected.reset(); envelope.reset(); break;
            default: break;
        }

        ASSERT_EQ (envelope.getNextSample(), expected.getNextSample()) << "step " << step;
        ASSERT_EQ (envelope.isActive(), expected.isActive()) << "step " << step;
    }
}

INSTANTIATE_TEST_SUITE_P (SeededSequences, VoiceEnvelopeAgainstJuce,
                          ::testing::Values (EnvelopeCase { 1, 1000.0 }, EnvelopeCase { 2, 22050.0 },
                                             EnvelopeCase { 3, 44100.0 }, EnvelopeCase { 4, 48000.0 },
                                             EnvelopeCase { 5, 96000.0 }, EnvelopeCase { 6, 192000.0 }));
