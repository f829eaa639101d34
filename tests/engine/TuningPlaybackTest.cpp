#include "support/AllocationCounter.h"
#include "support/BlockRunner.h"
#include "support/EngineRunner.h"
#include "support/MidiStorm.h"
#include "tuning/ScalaTestText.h"
#include "tuning/Tuning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <thread>

// The instrument playing a loaded tuning. Expected frequencies come from the
// Scala rules worked out here (equal divisions, ratios on a keyboard map),
// not from the tuning library, and are compared with what the voices render.

namespace
{
using namespace ScalaTestText;

constexpr double rate = 48000.0;

TuningSource sourceOf (std::string scale, std::string mapping = {})
{
    TuningSource source;
    source.scaleText = std::move (scale);
    source.scaleFileName = "test.scl";
    source.mappingText = std::move (mapping);
    source.mappingFileName = source.mappingText.empty() ? "" : "test.kbm";
    return source;
}

std::string twelveEqual() { return scaleFile ("12 equal", equalStepPitches (12, 1200.0)); }
std::string nineteenEqual() { return scaleFile ("19 equal", equalStepPitches (19, 1200.0)); }

// Twelve equal steps as a .kbm would state the default: a 12-key map from
// key 60, A4 (key 69) at 440 Hz.
std::string defaultMapping()
{
    return linesOf ({ "! the default, stated", "12", "0", "127", "60", "69", "440.0", "12",
                      "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11" });
}

// A 5-limit just major scale on the white keys, C4 (key 60) at 261.6256 Hz,
// the black keys unmapped.
const std::vector<std::string> justMajor { "9/8", "5/4", "4/3", "3/2", "5/3", "15/8", "2/1" };
const double majorRatioValues[] = { 1.0, 9.0 / 8.0, 5.0 / 4.0, 4.0 / 3.0, 3.0 / 2.0, 5.0 / 3.0, 15.0 / 8.0 };
constexpr int whiteKeyDegree[12] = { 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6 };  // -1: x

std::string justMajorMapping()
{
    return linesOf ({ "! white keys, C = 261.6256 Hz", "12", "0", "127", "60", "60", "261.6256", "7",
                      "0", "x", "1", "x", "2", "3", "x", "4", "x", "5", "x", "6" });
}

KeyboardTuning keyboardOf (const TuningSource& source)
{
    const auto tuning = Tuning::load (source);
    EXPECT_EQ (tuning.error(), nullptr) << (tuning.error() ? tuning.error()->message() : "");
    return tuning.value() ? tuning.value()->keyboard() : KeyboardTuning {};
}

// The frequency of a steady tone from its rising zero crossings, each placed
// between its two samples on the straight line through them.
double measuredFrequency (const std::vector<float>& samples)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;

    for (std::size_t i = 1; i < samples.size(); ++i)
    {
        if (samples[i - 1] < 0.0f && samples[i] >= 0.0f)
        {
            const double at = static_cast<double> (i - 1) + samples[i - 1] / (samples[i - 1] - samples[i]);
            if (crossings == 0)
                first = at;
            last = at;
            ++crossings;
        }
    }

    return crossings < 2 ? 0.0 : (crossings - 1) * rate / (last - first);
}

double centsBetween (double a, double b) { return 1200.0 * std::log2 (a / b); }

// One key held on one plain sine (no pattern, no filter, no second
// oscillator): the tone after its attack.
struct KeyTone : EngineRunner
{
    explicit KeyTone (const KeyboardTuning& tuning)
    {
        parameters().mathEnabled = false;
        parameters().filterEnabled = false;
        parameters().osc2Enabled = false;
        parameters().attack = 0.001f;
        engine.setTuning (tuning);
        prepare (rate, 4096);
    }

    std::vector<float> play (int key, double seconds)
    {
        run (64, { { 0, on (key) } });
        runFor (static_cast<int> (0.02 * rate), 4096);

        std::vector<float> tone;
        for (int remaining = static_cast<int> (seconds * rate); remaining > 0; remaining -= 4096)
        {
            run (std::min (remaining, 4096));
            tone.insert (tone.end(), lastBlock.getReadPointer (0), lastBlock.getReadPointer (0) + lastBlock.getNumSamples());
        }

        run (64, { { 0, off (key) } });
        engine.requestReset();
        run (64);
        return tone;
    }
};

