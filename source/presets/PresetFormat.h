#pragma once

#include "presets/Preset.h"

#include <optional>
#include <string>
#include <string_view>

// The text of a preset file, meant to be read and written by hand:
//
//     # comments and blank lines are ignored
//     name: Tidal Bells
//     category: Waves
//     description: A damped sine rung in Lydian, left to ring in the hall
//     mathFamily = Waves
//     scale = Lydian
//     attack = 0.004
//
// Values are written in the parameter's own units; a choice by its item's
// text, a switch as on or off. Parsing is strict: a file with an unknown ID,
// a value that does not read whole, a value outside its range, a repeated ID
// or no name is refused as a whole, so that a damaged file never half-loads.
struct PresetReading
{
    std::optional<Preset> preset;
    std::string problem;  // empty when preset holds the patch
};

PresetReading parsePreset (std::string_view text);

// Every parameter is written, so that a saved preset keeps its sound even if
// a later version changes a default.
std::string formatPreset (const Preset&);

// One value as the file writes it, and its strict reading; nullopt (with the
// reason in `problem`) for text the parameter cannot take.
std::string formatPresetValue (ParameterIndex, float value);
std::optional<float> parsePresetValue (ParameterIndex, std::string_view text, std::string& problem);
