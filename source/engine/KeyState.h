#pragma once

#include "engine/NoteState.h"

#include <array>
#include <bitset>
#include <cstdint>

// The keys as the instrument knows them: which are held (by a finger or the
// sustain pedal), with what velocity, on which channel and in what order they
// arrived, and the pedal itself. Decides nothing about sound: it answers what
// a note-on, note-off or pedal move did to the keys.
class KeyState
{
public:
    static constexpr int numNotes = 128;

    // What a note-off did to its key.
    enum class Release
    {
        stillStacked,  // another note-on of the key is still unmatched
        sustained,     // held on by the pedal
        released       // the key is up
    };

    void clear() noexcept;

    // A note-on; true if another key was already held.
    bool press (int note, float velocity, int channel) noexcept;
    Release release (int note) noexcept;

    // Moves the pedal; returns the keys a lifted pedal let go (none when it
    // did not move up).
    std::bitset<numNotes> movePedal (bool down, int channel) noexcept;

    bool isAnyHeld() const noexcept;
    // The held key that arrived last, or -1.
    int latestHeld() const noexcept;

    const NoteState& state (int note) const noexcept { return notes[static_cast<std::size_t> (note)]; }
    bool isPedalDown() const noexcept { return pedalDown; }
    // The channel of the latest pedal press.
    int getPedalChannel() const noexcept { return pedalChannel; }

    // Forgets the arrival order too, as a new session does.
    void restartArrivalOrder() noexcept { arrivalCounter = 0; }

private:
    std::array<NoteState, numNotes> notes {};
    bool pedalDown = false;
    int pedalChannel = 1;
    std::uint64_t arrivalCounter = 0;
};
