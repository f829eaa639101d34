#pragma once

#include <array>
#include <cstddef>

class TuningTable;

// What the audio thread needs of a tuning, in a record it can copy without
// allocating: each key's pitch (a MIDI note number with a fraction, which the
// voices turn into a frequency exactly as they do an untuned note) and its
// total degree (for patterns that walk the tuning's degrees).
//
// The default record is twelve equal steps with key 60 as degree 0, and is
// not `microtuned`: that is the instrument with no tuning loaded.
class KeyboardTuning
{
public:
    static constexpr int keyCount = 128;

    KeyboardTuning() noexcept;
    explicit KeyboardTuning (const TuningTable&) noexcept;

    // True when built from a loaded tuning (even one of twelve equal steps).
    bool isMicrotuned() const noexcept { return microtuned; }

    // Whether the key sounds at all: an unmapped key is silent.
    bool isMapped (int key) const noexcept;

    // The key's pitch; meaningful only for a mapped key in 0 ... 127.
    double pitchOf (int key) const noexcept;

    // The key whose pattern degree is `steps` degrees above (or below) the
    // degree of `root`: the mapped key playing exactly that total degree, the
    // lowest one if several do. Where no key plays it, the nearest degree
    // that one does, the lower on a tie; -1 when no key is mapped. A root
    // that plays no degree counts from the nearest mapped key below it (or
    // above, at the bottom of the keyboard).
    int keyForDegreeStep (int root, int steps) const noexcept;

    bool operator== (const KeyboardTuning&) const noexcept = default;

private:
    static constexpr int unmapped = -2147483647 - 1;

    int degreeNearKey (int key) const noexcept;

    std::array<double, keyCount> pitches {};
    std::array<int, keyCount> totalDegrees {};  // `unmapped` for a silent key
    bool microtuned = false;
};
