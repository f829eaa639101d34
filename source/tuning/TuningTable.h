#pragma once

#include "tuning/KeyboardMapping.h"
#include "tuning/ScalaReading.h"
#include "tuning/ScalaScale.h"

#include <array>
#include <optional>

// The frequency and scale degree of each of the 128 MIDI keys, from a scale
// and a keyboard mapping, worked out once when the table is built.
//
// A key's place on the scale: with a map of size m, key k is entry
// (k - middle) mod m of the map, in repetition floor ((k - middle) / m), and
// plays the total degree  entry + o * repetition,  o being the formal octave
// (0 there meaning the scale's degree count n). A linear map (size 0) plays
// the total degree k - middle. A total degree d lies floor (d / n) periods
// above the middle key's unison, at degree d mod n of the scale, so its cents
// are  periods * period + cents (d mod n).  The reference key sounds at the
// reference frequency and every key is tuned from it:
//
//     f (k) = reference frequency * 2 ^ ((cents (k) - cents (reference key)) / 1200)
//
// A key is unmapped (no frequency, no degree) if it lies outside the
// mapping's first ... last keys, if its entry is x, or if its frequency would
// fall outside 1 Hz ... 1 MHz: no instrument sounds there, and the bounds keep
// every frequency a caller gets finite and positive whatever the files say.
//
// The reference key need not be mapped (an x entry); the table stays defined
// by placing it on the straight line, in cents against key number, between
// the nearest mapped keys below and above it. On a diatonic map with the
// black keys unmapped, A sharp as the reference key lies halfway between A
// and B. The map repeats, so those neighbours are found within one map's
// length whatever the key range; keys outside first ... last still follow
// the map here, so a reference key there is tuned as the map says. A map
// with no degree at all sounds no key, and its reference key's cents are 0.
class TuningTable
{
public:
    static constexpr int keyCount = 128;
    static constexpr double lowestFrequency = 1.0;
    static constexpr double highestFrequency = 1.0e6;

    // Refused when an entry of the mapping names a degree above the scale's
    // period (degree n); the error points at that entry's line in the .kbm.
    static ScalaReading<TuningTable> build (const ScalaScale&, const KeyboardMapping&);

    // The scale under KeyboardMapping::standard(), which cannot be refused.
    static TuningTable withStandardMapping (const ScalaScale&);

    // Hz, or empty for an unmapped key and a key outside 0 ... 127.
    std::optional<double> frequencyOf (int key) const noexcept;

    // The degree within the period, 0 ... n - 1, or empty where frequencyOf is.
    std::optional<int> degreeOf (int key) const noexcept;

    // The total degree, counted from the middle key's unison across periods
    // (periods * n + degree), or empty where frequencyOf is.
    std::optional<int> totalDegreeOf (int key) const noexcept;

    // The key's pitch as a MIDI note number with a fraction (69 is 440 Hz,
    // one unit a twelfth of 2/1), or empty where frequencyOf is. It is worked
    // out from cents, not from the frequency, and a pitch within a billionth
    // of a semitone of a whole number is that number: twelve equal steps from
    // a .scl then give exactly the note numbers, and so exactly the sound of
    // an instrument with no tuning loaded.
    std::optional<double> pitchOf (int key) const noexcept;

    const std::array<std::optional<double>, keyCount>& frequencies() const noexcept { return keyFrequencies; }

private:
    TuningTable (const ScalaScale&, const KeyboardMapping&);

    // A key's entry, or empty for a key outside 0 ... 127.
    template <typename Entry>
    static std::optional<Entry> entryOf (const std::array<std::optional<Entry>, keyCount>& entries, int key) noexcept
    {
        return (key >= 0 && key < keyCount) ? entries[static_cast<std::size_t> (key)] : std::nullopt;
    }

    std::array<std::optional<double>, keyCount> keyFrequencies;
    std::array<std::optional<int>, keyCount> keyDegrees;
    std::array<std::optional<int>, keyCount> keyTotalDegrees;
    std::array<std::optional<double>, keyCount> keyPitches;
};
