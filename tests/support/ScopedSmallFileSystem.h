#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// A real file system that fails the way disks fail: a tmpfs of a few pages,
// mounted read-only or filled to the last byte. Mounting needs root with the
// right to mount (as on the CI machines); elsewhere `mounted` stays false and
// the test says it was skipped.
class ScopedSmallFileSystem
{
public:
    enum class Kind { full, readOnly };

    explicit ScopedSmallFileSystem (Kind kind)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("quillmere-fs-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
        const auto options = kind == Kind::readOnly ? "ro,size=16k" : "size=16k";
        mounted = run ("mount -t tmpfs -o " + juce::String (options) + " quillmere-test " + folder.getFullPathName().quoted() + " 2>/dev/null");

        // Every byte taken: the next file can be created, but its data cannot land.
        if (mounted && kind == Kind::full)
            run ("dd if=/dev/zero of=" + folder.getChildFile ("filler").getFullPathName().quoted() + " bs=1024 2>/dev/null");
    }

    ~ScopedSmallFileSystem()
    {
        if (mounted)
            run ("umount " + folder.getFullPathName().quoted());
        folder.deleteRecursively();
    }

    ScopedSmallFileSystem (const ScopedSmallFileSystem&) = delete;
    ScopedSmallFileSystem& operator= (const ScopedSmallFileSystem&) = delete;

    // The files on it other than the filler (empty folders are not a partial file).
    juce::StringArray listWrittenFiles() const
    {
        juce::StringArray names;
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
            if (file.getFileName() != "filler")
                names.add (file.getRelativePathFrom (folder));
        return names;
    }

    const juce::File folder;
    bool mounted = false;

private:
    static bool run (const juce::String& command) { return std::system (command.toRawUTF8()) == 0; }
};
