#include "support/ProcessorFixture.h"

#include <cmath>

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
        EXPECT_EQ (processor.delayBuffer.getNumChannels(), 2);
        EXPECT_EQ (processor.delayBuffer.getNumSamples(), length) << rate;
        EXPECT_EQ (processor.delayWritePosition, 0);
        EXPECT_GE (processor.sampleRate, 1.0);
        EXPECT_GE (processor.maximumBlockSize, 1);
    }
}

TEST_F (ProcessorLifecycle, PrepareForgetsHeldNotesAndStartsSmoothersAtTheirTargets)
{
    setValue ("output", -12.0f);
    setValue ("delayTime", 0.5f);
    processor.prepareToPlay (48000.0, 256);

    processor.noteStates[60].held = true;
    processor.noteStates[60].noteOnCount = 2;
    processor.sustainPedalDown = true;
    processor.noteArrivalCounter = 9;
    processor.pitchBendSemitones = 1.5f;

    processor.prepareToPlay (96000.0, 128);

    for (const auto& note : processor.noteStates)
    {
        EXPECT_FALSE (note.held);
        EXPECT_EQ (note.noteOnCount, 0);
    }
    EXPECT_FALSE (processor.sustainPedalDown);
    EXPECT_EQ (processor.noteArrivalCounter, 0u);
    EXPECT_EQ (processor.pitchBendSemitones, 0.0f);
    EXPECT_FALSE (processor.sequencerRunning);
    EXPECT_EQ (processor.stepCounter, -1);
    EXPECT_EQ (processor.liveStep.load (std::memory_order_relaxed), -1);
    EXPECT_EQ (processor.liveNote.load (std::memory_order_relaxed), -1);

    EXPECT_FALSE (processor.outputGainSmoother.isSmoothing());
    EXPECT_NEAR (processor.outputGainSmoother.getCurrentValue(), std::pow (10.0f, -12.0f / 20.0f), 1.0e-6f);
    EXPECT_NEAR (processor.delaySamplesSmoother.getCurrentValue(), 0.5f * 96000.0f, 0.1f);
    EXPECT_EQ (processor.polyphonyGainSmoother.getCurrentValue(), 1.0f);
    EXPECT_NEAR (processor.smoothedCutoff, 7600.0f, 0.01f);
}

TEST_F (ProcessorLifecycle, PrepareInvalidatesTheDisplayedPattern)
{
    const auto before = processor.mathDisplayVersion.load();
    processor.prepareToPlay (44100.0, 512);
    EXPECT_GT (processor.mathDisplayVersion.load(), before);
    EXPECT_EQ (processor.liveSequence.load() % 2, 0u) << "no write group left open";
}

TEST_F (ProcessorLifecycle, ChangeDetectorsStartFromTheCurrentSettings)
{
    setValue ("mathEnabled", 0.0f);
    setValue ("delayEnabled", 1.0f);
    setValue ("filterMode", 2.0f);
    setValue ("filterSlope", 0.0f);
    processor.prepareToPlay (44100.0, 512);

    EXPECT_FALSE (processor.lastMathEnabled);
    EXPECT_TRUE (processor.lastDelayEnabled);
    EXPECT_FALSE (processor.lastReverbEnabled);
    EXPECT_TRUE (processor.lastFilterEnabled);
    EXPECT_EQ (processor.lastFilterMode, 2);
    EXPECT_FALSE (processor.lastFilterSlope24);
}

TEST_F (ProcessorLifecycle, ABlockTakesAPendingResetAndFillsTheBuffer)
{
    // Everything a reset has to end is going: keys held under the pedal, the
    // pattern and its voices, echoes in the delay and the reverb's tail.
    setValue ("delayEnabled", 1.0f);
    setValue ("reverbEnabled", 1.0f);
    processor.prepareToPlay (44100.0, 64);

    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 64, static_cast<juce::uint8> (100)), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 1);
    for (int block = 0; block < 400; ++block)  // past the first echo ("1/8" at 120 bpm: 11025 samples)
    {
        processor.processBlock (buffer, midi);
        midi.clear();
    }
    ASSERT_TRUE (processor.sequencerRunning);
    ASSERT_TRUE (processor.sustainPedalDown);
    ASSERT_FALSE (processor.delayBufferClear);
    ASSERT_GT (buffer.getMagnitude (0, 64), 0.0f);

    processor.resetRequested = true;
    processor.noteStates[64].held = true;

    buffer.clear();
    processor.processBlock (buffer, midi);

    EXPECT_FALSE (processor.resetRequested.load());
    EXPECT_FALSE (processor.noteStates[64].held);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 64; ++i)
            EXPECT_TRUE (std::isfinite (buffer.getSample (channel, i)));

    EXPECT_FALSE (processor.sustainPedalDown);
    EXPECT_FALSE (processor.sequencerRunning);
    EXPECT_EQ (processor.liveStep.load (std::memory_order_relaxed), -1);
    for (const auto& voice : processor.voices)
        EXPECT_FALSE (voice.active) << "voices end at once, without a release";
    EXPECT_EQ (processor.delayWritePosition, 64) << "the delay line started again at the reset";
    // No voice, no echo and no reverb tail are left to sound.
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 64), 0.0f);
}

TEST_F (ProcessorLifecycle, ReleaseKeepsBuffersAllocated)
{
    processor.prepareToPlay (44100.0, 512);
    const int length = processor.delayBuffer.getNumSamples();
    processor.delayBuffer.setSample (0, 10, 0.5f);
    processor.delayBufferClear = false;
    processor.noteStates[1].held = true;

    processor.releaseResources();

    EXPECT_EQ (processor.delayBuffer.getNumSamples(), length);
    EXPECT_EQ (processor.delayBuffer.getSample (0, 10), 0.0f);
    EXPECT_FALSE (processor.noteStates[1].held);
}