// Every key's tone within 0.1 cent of `expected` (Hz, or 0 for a key that
// must be silent). Above 0.45 of the sample rate a pitch sounds octaves lower.
void expectEveryKey (const KeyboardTuning& tuning, const std::function<double (int)>& expected)
{
    KeyTone tone (tuning);

    for (int key = 0; key < 128; ++key)
    {
        const auto samples = tone.play (key, 1.0);
        double target = expected (key);

        if (target == 0.0)
        {
            EXPECT_EQ (*std::max_element (samples.begin(), samples.end(), [] (float a, float b) { return std::abs (a) < std::abs (b); }), 0.0f)
                << "unmapped key " << key << " sounds";
            continue;
        }

        while (target > 0.45 * rate)
            target *= 0.5;

        EXPECT_NEAR (centsBetween (measuredFrequency (samples), target), 0.0, 0.1) << "key " << key << ", " << target << " Hz";
    }
}
} // namespace

TEST (TuningPlayback, EveryKeySoundsWithinATenthOfACentOfItsTuning)
{
    // 19 equal steps with key 60 as degree 0 and A4 at 440 Hz: key 69 is
    // degree 9, and each key one nineteenth of 2/1 from the next.
    expectEveryKey (keyboardOf (sourceOf (nineteenEqual())),
                    [] (int key) { return 440.0 * std::exp2 ((key - 69) / 19.0); });

    // Just major on the white keys from C = 261.6256 Hz; the black keys are silent.
    expectEveryKey (keyboardOf (sourceOf (scaleFile ("5-limit major", justMajor), justMajorMapping())),
                    [] (int key)
                    {
                        const int offset = key - 60;
                        const int octave = offset >= 0 ? offset / 12 : -((11 - offset) / 12);
                        const int degree = whiteKeyDegree[offset - 12 * octave];
                        return degree < 0 ? 0.0 : 261.6256 * majorRatioValues[degree] * std::exp2 (octave);
                    });
}

// Twelve equal steps from a .scl, with or without a .kbm stating the default
// mapping, must sound bit for bit as no tuning does: projects that load one
// to be explicit lose nothing. Random settings, keys, pedal and pitch wheel;
// the pattern stays on the chosen scale (tuningDegrees off).
TEST (TuningPlayback, TwelveEqualStepsFromFilesSoundExactlyAsNoTuning)
{
    for (const auto& source : { sourceOf (twelveEqual()), sourceOf (twelveEqual(), defaultMapping()) })
    {
        for (const unsigned seed : { 11u, 12u, 13u })
        {
            QuillmereAudioProcessor plain, tuned;
            ASSERT_FALSE (tuned.loadTuning (source).has_value());

            std::mt19937 random (seed);
            std::uniform_real_distribution<float> unit (0.0f, 1.0f);

            for (int i = 0; i < plain.getParameters().size(); ++i)
            {
                const auto value = unit (random);
                plain.getParameters()[i]->setValueNotifyingHost (value);
                tuned.getParameters()[i]->setValueNotifyingHost (value);
            }

            for (auto* processor : { &plain, &tuned })
            {
                processor->getValueTreeState().getParameter ("tuningDegrees")->setValueNotifyingHost (0.0f);
                processor->prepareToPlay (rate, 1024);
            }

            std::mt19937 midiRandom (seed);

            for (int block = 0; block < 120; ++block)
            {
                const int size = 1 + static_cast<int> (midiRandom() % 1024);
                auto midi = makeMidiStorm (midiRandom, size);
                auto midiCopy = midi;
                juce::AudioBuffer<float> a (2, size), b (2, size);
                plain.processBlock (a, midi);
                tuned.processBlock (b, midiCopy);

                for (int channel = 0; channel < 2; ++channel)
                    ASSERT_EQ (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel), sizeof (float) * static_cast<std::size_t> (size)), 0)
                        << "seed " << seed << ", block " << block << (source.hasMapping() ? ", with the .kbm" : "");
            }
        }
    }
}

