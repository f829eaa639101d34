#include "engine/VoicePublisher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// What the envelope view reads of the voices: a copy the audio thread
// publishes after each block, which a reader takes without ever waiting.

TEST (VoicePublisher, PublishesTheVoicesAsTheBankLeftThem)
{
    RuntimeParameters parameters;
    parameters.attack = 0.02f;
    VoiceBank bank (parameters);
    bank.prepare (48000.0);
    bank.followSettings();
    bank.start (60, 0.8f, false);
    const int second = bank.start (67, 0.5f, true);

    bank.beginBlock();
    for (int i = 0; i < 480; ++i)
        bank.renderSample();
    bank.endBlock();
    bank.release (second);

    VoicePublisher publisher;
    publisher.publish (bank, parameters);

    VoiceActivity copy;
    ASSERT_TRUE (publisher.read (copy));
    EXPECT_EQ (copy.attack, 0.02f);
    EXPECT_EQ (copy.decay, parameters.decay);
    EXPECT_EQ (copy.release, parameters.release);

    for (int i = 0; i < VoiceActivity::numVoices; ++i)
    {
        const auto& voice = bank.voice (i);
        const auto& published = copy.voices[static_cast<size_t> (i)];
        EXPECT_EQ (published.active, voice.active) << i;
        EXPECT_EQ (published.released, voice.released) << i;
        EXPECT_EQ (published.note, voice.note) << i;
        EXPECT_EQ (published.level, voice.level) << i;
        EXPECT_EQ (published.secondsSinceStart, voice.secondsSinceStart) << i;
        EXPECT_EQ (published.secondsSinceRelease, voice.secondsSinceRelease) << i;
    }

    EXPECT_TRUE (copy.voices[1].released);
    EXPECT_NEAR (copy.voices[0].secondsSinceStart, 0.01, 1.0e-9);
}

TEST (VoicePublisher, ACopyIsNeverTornAndAFailedReadKeepsTheLastOne)
{
    // The writer labels every publication with one number in three fields; a
    // copy that mixed two publications would hold two different numbers.
    RuntimeParameters parameters;
    VoiceBank bank (parameters);
    bank.prepare (48000.0);

    RuntimeParameters first;
    first.attack = first.decay = first.release = 0.0f;
    VoicePublisher publisher;
    publisher.publish (bank, first);

    std::atomic<bool> stop { false };
    std::atomic<int> spinner { 0 };
    std::thread audio ([&]
    {
        RuntimeParameters labels;
        for (float label = 1.0f; ! stop; label += 1.0f)
        {
            labels.attack = labels.decay = labels.release = label;
            publisher.publish (bank, labels);

            // Publications come once a block, with the block's work between
            // them; a writer that did nothing but publish would leave a
            // reader only refusals (which it survives, but proves nothing).
            for (int spin = 0; spin < 2000; ++spin)
                spinner.fetch_add (1, std::memory_order_relaxed);
        }
    });

    VoiceActivity copy;
    int whole = 0, refused = 0, torn = 0, lost = 0;

    // Reads go on past 200 000 until one has come whole: on a loaded machine
    // the writer can be descheduled in the middle of a publication for longer
    // than 200 000 reads take, and every read in that time is refused.
    for (int i = 0; i < 200000 || (whole == 0 && i < 100000000); ++i)
    {
        const auto before = copy;

        if (publisher.read (copy))
        {
            ++whole;
            torn += copy.attack != copy.decay || copy.attack != copy.release ? 1 : 0;
        }
        else
        {
            ++refused;
            lost += copy.attack != before.attack || copy.release != before.release ? 1 : 0;
        }
    }

    stop = true;
    audio.join();

    EXPECT_GT (whole, 0);
    EXPECT_EQ (torn, 0);
    EXPECT_EQ (lost, 0);
    RecordProperty ("refusedReads", refused);
}
