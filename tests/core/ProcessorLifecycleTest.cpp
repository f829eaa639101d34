#include "support/ProcessorFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

using ProcessorLifecycle = ProcessorFixture;

TEST_F (ProcessorLifecycle, AnswersTheHostAsAnInstrument)
{
    EXPECT_EQ (processor.getName(), "Quillmere");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 10.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Init");
    EXPECT_EQ (processor.getProgramName (processor.getNumPrograms()), "");
    EXPECT_EQ (processor.getProgramName (-1), "");

    // The programs only load presets; their names are the presets' own.
    processor.changeProgramName (0, "Other");
    processor.changeProgramName (3, "Other");
    EXPECT_EQ (processor.getProgramName (0), "Init");
    EXPECT_NE (processor.getProgramName (3), "Other");

    // A program that does not exist changes nothing.
    const auto before = allValues();
    processor.setCurrentProgram (processor.getNumPrograms());
    processor.setCurrentProgram (-1);
    EXPECT_EQ (allValues(), before);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}

TEST_F (ProcessorLifecycle, HasOneStereoOutputNamedOutputAndNoInput)
{
    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (processor.getBus (false, 0)->isEnabledByDefault());
}

TEST_F (ProcessorLifecycle, AcceptsMonoOrStereoOutputOnly)
{
    const std::pair<juce::AudioChannelSet, bool> layouts[] = {
        { juce::AudioChannelSet::mono(), true },
        { juce::AudioChannelSet::stereo(), true },
        { juce::AudioChannelSet::disabled(), false },
        { juce::AudioChannelSet::createLCR(), false },
        { juce::AudioChannelSet::quadraphonic(), false },
        { juce::AudioChannelSet::create5point1(), false },
    };

    for (const auto& [set, accepted] : layouts)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (set);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), accepted) << set.getDescription();
    }

    juce::AudioProcessor::BusesLayout noOutputBus;
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noOutputBus));
}

TEST_F (ProcessorLifecycle, PrepareSizesTheDelayForFourSecondsPlusABlock)
{
    const std::tuple<double, int, int> cases[] = {
        // rate, block, samples per channel = ceil (4 × rate) + block + 4
        { 44100.0, 512, 176400 + 512 + 4 },
        { 48000.0, 1, 192000 + 1 + 4 },
        { 22050.5, 64, 88202 + 64 + 4 },
        { 0.0, 0, 4 + 1 + 4 },  // raised to a rate of 1 and a block of 1
    };

    for (const auto& [rate, block, length] : cases)
    {
        processor.prepareToPlay (rate, block);
        auto& engine = processor.getEngine();
        EXPECT_EQ (engine.delay().getLine().getNumChannels(), 2);
        EXPECT_EQ (engine.delay().getLength(), length) << rate;
        EXPECT_EQ (engine.delay().getWritePosition(), 0);
        EXPECT_GE (engine.getSampleRate(), 1.0);
    }
}

