#pragma once

#include "JackTransportListener.h"
#include "sound/Tempo.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <optional>

// The standalone's play head, which stands where a host's would. Without a
// host there is no song to follow, so the instrument plays at a tempo of the
// standalone's own, set in its window; on JACK, a timebase master's transport
// takes over for as long as it provides bar, beat and tick: its tempo, its
// position and whether it rolls. The device hands each cycle's transport
// over on JACK's process thread, where the processor asks for it in the same
// cycle; the window reads the tempo in use through atomics.
class StandaloneClock final : public juce::AudioPlayHead,
                              public JackTransportListener
{
public:
    StandaloneClock() = default;

    // The message thread's: the own tempo, held within the tempo range the
    // instrument plays at.
    void setOwnTempo (double bpm) noexcept;
    double getOwnTempo() const noexcept;

    // The timebase master's tempo in quarter notes per minute, while one
    // provides it; polled by the window, so it may be a cycle behind.
    std::optional<double> getJackTempo() const noexcept;

    // The audio thread's, inside the processor's block: allocates nothing
    // and takes no lock.
    juce::Optional<PositionInfo> getPosition() const override;

    void cycleStarts (const JackTransportReading&) noexcept override;
    void cycleEnds() noexcept override;
    void deviceStopped() noexcept override;

private:
    static_assert (std::atomic<double>::is_always_lock_free);

    std::atomic<double> ownTempo { Tempo::defaultBpm };

    // Written and read on JACK's process thread alone: the reading between
    // cycleStarts and cycleEnds. The flag is atomic only because a later
    // device (ALSA) asks from a thread of its own, and must find it clear.
    JackTransportReading cycle;
    std::atomic<bool> inJackCycle { false };

    // The master's tempo for the window, 0 while there is none.
    std::atomic<double> jackTempoShown { 0.0 };

    JUCE_DECLARE_NON_COPYABLE (StandaloneClock)
};
