/*
 * Carries one block's voice envelope positions and envelope times from the audio thread to any
 * reader. `publish` stores every field as a relaxed atomic between `beginWrite` and `endWrite` on
 * the shared `sequence` counter. `read` loads the same fields into a local record between
 * `tryBeginRead` and `endRead`, and hands it over only when the counter shows no write overlapped.
 * It retries up to `readAttempts` times.
 */
#include "engine/VoicePublisher.h"

#include "concurrency/SequenceLock.h"

#include <cstddef>

void VoicePublisher::publish (const VoiceBank& bank, const RuntimeParameters& runtime) noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;

    // The stores below are relaxed, so only this counter bracket lets a reader tell a torn copy
    // from a whole one.
    SequenceLock::beginWrite (sequence);

    for (int i = 0; i < VoiceActivity::numVoices; ++i)
    {
        const auto& voice = bank.voice (i);
        auto& published = voices[static_cast<std::size_t> (i)];
        published.active.store (voice.active, relaxed);
        published.released.store (voice.released, relaxed);
        published.note.store (voice.note, relaxed);
        published.level.store (voice.level, relaxed);
        published.secondsSinceStart.store (voice.secondsSinceStart, relaxed);
        published.secondsSinceRelease.store (voice.secondsSinceRelease, relaxed);
    }

    // The envelope times sit under the same counter, so a reader gets them with the positions of
    // the same block.
    attack.store (runtime.attack, relaxed);
    decay.store (runtime.decay, relaxed);
    release.store (runtime.release, relaxed);

    SequenceLock::endWrite (sequence);
}

bool VoicePublisher::read (VoiceActivity& copy) const noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;

    for (int attempt = 0; attempt < readAttempts; ++attempt)
    {
        std::uint64_t countBefore = 0;
        // A write already in progress here uses up one of the tries.
        if (! SequenceLock::tryBeginRead (sequence, countBefore))
            continue;

        // Filled fresh on each try, so a torn read never reaches `copy`.
        VoiceActivity candidate;

        for (int i = 0; i < VoiceActivity::numVoices; ++i)
        {
            const auto& published = voices[static_cast<std::size_t> (i)];
            auto& voice = candidate.voices[static_cast<std::size_t> (i)];
            voice.active = published.active.load (relaxed);
            voice.released = published.released.load (relaxed);
            voice.note = published.note.load (relaxed);
            voice.level = published.level.load (relaxed);
            voice.secondsSinceStart = published.secondsSinceStart.load (relaxed);
            voice.secondsSinceRelease = published.secondsSinceRelease.load (relaxed);
        }

        candidate.attack = attack.load (relaxed);
        candidate.decay = decay.load (relaxed);
        candidate.release = release.load (relaxed);

        // The copy counts only if the counter still matches the value taken at the start of this
        // try.
        if (SequenceLock::endRead (sequence, countBefore))
        {
            copy = candidate;
            return true;
        }
    }

    return false;
}