// With tuningDegrees on, the pattern walks consecutive degrees of the
// tuning. On 19 equal steps under the standard mapping, consecutive keys are
// consecutive degrees, so the pattern's keys are those the chromatic scale
// gives without a tuning (both count one key per degree from the held key),
// whatever scale is chosen; and each sounds at its nineteenth of 2/1.
TEST (TuningPlayback, PatternsOnTheTuningsDegreesPlayEveryDegreeTheyAskFor)
{
    const auto play = [] (bool tuned)
    {
        EngineRunner runner;
        auto& settings = runner.parameters();
        settings.mathRange = 24;
        settings.steps = 32;
        settings.scale = tuned ? 3 : 0;  // Dorian is ignored on the tuning's degrees; Chromatic is the reference
        settings.tuningDegrees = tuned;
        settings.rate = 4;  // 1/16

        if (tuned)
            runner.engine.setTuning (keyboardOf (sourceOf (nineteenEqual())));

        runner.prepare (rate, 512);
        runner.run (512, { { 0, EngineRunner::on (60) } });

        std::vector<std::pair<int, double>> played;  // key, frequency of its voice
        for (int block = 0; block < 400; ++block)
        {
            const auto before = runner.sent.size();
            runner.run (512);
            if (runner.sent.size() > before && runner.sequencerVoice() != nullptr)
            {
                const auto* voice = runner.sequencerVoice();
                played.emplace_back (voice->note, voice->increment1 * rate / juce::MathConstants<double>::twoPi);
            }
        }

        std::vector<int> keys;
        for (const auto& event : runner.sent)
            if (event.isNoteOn())
                keys.push_back (event.bytes[1]);
        return std::pair { keys, played };
    };

    const auto [chromaticKeys, unused] = play (false);
    const auto [tunedKeys, voices] = play (true);

    ASSERT_GT (tunedKeys.size(), 32u);
    EXPECT_EQ (tunedKeys, chromaticKeys);
    EXPECT_GT (std::set<int> (tunedKeys.begin(), tunedKeys.end()).size(), 12u) << "the pattern should span more than a scale's worth of degrees";

    for (const auto& [key, frequency] : voices)
        EXPECT_NEAR (centsBetween (frequency, 440.0 * std::exp2 ((key - 69) / 19.0)), 0.0, 1.0e-6) << "key " << key;
}

// A project with a tuning: saved and restored into another instance, it
// plays the same bytes, and the files come back byte for byte (line ends
// and bytes that are not UTF-8 included). A state without a tuning brings
// back twelve equal steps.
TEST (TuningPlayback, AStateWithATuningRestoresItAndPlaysTheSameBytes)
{
    auto source = sourceOf ("! crlf and latin-1\r\n19 equal \xE9t\xE9\r\n19\r\n" + [] {
        std::string lines;
        for (const auto& pitch : equalStepPitches (19, 1200.0))
            lines += pitch + "\r\n";
        return lines;
    }());
    source.mappingText = linesOf ({ "0", "0", "127", "62", "69", "432.0", "0" });
    source.mappingFileName = "d-432.kbm";

    const auto render = [] (QuillmereAudioProcessor& processor)
    {
        processor.prepareToPlay (rate, 512);
        std::vector<float> out;
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 62, (juce::uint8) 100), 0);
        for (int block = 0; block < 200; ++block)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            processor.processBlock (buffer, midi);
            midi.clear();
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }
        return out;
    };

    QuillmereAudioProcessor saved;
    ASSERT_FALSE (saved.loadTuning (source).has_value());
    saved.getValueTreeState().getParameter ("tuningDegrees")->setValueNotifyingHost (1.0f);
    juce::MemoryBlock state;
    saved.getStateInformation (state);

    QuillmereAudioProcessor restored;
    restored.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_TRUE (restored.getTuning().current().has_value());
    EXPECT_EQ (restored.getTuning().current()->source(), source);
    EXPECT_TRUE (restored.getTuning().getRestoreProblem().isEmpty());
    EXPECT_EQ (render (saved), render (restored));

    QuillmereAudioProcessor plain;
    juce::MemoryBlock plainState;
    plain.getStateInformation (plainState);
    restored.setStateInformation (plainState.getData(), static_cast<int> (plainState.getSize()));
    EXPECT_FALSE (restored.getTuning().current().has_value());
}

