#pragma once

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

// What the command-line tool left when it ended, with its two streams apart.
struct CliOutcome
{
    int exitCode = -1;      // -1 when a signal ended it
    int endedBySignal = 0;  // that signal
    juce::String out;
    juce::String err;

    // The most memory the process held, in kB. A forked child starts as a
    // copy of the test program, so this is never less than what the test
    // program held when it started the tool.
    long peakResidentKilobytes = 0;
};

// The command-line tool as a child process, for what runCli's merged output
// cannot tell: which stream each text went to, how much memory the tool took,
// and how it ends under a limit on file sizes or when a signal interrupts it.
class CliProcess
{
public:
    // `fileSizeLimit` in bytes, as ulimit -f sets it; the tool runs in
    // `workingDirectory` when one is given.
    explicit CliProcess (const juce::StringArray& arguments, std::optional<rlim_t> fileSizeLimit = std::nullopt,
                         const juce::File& workingDirectory = {})
    {
        const auto directory = workingDirectory.getFullPathName().toStdString();

        std::vector<std::string> words { QUILLMERE_CLI_PATH };
        for (const auto& argument : arguments)
            words.push_back (argument.toStdString());

        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back (word.data());
        argv.push_back (nullptr);

        int outPipe[2] {}, errPipe[2] {};
        if (::pipe2 (outPipe, O_CLOEXEC) != 0 || ::pipe2 (errPipe, O_CLOEXEC) != 0)
        {
            ADD_FAILURE() << "cannot make pipes";
            return;
        }

        pid = ::fork();
        if (pid == 0)
        {
            // Only what is safe between fork and exec: the child is a copy of
            // a program with threads. The tool starts as from a terminal,
            // whatever the test program was started with.
            ::dup2 (outPipe[1], STDOUT_FILENO);
            ::dup2 (errPipe[1], STDERR_FILENO);

            if (! directory.empty() && ::chdir (directory.c_str()) != 0)
                ::_exit (126);

            if (fileSizeLimit)
            {
                const rlimit limit { *fileSizeLimit, *fileSizeLimit };
                ::setrlimit (RLIMIT_FSIZE, &limit);
            }

            for (const int signalNumber : { SIGINT, SIGTERM, SIGXFSZ })
                ::signal (signalNumber, SIG_DFL);
            sigset_t none;
            ::sigemptyset (&none);
            ::sigprocmask (SIG_SETMASK, &none, nullptr);

            ::execv (argv[0], argv.data());
            ::_exit (127);
        }

        ::close (outPipe[1]);
        ::close (errPipe[1]);
        outFd = outPipe[0];
        errFd = errPipe[0];

        if (pid < 0)
            ADD_FAILURE() << "cannot fork";
    }

    ~CliProcess()
    {
        if (pid > 0 && ! waited)
        {
            ::kill (pid, SIGKILL);
            finish();
        }
        for (const int fd : { outFd, errFd })
            if (fd >= 0)
                ::close (fd);
    }

    CliProcess (const CliProcess&) = delete;
    CliProcess& operator= (const CliProcess&) = delete;

    void sendSignal (int signalNumber) const
    {
        if (pid > 0 && ! waited)
            ::kill (pid, signalNumber);
    }

    // Reads both streams to their end and waits for the tool to exit.
    CliOutcome finish()
    {
        CliOutcome outcome;
        if (pid <= 0 || waited)
            return outcome;

        std::string out, err;
        std::array<pollfd, 2> fds { { { outFd, POLLIN, 0 }, { errFd, POLLIN, 0 } } };
        std::array<std::string*, 2> targets { &out, &err };
        int open = 2;

        // A tool that hangs fails the test instead of hanging it.
        auto deadline = juce::Time::getMillisecondCounter() + 300000u;

        while (open > 0)
        {
            if (juce::Time::getMillisecondCounter() > deadline)
            {
                ADD_FAILURE() << "quillmere-cli did not finish within 300 s";
                ::kill (pid, SIGKILL);
                deadline = ~0u;
            }

            if (::poll (fds.data(), fds.size(), 1000) < 0)
                break;

            for (size_t i = 0; i < fds.size(); ++i)
            {
                if (fds[i].fd < 0 || fds[i].revents == 0)
                    continue;

                char buffer[4096];
                const auto count = ::read (fds[i].fd, buffer, sizeof (buffer));
                if (count > 0)
                {
                    targets[i]->append (buffer, static_cast<size_t> (count));
                }
                else
                {
                    fds[i].fd = -1;
                    --open;
                }
            }
        }

        int status = 0;
        rusage usage {};
        ::wait4 (pid, &status, 0, &usage);
        waited = true;

        outcome.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : -1;
        outcome.endedBySignal = WIFSIGNALED (status) ? WTERMSIG (status) : 0;
        outcome.out = juce::String::fromUTF8 (out.data(), static_cast<int> (out.size()));
        outcome.err = juce::String::fromUTF8 (err.data(), static_cast<int> (err.size()));
        outcome.peakResidentKilobytes = usage.ru_maxrss;
        return outcome;
    }

private:
    pid_t pid = -1;
    int outFd = -1;
    int errFd = -1;
    bool waited = false;
};

inline CliOutcome runCliApart (const juce::StringArray& arguments, std::optional<rlim_t> fileSizeLimit = std::nullopt,
                               const juce::File& workingDirectory = {})
{
    return CliProcess (arguments, fileSizeLimit, workingDirectory).finish();
}
