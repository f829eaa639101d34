#pragma once

#include "support/InChildProcess.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <functional>

// A real file system that fails the way disks fail: a tmpfs of a few pages,
// mounted read-only or filled to the last byte.
//
// It is mounted only inside a child process with a mount namespace of its
// own, and the work to be tried on it runs there: nothing outside the child
// sees the mount, a crash cannot leave it behind (it ends with the
// namespace), and the test program's environment is left alone. Mounting
// needs root with the right to mount (as on the CI machines); elsewhere
// `mounted` stays false and the test says it was skipped.
namespace SmallFileSystem
{
enum class Kind { full, readOnly };

struct Outcome
{
    bool mounted = false;
    juce::StringArray answers;       // what the work returned, for the test to judge
    juce::StringArray writtenFiles;  // files on the file system afterwards, the filler aside
    juce::String problem;            // why there is no outcome at all
};

// Runs `work` in the child with a fresh small file system mounted on the
// folder it is given.
inline Outcome run (Kind kind, const std::function<juce::StringArray (const juce::File& folder)>& work)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("quillmere-fs-" + juce::Uuid().toString());
    Outcome outcome;
    if (! folder.createDirectory())
    {
        outcome.problem = "cannot create " + folder.getFullPathName();
        return outcome;
    }

    // The child answers "mounted" or "not mounted", the number of the work's
    // answers, those answers, then the files left on the file system.
    const auto child = runInChildProcess ([kind, &folder, &work]
    {
        const auto path = folder.getFullPathName().toStdString();

        // Private propagation first: on a shared root, a mount made in the
        // new namespace would otherwise appear in the parent's as well.
        const bool mounted = ::unshare (CLONE_NEWNS) == 0
                             && ::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                             && ::mount ("quillmere-test", path.c_str(), "tmpfs",
                                         kind == Kind::readOnly ? static_cast<unsigned long> (MS_RDONLY) : 0UL, "size=16k") == 0;
        if (! mounted)
            return juce::StringArray { "not mounted" };

        // Every byte taken: the next file can be created, but its data cannot land.
        if (kind == Kind::full)
        {
            const auto filler = folder.getChildFile ("filler").getFullPathName().toStdString();
            const int file = ::open (filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const char zeros[1024] {};
            while (file >= 0 && ::write (file, zeros, sizeof (zeros)) > 0) {}
            if (file >= 0)
                ::close (file);
        }

        const auto answers = work (folder);
        juce::StringArray reply { "mounted", juce::String (answers.size()) };
        reply.addArray (answers);
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true))
            if (file.getFileName() != "filler")
                reply.add (file.getRelativePathFrom (folder));
        return reply;
    });

    folder.deleteRecursively();

    if (! child.finished || child.answers.isEmpty())
    {
        outcome.problem = child.finished ? juce::String ("the child gave no answer") : child.problem;
        return outcome;
    }

    outcome.mounted = child.answers[0] == "mounted";
    if (outcome.mounted)
    {
        const int count = child.answers[1].getIntValue();
        for (int i = 2; i < child.answers.size(); ++i)
            (i < 2 + count ? outcome.answers : outcome.writtenFiles).add (child.answers[i]);
    }
    return outcome;
}
} // namespace SmallFileSystem