// A damaged tuning in a state leaves twelve equal steps and says why; the
// parameters of the state are restored all the same.
TEST (TuningPlayback, ADamagedTuningInAStateLeavesTwelveEqualStepsAndSaysWhy)
{
    QuillmereAudioProcessor source;
    ASSERT_FALSE (source.loadTuning (sourceOf (nineteenEqual(), justMajorMapping())).has_value());
    source.getValueTreeState().getParameter ("steps")->setValueNotifyingHost (0.5f);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr);

    const struct
    {
        const char* what;
        std::function<void (juce::XmlElement&)> damage;
        const char* says;
    } cases[] = {
        { "a scale that is not Base64", [] (juce::XmlElement& t) { t.setAttribute ("scale", "%%% not base64 %%%"); }, "scale" },
        { "no scale at all", [] (juce::XmlElement& t) { t.removeAttribute ("scale"); }, "scale" },
        { "a scale whose count is wrong", [] (juce::XmlElement& t) { t.setAttribute ("scale", juce::Base64::toBase64 (juce::String ("x\n3\n100.0\n"))); }, "test.scl:" },
        { "a mapping beyond the scale", [] (juce::XmlElement& t) { t.setAttribute ("mapping", juce::Base64::toBase64 (juce::String (linesOf ({ "1", "0", "127", "60", "69", "440.0", "0", "40" })))); }, "test.kbm:" },
        { "a mapping that is not Base64", [] (juce::XmlElement& t) { t.setAttribute ("mapping", "@@"); }, "mapping" },
    };

    for (const auto& c : cases)
    {
        auto damaged = *xml;
        auto* tuning = damaged.getChildByName ("TUNING");
        ASSERT_NE (tuning, nullptr);
        c.damage (*tuning);
        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (damaged, block);

        QuillmereAudioProcessor restored;
        ASSERT_FALSE (restored.loadTuning (sourceOf (twelveEqual())).has_value());
        restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        EXPECT_FALSE (restored.getTuning().current().has_value()) << c.what;
        EXPECT_TRUE (restored.getTuning().getRestoreProblem().contains (c.says)) << c.what << ": " << restored.getTuning().getRestoreProblem();
        EXPECT_EQ (restored.getValueTreeState().getParameter ("steps")->getValue(), 0.5f) << c.what;

        // A tuning loaded afterwards clears the complaint.
        ASSERT_FALSE (restored.loadTuning (sourceOf (twelveEqual())).has_value());
        EXPECT_TRUE (restored.getTuning().getRestoreProblem().isEmpty());
    }
}

// A new tuning reaches the audio thread inside a block without an
// allocation, and a voice whose key the new tuning leaves unmapped stops.
TEST (TuningPlayback, ANewTuningIsTakenInsideABlockWithoutAllocating)
{
    EngineRunner runner;
    runner.parameters().mathEnabled = false;
    runner.prepare (rate, 512);
    runner.run (512, { { 0, EngineRunner::on (61) } });
    ASSERT_EQ (runner.activeVoices(), 1);

    const auto whiteKeys = keyboardOf (sourceOf (scaleFile ("5-limit major", justMajor), justMajorMapping()));
    runner.engine.setTuning (whiteKeys);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.ensureSize (2048);
    allocation_counter::count = 0;
    {
        CountAllocationsInScope counting;
        runner.engine.process (buffer, midi, runner.transport);
    }
#if ! QUILLMERE_SANITIZED
    EXPECT_EQ (allocation_counter::count.load(), 0);
#endif
    EXPECT_EQ (runner.engine.tuning(), whiteKeys);
    EXPECT_TRUE (runner.soundingVoices().empty() || runner.soundingVoices().front()->released) << "key 61 is unmapped now";

    const auto starts = runner.engine.voices().getStartCount();
    runner.run (512, { { 0, EngineRunner::on (63) } });
    EXPECT_EQ (runner.engine.voices().getStartCount(), starts) << "key 63 is unmapped: no voice starts";
}

// Tunings loaded and reset on one thread while another plays blocks, as an
// editor does while the host plays: every block plays one whole tuning
// (ThreadSanitizer runs this), and the last one loaded is the one that stays.
TEST (TuningPlayback, TuningsLoadedWhileBlocksPlayArriveWhole)
{
    QuillmereAudioProcessor processor;
    processor.getValueTreeState().getParameter ("tuningDegrees")->setValueNotifyingHost (1.0f);
    processor.prepareToPlay (rate, 256);

    const auto nineteen = sourceOf (nineteenEqual());
    const auto whiteKeys = sourceOf (scaleFile ("5-limit major", justMajor), justMajorMapping());
    std::atomic<bool> loading { true };

    std::thread audio ([&]
    {
        std::mt19937 random (5);
        juce::MidiBuffer midi;
        while (loading.load())
        {
            midi = makeMidiStorm (random, 256);
            juce::AudioBuffer<float> buffer (2, 256);
            processor.processBlock (buffer, midi);

            const auto& tuning = processor.getEngine().tuning();
            const bool known = tuning == KeyboardTuning {} || tuning == keyboardOf (nineteen) || tuning == keyboardOf (whiteKeys);
            ASSERT_TRUE (known) << "a block played a tuning that was never loaded whole";
        }
    });

    for (int round = 0; round < 200; ++round)
    {
        if (round % 3 == 2)
            processor.resetTuning();
        else
            ASSERT_FALSE (processor.loadTuning (round % 3 == 0 ? nineteen : whiteKeys).has_value());
    }

    ASSERT_FALSE (processor.loadTuning (nineteen).has_value());
    loading = false;
    audio.join();

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.getEngine().tuning(), keyboardOf (nineteen));
}
