#pragma once

#include "presets/UserPresetStore.h"

#include <optional>
#include <vector>

// The factory presets followed by the user's, in the order the browser's menu
// and its arrows go through them. A snapshot: refresh () reads the user's
// folder again after a save or a delete.
class PresetLibrary
{
public:
    explicit PresetLibrary (UserPresetStore store = UserPresetStore());

    struct Entry
    {
        Preset preset;
        bool factory = false;
        juce::File file;  // a user preset's file; none for a factory preset
    };

    // The entry's preset as it is now: a user preset's file is read again, so
    // that one changed or damaged since the listing is loaded as it stands or
    // refused with the reason.
    static PresetReading read (const Entry&);

    void refresh();

    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    const UserPresetStore& getUserStore() const noexcept { return userStore; }
    const juce::StringArray& getProblems() const noexcept { return problems; }

    // The position of the preset of exactly this name; a factory preset wins
    // over a user preset that was given the same name by hand.
    std::optional<std::size_t> indexOf (const juce::String& name) const;
    const Entry* find (const juce::String& name) const;

    // Up to `count` names nearest to `name` (case-insensitive edit distance),
    // for an error message about a name that matched nothing.
    juce::StringArray closestNames (const juce::String& name, int count = 3) const;

    // Whether a user preset may take this name: it is not empty, not "Init"
    // and not a factory preset's, so that a name always means one patch.
    static juce::Result checkUserPresetName (const juce::String& name);

private:
    UserPresetStore userStore;
    std::vector<Entry> entries;
    juce::StringArray problems;
};
