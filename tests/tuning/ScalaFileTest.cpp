#include <gtest/gtest.h>

#include "tuning/ScalaFile.h"
#include "tuning/ScalaLines.h"
#include "tuning/ScalaScale.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Reading .scl and .kbm files from paths a user typed: what is read, and
// what is refused before it can block, flood or confuse the reader.

namespace
{
using namespace std::chrono_literals;

struct ScalaFileTest : ::testing::Test
{
    std::filesystem::path folder;

    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillmere-scala-file-XXXXXX").string();
        ASSERT_NE (::mkdtemp (pattern.data()), nullptr);
        folder = pattern;
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }

    std::string path (const std::string& name) const { return (folder / name).string(); }

    std::string write (const std::string& name, const std::string& bytes) const
    {
        const auto file = path (name);
        std::ofstream out (file, std::ios::binary);
        out.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
        EXPECT_TRUE (out.good()) << file;
        return file;
    }
};

// Reads on another thread and gives up waiting after a while, so that a
// reader stuck on a FIFO fails the test instead of hanging the suite.
ScalaReading<std::string> readWithin (const std::string& file, std::chrono::seconds limit)
{
    auto reading = std::async (std::launch::async, [file] { return ScalaFile::read (file); });

    if (reading.wait_for (limit) != std::future_status::ready)
    {
        ADD_FAILURE() << file << " was still being read after " << limit.count() << " s";

        // A writer that comes and goes lets a blocked open or read finish.
        const int writer = ::open (file.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close (writer);
    }

    return reading.get();
}

const std::string twelveEqual = "! 12-TET\n12 equal\n12\n100.0\n200.0\n300.0\n400.0\n500.0\n600.0\n"
                                "700.0\n800.0\n900.0\n1000.0\n1100.0\n2/1\n";
} // namespace

TEST_F (ScalaFileTest, ARegularFileIsReadByteForByte)
{
    // Line ends, a byte order mark, a NUL and bytes that are not UTF-8 are
    // the readers' business; the file is handed over as it is.
    const std::string odd ("\xEF\xBB\xBF" "d\r\n1\r\n2/1\0\xFF\xFE\n", 16);

    const struct
    {
        const char* what;
        std::string bytes;
    } files[] {
        { "a scale", twelveEqual },
        { "odd bytes", odd },
        { "an empty file", "" },
        { "exactly the largest size", std::string (largestScalaFile, '!') },
    };

    for (const auto& file : files)
    {
        const auto reading = ScalaFile::read (write ("file.scl", file.bytes));
        ASSERT_NE (reading.value(), nullptr) << file.what << ": " << reading.error()->message();
        EXPECT_EQ (*reading.value(), file.bytes) << file.what;
    }
}

TEST_F (ScalaFileTest, AnEmptyFileIsEmptyTextWhichTheScaleReaderRefuses)
{
    const auto file = write ("empty.scl", "");
    const auto reading = ScalaFile::read (file);
    ASSERT_NE (reading.value(), nullptr);
    EXPECT_TRUE (reading.value()->empty());

    const auto scale = ScalaScale::parse (*reading.value(), "empty.scl");
    ASSERT_NE (scale.error(), nullptr);
    EXPECT_EQ (scale.error()->line(), 1);
}

TEST_F (ScalaFileTest, SymbolicLinksAreFollowed)
{
    const auto target = write ("real.scl", twelveEqual);
    std::filesystem::create_symlink (target, path ("link.scl"));
    std::filesystem::create_symlink ("link.scl", path ("link-to-link.scl"));  // relative, to its own folder

    for (const auto* name : { "link.scl", "link-to-link.scl" })
    {
        const auto reading = ScalaFile::read (path (name));
        ASSERT_NE (reading.value(), nullptr) << name << ": " << reading.error()->message();
        EXPECT_EQ (*reading.value(), twelveEqual) << name;
    }
}

TEST_F (ScalaFileTest, AFileOverTheLimitIsRefused)
{
    const auto large = write ("large.scl", std::string (largestScalaFile + 1, '!'));
    const auto reading = ScalaFile::read (large);

    ASSERT_NE (reading.error(), nullptr);
    EXPECT_EQ (reading.error()->fileName(), large);
    EXPECT_EQ (reading.error()->line(), 0);
    EXPECT_NE (reading.error()->reason().find ("1 MiB"), std::string::npos) << reading.error()->message();

    // Far over it, as a sparse file: a reader that read it all before
    // judging would take seconds and gigabytes.
    const auto huge = write ("huge.scl", "d\n1\n2/1\n");
    std::filesystem::resize_file (huge, std::uintmax_t { 1 } << 32);
    const auto start = std::chrono::steady_clock::now();
    const auto hugeReading = ScalaFile::read (huge);
    ASSERT_NE (hugeReading.error(), nullptr);
    EXPECT_NE (hugeReading.error()->reason().find ("1 MiB"), std::string::npos) << hugeReading.error()->message();
    EXPECT_LT (std::chrono::steady_clock::now() - start, 1s);
}

