/*
 * Keeps one NoteState for each of the 128 keys, plus the pedal, and reports what each note-on,
 * note-off and pedal move did. press stacks note-ons and stamps each key with a rising arrival
 * number. release counts them back down, and when the last one is matched it turns the key into a
 * pedal-sustained key if the pedal is down. movePedal, on lifting, lets go of exactly those
 * pedal-only keys. Callers pass notes in 0 ... 127, the range of the array indexed without checks.
 */
#include "engine/KeyState.h"

#include <algorithm>

namespace
{
// Caps noteOnCount so a flood of note-ons with no note-offs cannot overflow the int; note-ons
// beyond the cap are absorbed and need no note-off.
constexpr int maximumStackedNoteOns = 32767;
}

void KeyState::clear() noexcept
{
    // arrivalCounter and pedalChannel survive a clear; restartArrivalOrder resets the counter on
    // its own.
    notes.fill (NoteState {});
    pedalDown = false;
}

bool KeyState::press (int note, float velocity, int channel) noexcept
{
    // Read before this key is marked, but over all keys: a second note-on of a key already held
    // also returns true.
    const bool anotherWasHeld = isAnyHeld();

    auto& key = notes[static_cast<std::size_t> (note)];
    key.held = true;
    // A key pressed again under the pedal is held by the finger once more, so a later pedal lift
    // must not let it go.
    key.sustainedByPedal = false;
    key.noteOnCount = std::min (key.noteOnCount + 1, maximumStackedNoteOns);
    key.velocity = velocity;
    key.channel = channel;
    // Pre-increment, so the first press gets 1 and an arrival number of 0 means never pressed
    // since the counter was reset.
    key.arrivalNumber = ++arrivalCounter;

    return anotherWasHeld;
}

KeyState::Release KeyState::release (int note) noexcept
{
    auto& key = notes[static_cast<std::size_t> (note)];
    const bool matchesANoteOn = key.noteOnCount >= 1;

    // Stacked note-ons of one key need as many note-offs.
    if (matchesANoteOn)
    {
        const bool stillStacked = key.noteOnCount > 1;
        --key.noteOnCount;
        if (stillStacked)
            return Release::stillStacked;
    }

    // Example: two note-ons, then the pedal goes down; the first note-off gives stillStacked
    // (count 1), the second gives sustained (count 0).
    if (pedalDown)
    {
        // Hosts send note-offs for keys they never pressed here, when playback
        // starts in the middle of a note or a loop wraps; under the pedal such
        // a note-off would otherwise hold a key and start the pattern.
        if (matchesANoteOn)
        {
            key.held = true;
            key.sustainedByPedal = true;
        }
        return Release::sustained;
    }

    // Without the pedal even an unmatched note-off puts the key up.
    key.held = false;
    key.sustainedByPedal = false;
    return Release::released;
}

std::bitset<KeyState::numNotes> KeyState::movePedal (bool down, int channel) noexcept
{
    std::bitset<numNotes> letGo;

    // Recorded on every down message, even a repeat while the pedal is already down.
    if (down)
        pedalChannel = channel;

    // A repeated value is not a move: nothing is let go.
    if (down == pedalDown)
        return letGo;

    pedalDown = down;
    if (down)
        return letGo;

    for (int note = 0; note < numNotes; ++note)
    {
        auto& key = notes[static_cast<std::size_t> (note)];
        // Only keys kept by the pedal alone, with no unmatched note-on, go up when it lifts.
        if (! key.sustainedByPedal || key.noteOnCount >= 1)
            continue;

        key.held = false;
        key.sustainedByPedal = false;
        letGo.set (static_cast<std::size_t> (note));
    }

    return letGo;
}

bool KeyState::isAnyHeld() const noexcept
{
    return std::any_of (notes.begin(), notes.end(), [] (const NoteState& n) { return n.held; });
}

int KeyState::latestHeld() const noexcept
{
    int latest = -1;

    for (int note = 0; note < numNotes; ++note)
    {
        const auto& key = notes[static_cast<std::size_t> (note)];
        // The first held key found starts the comparison, so -1 comes back only when no key is
        // held.
        if (key.held && (latest < 0 || key.arrivalNumber > notes[static_cast<std::size_t> (latest)].arrivalNumber))
            latest = note;
    }

    return latest;
}
