#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <signal.h>
#include <unistd.h>

// Removes a file if the tool is interrupted (Ctrl-C, a closed terminal, kill)
// while this object lives, then lets the signal end the tool as it would
// have. A long render's temporary file grows as large as the finished one, and
// a signal skips the destructors that would otherwise remove it. A signal the
// tool was started with ignored (nohup) stays ignored.
class RemovedOnInterrupt
{
public:
    explicit RemovedOnInterrupt (const juce::File& file)
    {
        installHandlers();

        const auto path = file.getFullPathName().toStdString();
        if (path.size() >= maximumPathBytes)
            return;

        for (int index = 0; index < maximumFiles; ++index)
        {
            if (inUse[index].load())
                continue;

            std::memcpy (paths[static_cast<size_t> (index)].data(), path.c_str(), path.size() + 1);
            inUse[index].store (true);
            slot = index;
            return;
        }
    }

    ~RemovedOnInterrupt()
    {
        if (slot >= 0)
            inUse[slot].store (false);
    }

    RemovedOnInterrupt (const RemovedOnInterrupt&) = delete;
    RemovedOnInterrupt& operator= (const RemovedOnInterrupt&) = delete;

private:
    static constexpr int maximumFiles = 4;
    static constexpr size_t maximumPathBytes = 4096;
    static constexpr std::array handledSignals { SIGINT, SIGTERM, SIGHUP, SIGQUIT };

    // Plain storage and lock-free flags: all that a signal handler may touch.
    inline static std::array<std::array<char, maximumPathBytes>, maximumFiles> paths {};
    inline static std::atomic<bool> inUse[maximumFiles] {};

    int slot = -1;

    static void removeFilesAndEnd (int signalNumber)
    {
        for (int index = 0; index < maximumFiles; ++index)
            if (inUse[index].load())
                ::unlink (paths[static_cast<size_t> (index)].data());

        // The handler was reset to the default action on entry.
        ::raise (signalNumber);
    }

    static void installHandlers()
    {
        static const bool installed = []
        {
            struct sigaction action {};
            action.sa_handler = removeFilesAndEnd;
            action.sa_flags = static_cast<int> (SA_RESETHAND);
            sigemptyset (&action.sa_mask);
            for (const auto signalNumber : handledSignals)
                sigaddset (&action.sa_mask, signalNumber);

            for (const auto signalNumber : handledSignals)
            {
                struct sigaction previous {};
                if (sigaction (signalNumber, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN)
                    sigaction (signalNumber, &action, nullptr);
            }
            return true;
        }();

        juce::ignoreUnused (installed);
    }
};
