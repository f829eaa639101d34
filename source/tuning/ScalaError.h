#pragma once

#include <string>
#include <string_view>

// Why a Scala file (.scl or .kbm) was refused, and where: the file's name as
// the caller gave it, the line (counted from 1, as an editor counts them; 0
// when the refusal concerns the file as a whole, such as its size) and a short
// reason meant for a person.
class ScalaError
{
public:
    ScalaError (std::string_view fileName, int line, std::string reason);

    const std::string& fileName() const noexcept { return file; }
    int line() const noexcept { return lineNumber; }
    const std::string& reason() const noexcept { return why; }

    // "FILE:LINE: reason", the form compilers use, so that an editor or a
    // terminal can jump to the line; "FILE: reason" for the file as a whole.
    std::string message() const;

private:
    std::string file;
    int lineNumber = 0;
    std::string why;
};
