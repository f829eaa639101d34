#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

// Points the process's temporary folder (TMPDIR, which the framework reads on
// Linux) at a fresh folder, so that the export folder and its clean-up are the
// test's own. Child processes inherit it.
struct ScopedTemporaryFolder
{
    juce::File folder;
    std::optional<std::string> previous;

    ScopedTemporaryFolder()
    {
        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("quillmere-test-" + juce::Uuid().toString());
        folder.createDirectory();
        if (const char* value = std::getenv ("TMPDIR"))
            previous = value;
        setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTemporaryFolder()
    {
        if (previous)
            setenv ("TMPDIR", previous->c_str(), 1);
        else
            unsetenv ("TMPDIR");
        folder.deleteRecursively();
    }

    juce::File exportFolder() const { return folder.getChildFile ("Morvane Audio").getChildFile ("Quillmere MIDI"); }
};
