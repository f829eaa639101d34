#pragma once

#include <array>

// Semitones of oscillator 2 above oscillator 1, in the order of "osc2Interval":
// "-2 Oct", "-1 Oct", "Unison", "+5th", "+1 Oct", "+12th", "+2 Oct". The voices
// tune by it and the oscillator view draws by it, so the picture shows the
// interval that sounds.
inline constexpr std::array<int, 7> oscillator2SemitoneOffsets { -24, -12, 0, 7, 12, 19, 24 };
