/*
 * Builds a preset filled with each parameter's table default, and ranks a category by its place in
 * the factory list.
 */
#include "presets/Preset.h"

Preset Preset::withDefaults (std::string name)
{
    Preset preset;
    preset.name = std::move (name);
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
        preset.values[i] = parameterTable[i].defaultValue;
    return preset;
}

std::size_t PresetCategories::orderOf (const std::string& category) noexcept
{
    for (std::size_t i = 0; i < factory.size(); ++i)
        if (category == factory[i])
            return i;
    // Any other text, "User" included, ranks after every factory category.
    return factory.size();
}
