#pragma once

#include <string>

// A tuning as the user loaded it: the bytes of its .scl file and, optionally,
// of its .kbm file, with the files' names (without folders) for messages and
// the editor. This, not the table worked out from it, is what a project
// keeps, so that it plays the same on a machine without the files.
struct TuningSource
{
    std::string scaleText;
    std::string scaleFileName;
    std::string mappingText;      // empty: the standard mapping
    std::string mappingFileName;

    bool hasMapping() const noexcept { return ! mappingText.empty() || ! mappingFileName.empty(); }
    bool operator== (const TuningSource&) const = default;
};
