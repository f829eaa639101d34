#pragma once

#include <juce_core/juce_core.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

// Runs a piece of a test in a forked child process, for what must not touch
// the test program itself: a mount namespace, an environment variable the
// framework reads, anything a crash must not leave behind. The child answers
// with texts for the test to judge (assertions made in the child would be
// lost); it leaves through _exit, so none of the program's exit handlers run
// twice.
struct ChildOutcome
{
    bool finished = false;        // the child ran the work and answered
    juce::StringArray answers;
    juce::String problem;         // why it did not
};

namespace child_process_detail
{
// Texts travel through the pipe as "<length>:<bytes>", so that any byte
// (newlines in a tool's output included) survives.
inline void append (std::string& out, const juce::String& text)
{
    const auto utf8 = text.toStdString();
    out += std::to_string (utf8.size());
    out += ':';
    out += utf8;
}

inline bool take (const std::string& in, size_t& at, juce::String& text)
{
    const auto colon = in.find (':', at);
    if (colon == std::string::npos || colon == at)
        return false;
    const auto length = std::stoul (in.substr (at, colon - at));
    if (colon + 1 + length > in.size())
        return false;
    text = juce::String::fromUTF8 (in.data() + colon + 1, static_cast<int> (length));
    at = colon + 1 + length;
    return true;
}

inline void writeAll (int fd, const std::string& bytes)
{
    for (size_t done = 0; done < bytes.size();)
    {
        const auto written = ::write (fd, bytes.data() + done, bytes.size() - done);
        if (written > 0)
            done += static_cast<size_t> (written);
        else if (errno != EINTR)
            return;
    }
}
} // namespace child_process_detail

inline ChildOutcome runInChildProcess (const std::function<juce::StringArray()>& work, int timeoutMs = 120000)
{
    namespace detail = child_process_detail;
    ChildOutcome outcome;

    int fds[2];
    if (::pipe (fds) != 0)
    {
        outcome.problem = juce::String ("no pipe: ") + juce::String (std::strerror (errno));
        return outcome;
    }

    const auto child = ::fork();
    if (child == 0)
    {
        ::close (fds[0]);
        std::string out;
        for (const auto& answer : work())
            detail::append (out, answer);
        detail::writeAll (fds[1], out);
        ::close (fds[1]);
        ::_exit (0);
    }
    ::close (fds[1]);

    if (child < 0)
    {
        outcome.problem = juce::String ("fork failed: ") + juce::String (std::strerror (errno));
        ::close (fds[0]);
        return outcome;
    }

    // A hung child is ended rather than left to hang the suite.
    std::string in;
    bool timedOut = false;
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    for (char buffer[4096];;)
    {
        pollfd readable { fds[0], POLLIN, 0 };
        const auto left = static_cast<int> (deadline - juce::Time::getMillisecondCounter());
        if (left <= 0 || ::poll (&readable, 1, left) == 0)
        {
            timedOut = true;
            break;
        }
        const auto got = ::read (fds[0], buffer, sizeof (buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        in.append (buffer, static_cast<size_t> (got));
    }
    ::close (fds[0]);

    if (timedOut)
        ::kill (child, SIGKILL);

    int status = 0;
    ::waitpid (child, &status, 0);

    if (timedOut)
        outcome.problem = "the child process took longer than " + juce::String (timeoutMs / 1000) + " s";
    else if (WIFSIGNALED (status))
        outcome.problem = "the child process died of signal " + juce::String (WTERMSIG (status)) + " (" + juce::String (strsignal (WTERMSIG (status))) + ")";
    else if (! WIFEXITED (status) || WEXITSTATUS (status) != 0)
        outcome.problem = "the child process exited with status " + juce::String (WEXITSTATUS (status));
    else
    {
        juce::String text;
        for (size_t at = 0; at < in.size();)
        {
            if (! detail::take (in, at, text))
            {
                outcome.problem = "the child process's answer is cut short";
                return outcome;
            }
            outcome.answers.add (text);
        }
        outcome.finished = true;
    }

    return outcome;
}
