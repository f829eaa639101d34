#pragma once

#include "tuning/ScalaReading.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which scale degree each MIDI key plays, and the pitch that anchors them,
// read from a Scala .kbm file. After the comments ('!'), in this order, one
// value a line:
//
//     12          map size: the pattern of entries repeats every so many keys
//     0           first key to retune
//     127         last key to retune
//     60          middle key, where the first entry of the map lies
//     69          reference key, which sounds at ...
//     440.0       ... the reference frequency in Hz
//     12          formal octave: the scale degrees one repetition of the map
//                 moves up
//     0           then one entry per key from the middle key up: a scale
//     x           degree, or x for a key that stays silent
//     ...
//
// Blank lines are skipped and anything after a value is a note. Refused: a
// file that ends before the formal octave, keys outside 0 ... 127, a last key
// below the first, a map size above 1024, a reference frequency that is not a
// finite number above 0, and an entry that is neither a whole number from 0
// nor x (or X).
//
// A map size of 0 maps the keys linearly (key k plays degree k - middle) and
// takes no entries. The format lets a file leave out unmapped entries at the
// end of the map, so fewer entries than the map size leave the rest unmapped;
// more are refused. A formal octave of 0 means the scale's own degree count,
// one period per repetition (see TuningTable): taken literally it would play
// the same few pitches in every repetition of the map all along the
// keyboard, which no map is written for. It is kept as read and
// resolved when the mapping meets its scale, since a mapping is read alone.
// Entries may name degrees 0 to n of that scale (degree n is the period);
// that too is checked when they meet, in TuningTable::build.
class KeyboardMapping
{
public:
    static constexpr int largestMapSize = 1024;

    // The mapping in `text`, or why not; `fileName` names the file in errors.
    static ScalaReading<KeyboardMapping> parse (std::string_view text, std::string_view fileName);

    // Scala's mapping when no .kbm is given: every key linear, the middle key
    // 60 playing degree 0, the reference key 69 (A4) at 440 Hz.
    static KeyboardMapping standard();

    int mapSize() const noexcept { return size; }
    int firstKey() const noexcept { return first; }
    int lastKey() const noexcept { return last; }
    int middleKey() const noexcept { return middle; }
    int referenceKey() const noexcept { return reference; }
    double referenceFrequency() const noexcept { return frequency; }
    int formalOctaveDegree() const noexcept { return formalOctave; }

    // One entry per map position (mapSize of them); empty for an unmapped key.
    const std::vector<std::optional<int>>& entries() const noexcept { return degrees; }

    // Where each entry was read, for errors found when the mapping meets a
    // scale: the file's name and each entry's line (0 for entries the file
    // left out).
    const std::string& fileName() const noexcept { return file; }
    const std::vector<int>& entryLines() const noexcept { return lines; }

private:
    KeyboardMapping() = default;

    std::string file;
    int size = 0;
    int first = 0;
    int last = 127;
    int middle = 60;
    int reference = 69;
    double frequency = 440.0;
    int formalOctave = 0;
    std::vector<std::optional<int>> degrees;
    std::vector<int> lines;
};
