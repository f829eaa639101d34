/*
 * Builds one ordered list of presets, the factory ones first and then those the user store lists,
 * and answers lookups on it by exact name and by near name. refresh rebuilds the list and replaces
 * the listing's problems. read goes back to a user preset's file each time, while a factory entry
 * hands back its stored copy. checkUserPresetName tests a name against "Init" and the factory
 * names after the same cleaning the store applies.
 */
#include "presets/PresetLibrary.h"

#include "presets/FactoryPresets.h"

#include <algorithm>

namespace
{
// Levenshtein distance over lowercased text, kept to two rows of lowerB.length() + 1 cells each;
// after the last swap `previous` holds the final row, whose last cell is the answer. "Bass"
// against "bas" gives 1, and against an empty string the result is the other text's length.
int editDistance (const juce::String& a, const juce::String& b)
{
    const auto lowerA = a.toLowerCase(), lowerB = b.toLowerCase();
    std::vector<int> previous (static_cast<std::size_t> (lowerB.length()) + 1), current (previous.size());

    for (std::size_t j = 0; j < previous.size(); ++j)
        previous[j] = static_cast<int> (j);

    for (int i = 1; i <= lowerA.length(); ++i)
    {
        current[0] = i;
        for (int j = 1; j <= lowerB.length(); ++j)
        {
            const int substitution = previous[static_cast<std::size_t> (j - 1)] + (lowerA[i - 1] == lowerB[j - 1] ? 0 : 1);
            current[static_cast<std::size_t> (j)] = std::min ({ previous[static_cast<std::size_t> (j)] + 1,
                                                                current[static_cast<std::size_t> (j - 1)] + 1, substitution });
        }
        std::swap (previous, current);
    }

    return previous.back();
}
} // namespace

PresetLibrary::PresetLibrary (UserPresetStore store) : userStore (std::move (store))
{
    refresh();
}

void PresetLibrary::refresh()
{
    entries.clear();

    for (const auto& preset : getFactoryPresets())
        entries.push_back ({ preset, true, {} });

    auto listing = userStore.list();
    for (auto& user : listing.presets)
    {
        // A user file's category is overwritten, so a user preset is filed under the user category
        // whatever its text says.
        user.preset.category = PresetCategories::user;
        entries.push_back ({ std::move (user.preset), false, user.file });
    }

    // Assigned, not appended, so only the latest listing's problems are reported.
    problems = listing.problems;
}

PresetReading PresetLibrary::read (const Entry& entry)
{
    if (entry.factory)
        return { entry.preset, {} };

    auto reading = UserPresetStore::readFile (entry.file);
    if (reading.preset)
        reading.preset->category = PresetCategories::user;
    return reading;
}

std::optional<std::size_t> PresetLibrary::indexOf (const juce::String& name) const
{
    // The first exact, case-sensitive match in list order; factory entries come first, which is
    // how they win over a user duplicate.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (juce::String (entries[i].preset.name) == name)
            return i;
    return std::nullopt;
}

const PresetLibrary::Entry* PresetLibrary::find (const juce::String& name) const
{
    const auto index = indexOf (name);
    return index ? &entries[*index] : nullptr;
}

juce::StringArray PresetLibrary::closestNames (const juce::String& name, int count) const
{
    std::vector<std::pair<int, juce::String>> ranked;
    for (const auto& entry : entries)
    {
        const juce::String candidate (entry.preset.name);
        // A name that contains what was typed is as good as a near miss.
        const int distance = candidate.containsIgnoreCase (name) && name.isNotEmpty() ? 0 : editDistance (name, candidate);
        // An empty `name` never counts as contained, so each candidate then scores its own length
        // and the shortest names rank first.
        ranked.emplace_back (distance, candidate);
    }

    // A stable sort keeps list order among equal distances, so at a tie a factory name comes
    // before a user one.
    std::stable_sort (ranked.begin(), ranked.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    juce::StringArray names;
    // The loop runs on past `count` without adding; a `count` of zero or less gives an empty
    // array.
    for (const auto& [distance, candidate] : ranked)
        if (names.size() < count)
            names.add (candidate);
    return names;
}

juce::Result PresetLibrary::checkUserPresetName (const juce::String& name)
{
    const auto cleaned = UserPresetStore::cleanName (name);

    if (cleaned.isEmpty())
        return juce::Result::fail ("a preset needs a name");

    if (cleaned.equalsIgnoreCase ("Init"))
        return juce::Result::fail ("\"Init\" is the name of the default settings");

    for (const auto& preset : getFactoryPresets())
        if (cleaned.equalsIgnoreCase (juce::String (preset.name)))
            return juce::Result::fail ("\"" + cleaned + "\" is the name of a factory preset");

    return juce::Result::ok();
}
