#pragma once

#include "engine/VoiceActivity.h"
#include "parameters/RuntimeParameters.h"
#include "sound/VoiceBank.h"

#include <array>
#include <atomic>
#include <cstdint>

// Publishes the voices' envelope positions once a block for the editor, as
// relaxed atomics under a sequence counter: the audio thread never waits for
// a reader, and a reader never waits for the audio thread. A reader that
// keeps meeting a write in progress gives up after a few tries and keeps the
// copy it had, so even a writer stopped in the middle of a block cannot
// freeze the editor.
class VoicePublisher
{
public:
    static_assert (VoiceActivity::numVoices == VoiceBank::size);

    // Audio thread, after the block's voices are whole again.
    void publish (const VoiceBank&, const RuntimeParameters&) noexcept;

    // Any thread. Returns false, leaving `copy` untouched, when every try met a
    // write in progress.
    bool read (VoiceActivity& copy) const noexcept;

    static constexpr int readAttempts = 8;

private:
    struct PublishedVoice
    {
        std::atomic<bool> active { false };
        std::atomic<bool> released { false };
        std::atomic<int> note { -1 };
        std::atomic<float> level { 0.0f };
        std::atomic<double> secondsSinceStart { 0.0 };
        std::atomic<double> secondsSinceRelease { 0.0 };
    };

    static_assert (std::atomic<double>::is_always_lock_free, "the audio thread takes no lock");

    std::atomic<std::uint64_t> sequence { 0 };
    std::array<PublishedVoice, VoiceActivity::numVoices> voices;
    std::atomic<float> attack { 0.0f }, decay { 0.0f }, release { 0.0f };
};
