/*
 * Runs the processor through varied block sizes, sample rates, dense MIDI, parameter churn, engine
 * resets and tuning loads, and expects no heap allocation to be counted inside any processBlock
 * call. A companion test proves the counter does register an allocation, so a zero result carries
 * weight. Two more tests check that the play head sees denormals disabled during a block, and that
 * output stays finite and bounded when parameters are pushed to extreme, non-finite or
 * out-of-range values. The fixture inherits processor, prepare, run, setValue and writeRaw from
 * BlockRunner.
 */
#include "support/AllocationCounter.h"
#include "support/BlockRunner.h"
#include "support/MidiStorm.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <string>

// The audio thread must never allocate: this executable counts every
// allocation made while a block runs on the counting thread.

struct RealtimeSafety : BlockRunner
{
    // Fixed seed, so every run draws the same MIDI storms and parameter values and a failing round
    // can be replayed.
    std::mt19937 random { 20261213 };

    // Each call advances the shared generator, so successive blocks get different MIDI that is
    // still reproducible.
    juce::MidiBuffer busyMidi (int numSamples) { return makeMidiStorm (random, numSamples); }

    // Alternates between clearing the tuning and loading a seven-step equal scale.
    void loadOrResetTuning (bool load)
    {
        if (! load)
            return processor.resetTuning();

        TuningSource source;
        source.scaleFileName = "7-equal.scl";
        source.scaleText = "7 equal\n7\n";
        // Each degree is 1200 * step / 7 cents: step 1 gives about 171.43 and step 7 gives exactly
        // 1200, so the scale closes on the octave.
        for (int step = 1; step <= 7; ++step)
            source.scaleText += std::to_string (1200.0 * step / 7.0) + "\n";
        // A load counts as successful when loadTuning returns an empty optional; on failure
        // ASSERT_FALSE returns from this helper, so the parameter below is left unset.
        ASSERT_FALSE (processor.loadTuning (source).has_value());
        setValue ("tuningDegrees", 1.0f);
    }

    void randomiseParameters()
    {
        // Each parameter gets its own uniform draw in [0, 1), the normalised range, set as a host
        // would set it.
        std::uniform_real_distribution<float> unit (0.0f, 1.0f);
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (unit (random));
    }
};

TEST_F (RealtimeSafety, ProcessBlockNeverAllocates)
{
#if QUILLMERE_SANITIZED
    // GTEST_SKIP returns from the test body, so nothing below runs in sanitized builds.
    GTEST_SKIP() << "allocations are not counted under sanitizers";
#endif
    // Single-sample, odd-length and maximum-length blocks all appear, so short, unaligned and
    // full-size paths are exercised.
    const int blockSizes[] = { 1, 7, 64, 333, 512, 1024, 4096, 8192 };

    for (const double sampleRate : { 44100.0, 96000.0 })
    {
        // The maximum block of 8192 is the largest entry in blockSizes, so no block exceeds what
        // prepare announced.
        prepare (sampleRate, 8192);
        setValue ("delayEnabled", 1.0f);
        setValue ("reverbEnabled", 1.0f);

        for (int round = 0; round < 24; ++round)
        {
            // Rounds cycle through the eight sizes, so 24 rounds visit each size three times; for
            // example round 11 picks index 3, a block of 333.
            const int size = blockSizes[static_cast<size_t> (round) % std::size (blockSizes)];
            auto midi = busyMidi (size);
            // MIDI and the audio buffer are built before counting starts, so their own allocations
            // are not charged to the block.
            juce::AudioBuffer<float> buffer (2, size);

            // Engine switches, pattern invalidations and resets all happen inside the block.
            if (round % 5 == 4)
                randomiseParameters();
            // Resets land on rounds 6, 13 and 20; tuning loads on rounds 5 and 17, where round %
            // 12 == 5, and tuning resets on rounds 11 and 23.
            if (round % 7 == 6)
                processor.getEngine().requestReset();
            // A new tuning is taken inside the next block.
            if (round % 6 == 5)
                loadOrResetTuning (round % 12 == 5);

            // Cleared before each block, so the expectation sees only what this one call
            // allocated.
            allocation_counter::count = 0;
            {
                // Counting lasts only as long as this guard, and the scope closes before the
                // message stream below is built.
                CountAllocationsInScope counting;
                processor.processBlock (buffer, midi);
            }
            EXPECT_EQ (allocation_counter::count.load(), 0) << "block of " << size << " at " << sampleRate << " Hz, round " << round;
        }
    }
}

