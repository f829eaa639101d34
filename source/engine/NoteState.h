#pragma once

#include <cstdint>

// What the instrument knows about one MIDI key.
struct NoteState
{
    bool held = false;              // key down, or released while the pedal was down
    bool sustainedByPedal = false;  // released, kept only by the pedal
    int noteOnCount = 0;            // unmatched note-ons, saturating at 32767
    float velocity = 0.0f;          // latest note-on velocity, 0 ... 1
    int channel = 1;                // MIDI channel of the latest note-on, 1 ... 16
    std::uint64_t arrivalNumber = 0;
};
