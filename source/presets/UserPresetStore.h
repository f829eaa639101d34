#pragma once

#include "presets/PresetFormat.h"

#include <juce_core/juce_core.h>

#include <optional>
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

    // Every preset file in the folder that parses, by name. Hidden files (an
    // interrupted save's leftovers among them) are passed over; files that do
    // not parse, are not regular files or are too large to be a preset, and
    // a second file holding a name already listed, are reported in `problems`
    // and otherwise skipped.
    struct Listing
    {
        std::vector<Entry> presets;
        juce::StringArray problems;
    };
    Listing list() const;

    // The name as it is stored (see PresetName.h).
    static juce::String cleanName (const juce::String&);

    // The file a preset of this name is saved in: always a direct child of
    // the folder. Bytes that could mean something to a file system (separators,
    // dots, control characters, '%') are written as %XX, so two different
    // names never share a file; a name too long for a file name is cut and
    // told apart by a hash of the whole name.
    // `copy` above 1 gives the further names tried when that file already
    // holds another preset ("Name~2.preset", ...).
    juce::File fileFor (const juce::String& name, int copy = 1) const;

    bool contains (const juce::String& name) const;

    // The preset of this name, read from the files its name leads to (the
    // ones fileFor gives), without listing the folder: what restoring a
    // project uses, so that it never reads any other file there.
    std::optional<Entry> find (const juce::String& name) const;

    // Writes the preset (its name cleaned) to a temporary file beside the
    // target and renames it over the target, so that a failed save leaves the
    // previous file whole. The target is the file that holds a preset of this
    // name, if there is one: that preset is replaced without asking (callers
    // ask first). Otherwise it is the first of the names fileFor gives that
    // is free, so a file holding another preset, or one that cannot be read,
    // is never written over. `savedTo`, when given, receives the file.
    juce::Result save (Preset, juce::File* savedTo = nullptr) const;

    // Deletes the preset of this name: the file it lives in by name, or any
    // file in the folder whose text carries that name.
    juce::Result remove (const juce::String& name) const;

    // Reads a preset file. Only a regular file of at most maximumFileBytes
    // is read; anything else (a FIFO that would block, a device, a file far
    // too large to be a preset) is refused with the reason, unread.
    static PresetReading readFile (const juce::File&);
    static constexpr std::size_t maximumFileBytes = 64 * 1024;

private:
    juce::File folder;
};
