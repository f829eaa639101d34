#pragma once

#include <array>

// Constant tables of the step mapping: the scales a shaped value is placed on
// and the primes the "Prime Jump" traversal picks its stride from.
namespace ScaleTables
{
// Semitone offsets from the root; slots past `count` are unused and hold 0.
struct ScaleRow
{
    std::array<int, 12> degrees;
    int count;
};

// In the order of the "scale" choice.
inline constexpr std::array<ScaleRow, 14> scales { {
    { { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }, 12 }, // Chromatic
    { { 0, 2, 4, 5, 7, 9, 11, 0, 0, 0, 0, 0 }, 7 },   // Major
    { { 0, 2, 3, 5, 7, 8, 10, 0, 0, 0, 0, 0 }, 7 },   // Natural Minor
    { { 0, 2, 3, 5, 7, 9, 10, 0, 0, 0, 0, 0 }, 7 },   // Dorian
    { { 0, 1, 3, 5, 7, 8, 10, 0, 0, 0, 0, 0 }, 7 },   // Phrygian
    { { 0, 2, 4, 6, 7, 9, 11, 0, 0, 0, 0, 0 }, 7 },   // Lydian
    { { 0, 2, 4, 5, 7, 9, 10, 0, 0, 0, 0, 0 }, 7 },   // Mixolydian
    { { 0, 2, 3, 5, 7, 8, 11, 0, 0, 0, 0, 0 }, 7 },   // Harmonic Minor
    { { 0, 2, 4, 7, 9, 0, 0, 0, 0, 0, 0, 0 }, 5 },    // Major Pentatonic
    { { 0, 3, 5, 7, 10, 0, 0, 0, 0, 0, 0, 0 }, 5 },   // Minor Pentatonic
    { { 0, 2, 3, 5, 7, 9, 11, 0, 0, 0, 0, 0 }, 7 },   // Melodic Minor
    { { 0, 2, 4, 6, 8, 10, 0, 0, 0, 0, 0, 0 }, 6 },   // Whole Tone
    { { 0, 1, 3, 4, 6, 7, 9, 10, 0, 0, 0, 0 }, 8 },   // Diminished
    { { 0, 2, 3, 6, 7, 8, 11, 0, 0, 0, 0, 0 }, 7 },   // Hungarian Minor
} };

// Stride candidates of "Prime Jump", tried in this circular order.
inline constexpr std::array<int, 17> primes { 2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59 };
} // namespace ScaleTables
