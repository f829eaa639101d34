#pragma once

#include "tuning/ScalaReading.h"
#include "tuning/TuningSource.h"

#include <optional>
#include <string>

// Scala files read from disk, for the places a user names one by its path.
//
// A path may lead anywhere: to a FIFO that nobody writes (which would block
// the reader for ever), a device that never ends, a folder or a file of
// gigabytes. Only a regular file (through any symbolic links) of at most
// largestScalaFile bytes is read; anything else is refused before its
// content is touched, and a file that grows past the limit while it is read
// is refused too. Errors name the path as the caller gave it, on line 0,
// since they concern the file as a whole; a file the system will not open is
// refused with the system's reason.
namespace ScalaFile
{
// The file's bytes, unchanged (the readers deal with byte order marks and
// line ends), or why not. An empty file is read as empty text.
ScalaReading<std::string> read (const std::string& path);

// The source of a tuning from a .scl file and, optionally, a .kbm file: their
// bytes and their names without folders, which is all a project keeps of them.
// Refused with the first file that cannot be read; the files' content is not
// checked here (Tuning::load does that).
ScalaReading<TuningSource> sourceFrom (const std::string& scalePath, const std::optional<std::string>& mappingPath);
} // namespace ScalaFile