TEST_F (ProcessorLifecycle, PrepareForgetsHeldNotesAndStartsSmoothersAtTheirTargets)
{
    setValue ("output", -12.0f);
    setValue ("delayTime", 0.5f);
    processor.prepareToPlay (48000.0, 256);
    auto& engine = processor.getEngine();

    // A key pressed twice, nine arrivals, keys under the pedal, the wheel
    // bent by 1.5 semitones and the pattern playing.
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        for (const int note : { 60, 60, 62, 64, 65, 67, 69, 71, 72 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, static_cast<juce::uint8> (100)), 0);
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 8192 + 6144), 0);
        processor.processBlock (buffer, midi);
    }
    ASSERT_TRUE (engine.keys().state (60).held);
    ASSERT_EQ (engine.keys().state (60).noteOnCount, 2);
    ASSERT_EQ (engine.keys().state (72).arrivalNumber, 9u);
    ASSERT_TRUE (engine.keys().isPedalDown());
    ASSERT_EQ (engine.voices().getPitchBend(), 1.5f);
    ASSERT_TRUE (engine.sequencer().isRunning());

    processor.prepareToPlay (96000.0, 128);

    for (int note = 0; note < KeyState::numNotes; ++note)
    {
        EXPECT_FALSE (engine.keys().state (note).held) << note;
        EXPECT_EQ (engine.keys().state (note).noteOnCount, 0) << note;
    }
    EXPECT_FALSE (engine.keys().isPedalDown());
    EXPECT_EQ (engine.voices().getPitchBend(), 0.0f);
    EXPECT_FALSE (engine.sequencer().isRunning());
    EXPECT_EQ (engine.sequencer().getStep(), -1);
    const auto snapshot = engine.patternSnapshot();
    EXPECT_EQ (snapshot.liveStep, -1);
    EXPECT_EQ (snapshot.liveNote, -1);

    const float outputGain = engine.output().getCurrentGain();
    EXPECT_NEAR (outputGain, std::pow (10.0f, -12.0f / 20.0f), 1.0e-6f);
    EXPECT_NEAR (engine.delay().getCurrentDelaySamples(), 0.5f * 96000.0f, 0.1f);
    EXPECT_NEAR (engine.voices().getSmoothedCutoff(), 7600.0f, 0.01f);

    // The polyphony gain starts at its target for a lone voice, 1: a voice
    // started now sounds exactly as one started after the gain has long
    // settled, with no glide at its start.
    auto& voices = engine.voices();
    const auto render = [&voices] (int numSamples)
    {
        std::vector<float> samples;
        voices.beginBlock();
        for (int i = 0; i < numSamples; ++i)
            samples.push_back (voices.renderSample());
        voices.endBlock();
        return samples;
    };
    const int firstVoice = voices.start (69, 1.0f, false);
    const auto fromPrepare = render (256);
    ASSERT_GT (*std::max_element (fromPrepare.begin(), fromPrepare.end()), 0.0f);
    render (9600);  // 100 ms, far beyond the gain's 15 ms glide
    voices.silence (firstVoice);
    voices.start (69, 1.0f, false);
    EXPECT_EQ (render (256), fromPrepare);
    voices.silenceAll();

    // The first block neither ramps the output gain nor continues the count of arrivals.
    {
        juce::AudioBuffer<float> buffer (2, 128);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0);
        processor.processBlock (buffer, midi);
    }
    EXPECT_EQ (engine.output().getCurrentGain(), outputGain);
    EXPECT_EQ (engine.keys().state (60).arrivalNumber, 1u);
}

TEST_F (ProcessorLifecycle, PrepareInvalidatesTheDisplayedPattern)
{
    const auto before = processor.getEngine().patternSnapshot().version;
    processor.prepareToPlay (44100.0, 512);
    // A copy waits out any write group still open, so this one returning at
    // all shows prepare closed every group it opened.
    EXPECT_GT (processor.getEngine().patternSnapshot().version, before);
}