TEST_F (RealtimeSafety, TheMidiPluginsBlocksNeverAllocate)
{
#if QUILLMERE_SANITIZED
    GTEST_SKIP() << "allocations are not counted under sanitizers";
#endif
    // A separate midiOutput processor with its own play head and sample rate; the fixture's
    // processor plays no part in this test.
    QuillmereAudioProcessor midiPlugin (QuillmereAudioProcessor::Variant::midiOutput);
    TestPlayHead playHead;
    midiPlugin.setPlayHead (&playHead);
    midiPlugin.prepareToPlay (48000.0, 8192);
    const int blockSizes[] = { 1, 7, 64, 333, 512, 1024, 4096, 8192 };
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);

    // JUCE's VST3 wrapper keeps one buffer of 2048 bytes for the block's MIDI,
    // in and out; the output must fit it whatever comes in.
    juce::MidiBuffer hostBuffer;
    // Reserving 2048 bytes up front lets the reused buffer stand in for a host's fixed MIDI block.
    hostBuffer.ensureSize (2048);

    for (int round = 0; round < 96; ++round)
    {
        const int size = blockSizes[static_cast<size_t> (round) % std::size (blockSizes)];
        const auto storm = busyMidi (size);
        hostBuffer.clear();
        // A negative sample count copies every event of the storm, with no time offset.
        hostBuffer.addEvents (storm, 0, -1, 0);
        // No audio channels: this variant handles only MIDI, and the buffer just carries the block
        // length.
        juce::AudioBuffer<float> buffer (0, size);

        // Engine switches, resets, restores and transport changes all act inside the block.
        if (round % 5 == 4)
            for (auto* parameter : midiPlugin.getParameters())
                parameter->setValueNotifyingHost (unit (random));
        if (round % 7 == 6)
            midiPlugin.getEngine().requestReset();
        // Flips transport on rounds 0, 3, 6 and so on, so start and stop changes arrive inside
        // counted blocks.
        if (round % 3 == 0)
            playHead.playing = ! playHead.playing;

        allocation_counter::count = 0;
        {
            CountAllocationsInScope counting;
            // Rounds 10, 21, 32 and so on take the bypass path, which is counted as well.
            if (round % 11 == 10)
                midiPlugin.processBlockBypassed (buffer, hostBuffer);
            else
                midiPlugin.processBlock (buffer, hostBuffer);
        }
        EXPECT_EQ (allocation_counter::count.load(), 0) << "block of " << size << ", round " << round;
    }

    // playHead was declared after midiPlugin and is destroyed first, so the processor's pointer to
    // it is cleared here.
    midiPlugin.setPlayHead (nullptr);
}

TEST_F (RealtimeSafety, TheCounterSeesAllocations)
{
#if QUILLMERE_SANITIZED
    GTEST_SKIP() << "allocations are not counted under sanitizers";
#endif
    // The instrument under test must be able to fail.
    allocation_counter::count = 0;
    {
        CountAllocationsInScope counting;
        // A vector of 100 ints has to reach the heap; if the count stayed at zero, the zeros in
        // the tests above would prove nothing.
        std::vector<int> v (100);
        juce::ignoreUnused (v);
    }
    EXPECT_GT (allocation_counter::count.load(), 0);
}

TEST_F (RealtimeSafety, DenormalsAreFlushedDuringABlock)
{
    TestPlayHead playHead;
    // The play head records the denormal state when the processor queries it during the block, so
    // it must be attached before run.
    processor.setPlayHead (&playHead);
    prepare();
    run (64);
    EXPECT_TRUE (playHead.denormalsWereDisabled);
    // The local play head dies before the fixture's processor, so it is detached here.
    processor.setPlayHead (nullptr);
}

TEST_F (RealtimeSafety, OutputStaysFiniteForAnyValueAHostCanSet)
{
    // Includes values outside [0, 1] and non-finite ones, since nothing stops a host from sending
    // them.
    const float normalised[] = { 0.0f, 1.0f, -3.0f, 5.0f, std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    const double rates[] = { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 };
    const int blockSizes[] = { 1, 100, 8192 };

    // Fourteen rounds: the first seven set every parameter to normalised[round], and the next
    // seven give parameter i the value normalised[i % 7]. Rates and sizes cycle on their own, so
    // round 7 runs at 48000 Hz with blocks of 100.
    for (size_t round = 0; round < std::size (normalised) * 2; ++round)
    {
        const double sampleRate = rates[round % std::size (rates)];
        const int size = blockSizes[round % std::size (blockSizes)];
        // The round's block size is also the prepared maximum.
        prepare (sampleRate, size);

        // Every parameter at the same extreme, or alternating extremes.
        const auto& parameters = processor.getParameters();
        for (int i = 0; i < parameters.size(); ++i)
            parameters[i]->setValueNotifyingHost (round < std::size (normalised) ? normalised[round]
                                                                                   : normalised[static_cast<size_t> (i) % std::size (normalised)]);

        // Out of range by a tenth of the span, as an older or foreign host may store.
        if (round % 3 == 2)
            for (auto* each : parameters)
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (each))
                {
                    const auto& range = ranged->getNormalisableRange();
                    writeRaw (ranged->getParameterID().toRawUTF8(), (round % 2 == 0 ? range.end : range.start) + (range.end - range.start) * 0.1f * (round % 2 == 0 ? 1.0f : -1.0f));
                }

        // About one second at 48 kHz: 48000 one-sample blocks, 480 blocks of 100, and 5 of 8192,
        // with the minimum of 4 applying only to blocks above 12000 samples.
        for (int block = 0; block < std::max (4, 48000 / size); ++block)
        {
            auto midi = busyMidi (size);
            juce::AudioBuffer<float> buffer (2, size);
            processor.processBlock (buffer, midi);

            // The 64 bound catches runaway gain that stays finite; ASSERT stops at the first bad
            // sample so the log stays short.
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < size; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)) && std::abs (buffer.getSample (channel, i)) < 64.0f)
                        << "round " << round << ", block " << block << ", sample " << i << ": " << buffer.getSample (channel, i);
        }
    }
}