TEST_F (ScalaFileTest, WhatIsNotARegularFileIsRefusedWithoutWaiting)
{
    ASSERT_EQ (::mkfifo (path ("pipe.scl").c_str(), 0600), 0);
    std::filesystem::create_symlink (path ("pipe.scl"), path ("link-to-pipe.scl"));
    std::filesystem::create_directory (path ("folder.scl"));
    std::filesystem::create_directory_symlink (path ("folder.scl"), path ("link-to-folder.scl"));

    const struct
    {
        std::string file;
        const char* named;  // in the reason
    } cases[] {
        { path ("pipe.scl"), "FIFO" },
        { path ("link-to-pipe.scl"), "FIFO" },
        { path ("folder.scl"), "folder" },
        { path ("link-to-folder.scl"), "folder" },
        { folder.string() + "/", "folder" },
        { "/dev/null", "device" },
        { "/dev/zero", "device" },
    };

    for (const auto& c : cases)
    {
        const auto reading = readWithin (c.file, 5s);
        ASSERT_NE (reading.error(), nullptr) << c.file << " was read";
        EXPECT_EQ (reading.error()->fileName(), c.file);
        EXPECT_EQ (reading.error()->line(), 0) << c.file;
        EXPECT_NE (reading.error()->reason().find (c.named), std::string::npos) << reading.error()->message();
    }
}

TEST_F (ScalaFileTest, AFileThatCannotBeOpenedIsRefusedWithTheSystemsReason)
{
    const auto plain = write ("plain.scl", twelveEqual);
    std::filesystem::create_symlink (path ("gone.scl"), path ("dangling.scl"));

    const struct
    {
        std::string file;
        int error;
    } cases[] {
        { path ("missing.scl"), ENOENT },
        { path ("dangling.scl"), ENOENT },
        { path ("no-folder/missing.scl"), ENOENT },
        { plain + "/inside.scl", ENOTDIR },
        // Named as given, not as the system would resolve it.
        { path ("no-folder/../missing.kbm"), ENOENT },
        { "", ENOENT },
    };

    for (const auto& c : cases)
    {
        const auto reading = ScalaFile::read (c.file);
        ASSERT_NE (reading.error(), nullptr) << c.file;
        EXPECT_EQ (reading.error()->fileName(), c.file);
        EXPECT_EQ (reading.error()->line(), 0);
        EXPECT_NE (reading.error()->reason().find (std::generic_category().message (c.error)), std::string::npos)
            << reading.error()->message();
    }

    // A path the system would cut at its NUL byte and so read another file.
    const auto cut = ScalaFile::read (plain + std::string (1, '\0') + "tail");
    EXPECT_NE (cut.error(), nullptr);
}

TEST_F (ScalaFileTest, ASourceHoldsBothFilesUnderTheirNamesWithoutFolders)
{
    const std::string mappingText = "! default\n0\n0\n127\n60\n69\n440.0\n0\n";
    std::filesystem::create_directory (path ("scales"));
    const auto scale = write ("scales/twelve.scl", twelveEqual);
    const auto mapping = write ("keys.kbm", mappingText);

    const auto both = ScalaFile::sourceFrom (scale, mapping);
    ASSERT_NE (both.value(), nullptr) << both.error()->message();
    EXPECT_EQ (both.value()->scaleText, twelveEqual);
    EXPECT_EQ (both.value()->scaleFileName, "twelve.scl");
    EXPECT_EQ (both.value()->mappingText, mappingText);
    EXPECT_EQ (both.value()->mappingFileName, "keys.kbm");
    EXPECT_TRUE (both.value()->hasMapping());

    const auto scaleAlone = ScalaFile::sourceFrom (scale, std::nullopt);
    ASSERT_NE (scaleAlone.value(), nullptr) << scaleAlone.error()->message();
    EXPECT_EQ (scaleAlone.value()->scaleText, twelveEqual);
    EXPECT_EQ (scaleAlone.value()->scaleFileName, "twelve.scl");
    EXPECT_FALSE (scaleAlone.value()->hasMapping());

    // An empty .kbm is still a mapping the user named, for the reader to
    // refuse, not a way to ask for the standard one.
    const auto emptyMapping = ScalaFile::sourceFrom (scale, write ("empty.kbm", ""));
    ASSERT_NE (emptyMapping.value(), nullptr);
    EXPECT_TRUE (emptyMapping.value()->hasMapping());

    // The first file that cannot be read is the one named.
    const struct
    {
        std::string scale;
        std::optional<std::string> mapping;
        std::string named;
    } refusals[] {
        { path ("missing.scl"), mapping, path ("missing.scl") },
        { path ("missing.scl"), path ("missing.kbm"), path ("missing.scl") },
        { scale, path ("missing.kbm"), path ("missing.kbm") },
        { scale, path ("scales"), path ("scales") },
    };

    for (const auto& r : refusals)
    {
        const auto reading = ScalaFile::sourceFrom (r.scale, r.mapping);
        ASSERT_NE (reading.error(), nullptr) << r.scale;
        EXPECT_EQ (reading.error()->fileName(), r.named);
    }
}