TEST_F (ProcessorLifecycle, ChangeDetectorsStartFromTheCurrentSettings)
{
    setValue ("mathEnabled", 0.0f);
    setValue ("delayEnabled", 1.0f);
    setValue ("filterMode", 2.0f);
    setValue ("filterSlope", 0.0f);
    processor.prepareToPlay (44100.0, 512);
    auto& engine = processor.getEngine();

    // The filter as prepared (on, mode 2, 12 dB) is no switch of topology: a
    // voice that sounded before the first look at the settings keeps its
    // filter's state through it.
    auto& voices = engine.voices();
    const int index = voices.start (60, 1.0f, false);
    voices.beginBlock();
    for (int i = 0; i < 64; ++i)
        voices.renderSample();
    voices.endBlock();
    const auto filterBefore = voices.voice (index).filterStage1;
    ASSERT_NE (filterBefore.ic1, 0.0f);
    voices.followSettings();
    EXPECT_EQ (voices.voice (index).filterStage1.ic1, filterBefore.ic1);
    EXPECT_EQ (voices.voice (index).filterStage1.ic2, filterBefore.ic2);
    voices.silenceAll();

    // The reverb as prepared is off: only a switch from on to off drops its
    // tail, so a tail made while it was briefly on survives the first look.
    auto& record = engine.parameters();
    juce::AudioBuffer<float> reverbed (2, 4096);
    reverbed.clear();
    reverbed.setSample (0, 0, 1.0f);
    reverbed.setSample (1, 0, 1.0f);
    record.reverbEnabled = true;
    engine.output().processReverb (reverbed);
    record.reverbEnabled = false;
    engine.output().followSwitch();
    record.reverbEnabled = true;
    engine.output().followSwitch();
    reverbed.clear();
    engine.output().processReverb (reverbed);
    EXPECT_GT (reverbed.getMagnitude (0, 4096), 0.0f) << "the reverb's tail was dropped";
    record.reverbEnabled = false;
    engine.output().reset();

    // The delay as prepared is on: switched off, it drops its echoes.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    engine.delay().process (buffer, 120.0);
    ASSERT_FALSE (engine.delay().isKnownClear());
    setValue ("delayEnabled", 0.0f);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (engine.delay().isKnownClear());
    EXPECT_EQ (engine.delay().getHeldMagnitude(), 0.0f);
}

TEST_F (ProcessorLifecycle, ABlockTakesAPendingResetAndFillsTheBuffer)
{
    // Everything a reset has to end is going: keys held under the pedal, the
    // pattern and its voices, echoes in the delay and the reverb's tail.
    setValue ("delayEnabled", 1.0f);
    setValue ("reverbEnabled", 1.0f);
    processor.prepareToPlay (44100.0, 64);
    auto& engine = processor.getEngine();

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, static_cast<juce::uint8> (100)), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 1);
    for (int block = 0; block < 400; ++block)  // past the first echo ("1/8" at 120 bpm: 11025 samples)
    {
        processor.processBlock (buffer, midi);
        midi.clear();
    }
    ASSERT_TRUE (engine.sequencer().isRunning());
    ASSERT_TRUE (engine.keys().isPedalDown());
    ASSERT_TRUE (engine.keys().state (64).held);
    ASSERT_FALSE (engine.delay().isKnownClear());
    ASSERT_GT (buffer.getMagnitude (0, 64), 0.0f);

    engine.requestReset();

    buffer.clear();
    processor.processBlock (buffer, midi);

    EXPECT_FALSE (engine.isResetPending());
    EXPECT_FALSE (engine.keys().state (64).held);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 64; ++i)
            EXPECT_TRUE (std::isfinite (buffer.getSample (channel, i)));

    EXPECT_FALSE (engine.keys().isPedalDown());
    EXPECT_FALSE (engine.sequencer().isRunning());
    EXPECT_EQ (engine.patternSnapshot().liveStep, -1);
    for (int i = 0; i < VoiceBank::size; ++i)
        EXPECT_FALSE (engine.voices().voice (i).active) << "voices end at once, without a release";
    EXPECT_EQ (engine.delay().getWritePosition(), 64) << "the delay line started again at the reset";
    // No voice, no echo and no reverb tail are left to sound.
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 0.0f);
}

TEST_F (ProcessorLifecycle, ReleaseKeepsBuffersAllocated)
{
    setValue ("delayEnabled", 1.0f);
    processor.prepareToPlay (44100.0, 512);
    auto& engine = processor.getEngine();
    const int length = engine.delay().getLength();

    // A key down and its sound in the delay line.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 1, static_cast<juce::uint8> (100)), 0);
    processor.processBlock (buffer, midi);
    ASSERT_NE (engine.delay().getLine().getSample (0, 10), 0.0f);
    ASSERT_TRUE (engine.keys().state (1).held);

    processor.releaseResources();

    EXPECT_EQ (engine.delay().getLength(), length);
    EXPECT_EQ (engine.delay().getHeldMagnitude(), 0.0f);
    EXPECT_FALSE (engine.keys().state (1).held);
}
