/*
 * Collects every choice parameter's item list in one namespace. The formula and step-mapping lists
 * refer to arrays declared with their enums, and the rest are spelled out here. Each table choice
 * row takes its items from one of these arrays, so the array's size sets that parameter's maximum
 * index, and the row's default is an index into it.
 */
#pragma once

#include "math/FormulaNames.h"
#include "math/StepMappingModes.h"

#include <array>

// The items of the choice parameters, in index order. A choice stores the
// index, so this order is part of every saved project and automation lane.
namespace ParameterChoices
{
inline constexpr auto& families = FormulaNames::families;
inline constexpr auto& waveFormulas = FormulaNames::waves;
inline constexpr auto& geometryFormulas = FormulaNames::geometry;
inline constexpr auto& sequenceFormulas = FormulaNames::sequences;
inline constexpr auto& chaosFormulas = FormulaNames::chaos;
inline constexpr auto& bitwiseFormulas = FormulaNames::bitwise;

// The table's default index 4 selects "1/16".
inline constexpr std::array<const char*, 12> noteDivisions { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32",
                                                             "1/4 D", "1/8 D", "1/16 D", "1/4 T", "1/8 T", "1/16 T" };

// Fourteen items give Scale a maximum index of 13; its default, 1, is "Major".
inline constexpr std::array<const char*, 14> scales { "Chromatic", "Major", "Natural Minor", "Dorian", "Phrygian", "Lydian",
                                                      "Mixolydian", "Harmonic Minor", "Major Pentatonic", "Minor Pentatonic",
                                                      "Melodic Minor", "Whole Tone", "Diminished", "Hungarian Minor" };

// These refer to the step-mapping name lists, whose lengths static_asserts tie to their enums, so
// a stored index maps onto a Traversal, ValueWrap and so on.
inline constexpr auto& traversals = traversalNames;
inline constexpr auto& wrapModes = valueWrapNames;
inline constexpr auto& pitchSources = pitchSourceNames;
inline constexpr auto& gateSources = gateSourceNames;
inline constexpr auto& velocitySources = velocitySourceNames;

// Default index 2 is "Unison".
inline constexpr std::array<const char*, 7> oscillator2Intervals { "-2 Oct", "-1 Oct", "Unison", "+5th", "+1 Oct", "+12th", "+2 Oct" };

inline constexpr std::array<const char*, 4> filterModes { "Low Pass", "Band Pass", "High Pass", "Notch" };
inline constexpr std::array<const char*, 2> filterSlopes { "12 dB", "24 dB" };

// Default index 2 is "1/8".
inline constexpr std::array<const char*, 8> delayDivisions { "1/2", "1/4", "1/8", "1/16", "1/4 D", "1/8 D", "1/4 T", "1/8 T" };

inline constexpr std::array<const char*, 4> noteFormats { "MIDI Number", "Note Name", "MIDI + Note", "Hidden" };
// Default index 2 is "16 Points".
inline constexpr std::array<const char*, 5> trailLengths { "4 Points", "8 Points", "16 Points", "32 Points", "64 Points" };
inline constexpr std::array<const char*, 3> trailStyles { "Line", "Comet", "Dots" };
} // namespace ParameterChoices
