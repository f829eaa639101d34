#pragma once

#include "presets/PresetFormat.h"

#include <juce_core/juce_core.h>

#include <vector>

// The user's presets: one file per preset, in the same text as the factory
// files, in one folder ($XDG_DATA_HOME/Morvane Audio/Quillmere/Presets by
// default). A preset's name comes from its file's text; the file name is only
// derived from it, in a way that can never leave the folder.
class UserPresetStore
{
public:
    explicit UserPresetStore (juce::File folder = getDefaultFolder());

    // $XDG_DATA_HOME, or ~/.local/share when it is unset or not absolute (as
    // the XDG base directory rules say), followed by the product's own path.
    static juce::File getDefaultFolder();
    const juce::File& getFolder() const noexcept { return folder; }

    struct Entry
    {
        Preset preset;
        juce::File file;
    };

    // Every preset file in the folder that parses, by name; files that do not
    // are reported in `problems` and otherwise skipped.
    struct Listing
    {
        std::vector<Entry> presets;
        juce::StringArray problems;
    };
    Listing list() const;

    // The name as it is stored: control characters dropped, outer spaces trimmed.
    static juce::String cleanName (const juce::String&);

    // The file a preset of this name is saved in: always a direct child of
    // the folder. Bytes that could mean something to a file system (separators,
    // dots, control characters, '%') are written as %XX, so two different
    // names never share a file; a name too long for a file name is cut and
    // told apart by a hash of the whole name.
    juce::File fileFor (const juce::String& name) const;

    bool contains (const juce::String& name) const;

    // Writes the preset (its name cleaned) to a temporary file beside the
    // target and renames it over the target, so that a failed save leaves the
    // previous file whole. Overwrites without asking: callers ask first.
    juce::Result save (Preset) const;

    // Deletes the preset of this name: the file it lives in by name, or any
    // file in the folder whose text carries that name.
    juce::Result remove (const juce::String& name) const;

    static PresetReading readFile (const juce::File&);

private:
    juce::File folder;
};
