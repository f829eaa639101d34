#pragma once

#include "presets/Preset.h"

#include <vector>

// The presets compiled into the plug-in from presets/factory, in the order the
// browser lists them: by category (PresetCategories::factory), then by name.
// Parsed once, on first use; a factory file that does not parse is a build
// mistake the unit tests catch, and is left out rather than half loaded.
const std::vector<Preset>& getFactoryPresets();
