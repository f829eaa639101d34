#include "tuning/ScalaFile.h"

#include "tuning/ScalaLines.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
ScalaError refused (const std::string& path, std::string reason)
{
    return ScalaError { path, 0, std::move (reason) };
}

// The system's own words for an error number, as a shell would print them
// ("No such file or directory"), without strerror's shared buffer.
std::string systemReason (int error)
{
    return std::generic_category().message (error);
}

std::string notRegularReason (mode_t mode)
{
    if (S_ISDIR (mode))
        return "a folder, not a file";
    if (S_ISFIFO (mode))
        return "a FIFO (named pipe), not a regular file";
    if (S_ISCHR (mode) || S_ISBLK (mode))
        return "a device, not a regular file";
    if (S_ISSOCK (mode))
        return "a socket, not a regular file";
    return "not a regular file";
}

constexpr const char* tooLarge = "larger than 1 MiB, too large for a Scala file";

struct ClosedOnExit
{
    int descriptor;
    ~ClosedOnExit() { ::close (descriptor); }
};

std::string fileNameOf (const std::string& path)
{
    return std::filesystem::path (path).filename().string();
}
} // namespace

namespace ScalaFile
{
ScalaReading<std::string> read (const std::string& path)
{
    // The system stops at the first NUL and would open some other file.
    if (path.find ('\0') != std::string::npos)
        return refused (path, "the path holds a NUL byte");

    // Looked at before it is opened: opening a device can already do
    // something (rewind a tape, take a serial line), and none is a scale.
    struct stat status {};
    if (::stat (path.c_str(), &status) != 0)
        return refused (path, "cannot be read: " + systemReason (errno));

    if (! S_ISREG (status.st_mode))
        return refused (path, notRegularReason (status.st_mode));

    if (static_cast<std::uintmax_t> (status.st_size) > largestScalaFile)
        return refused (path, tooLarge);

    // The path may lead elsewhere by the time it is opened. Without blocking,
    // a FIFO put there meanwhile opens at once instead of waiting for a
    // writer, and the check on the open descriptor refuses it.
    const int descriptor = ::open (path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return refused (path, "cannot be read: " + systemReason (errno));

    const ClosedOnExit closer { descriptor };

    if (::fstat (descriptor, &status) != 0)
        return refused (path, "cannot be read: " + systemReason (errno));

    if (! S_ISREG (status.st_mode))
        return refused (path, notRegularReason (status.st_mode));

    // One byte past the limit, so that a file still growing (or one whose
    // size the file system does not report) is refused rather than cut.
    std::string bytes (largestScalaFile + 1, '\0');
    std::size_t filled = 0;

    while (filled < bytes.size())
    {
        const auto count = ::read (descriptor, bytes.data() + filled, bytes.size() - filled);

        if (count == 0)
            break;

        if (count < 0)
        {
            if (errno == EINTR)
                continue;

            return refused (path, "cannot be read: " + systemReason (errno));
        }

        filled += static_cast<std::size_t> (count);
    }

    if (filled > largestScalaFile)
        return refused (path, tooLarge);

    bytes.resize (filled);
    return bytes;
}

ScalaReading<TuningSource> sourceFrom (const std::string& scalePath, const std::optional<std::string>& mappingPath)
{
    auto scale = read (scalePath);
    if (const auto* error = scale.error())
        return *error;

    TuningSource source;
    source.scaleText = *scale.value();
    source.scaleFileName = fileNameOf (scalePath);

    if (mappingPath)
    {
        auto mapping = read (*mappingPath);
        if (const auto* error = mapping.error())
            return *error;

        source.mappingText = *mapping.value();
        source.mappingFileName = fileNameOf (*mappingPath);
    }

    return source;
}
} // namespace ScalaFile
