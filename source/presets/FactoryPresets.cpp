/*
 * Reads each embedded factory preset resource, skips any that is missing or does not parse, and
 * sorts the rest by their category's place in the factory list, then by name. The function-local
 * static builds the list on the first call and returns the same vector afterwards.
 */
#include "presets/FactoryPresets.h"

#include "presets/PresetFormat.h"

#include <QuillmereFactoryPresets.h>

#include <algorithm>

namespace
{
std::vector<Preset> parseFactoryPresets()
{
    std::vector<Preset> presets;

    for (int i = 0; i < QuillmereFactoryPresets::namedResourceListSize; ++i)
    {
        int size = 0;
        const auto* data = QuillmereFactoryPresets::getNamedResource (QuillmereFactoryPresets::namedResourceList[i], size);
        if (data == nullptr)
            continue;

        if (auto reading = parsePreset ({ data, static_cast<std::size_t> (size) }); reading.preset)
            presets.push_back (std::move (*reading.preset));
    }

    // Stable, so two presets with equal category and name keep their resource order; a category
    // outside the factory list ranks at factory.size() and sorts after all six.
    std::stable_sort (presets.begin(), presets.end(), [] (const Preset& a, const Preset& b)
    {
        const auto categoryA = PresetCategories::orderOf (a.category), categoryB = PresetCategories::orderOf (b.category);
        return categoryA != categoryB ? categoryA < categoryB : a.name < b.name;
    });

    return presets;
}
} // namespace

const std::vector<Preset>& getFactoryPresets()
{
    static const auto presets = parseFactoryPresets();
    return presets;
}
