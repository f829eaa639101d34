#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The largest file either reader takes. The largest scale it accepts (1024
// pitches, each with a note) takes a few tens of KiB, so anything beyond this
// is not a Scala file, and refusing it up front bounds the work and memory a
// mistaken or hostile file can cost.
inline constexpr std::size_t largestScalaFile = std::size_t { 1 } << 20;

// One line of a Scala file, without its line end and trailing blanks.
struct ScalaLine
{
    int number = 0;             // counted from 1
    std::string_view text;

    // The value a line holds: its first run of characters other than blanks.
    // The formats let a line carry anything after its value (usually a note on
    // the pitch), and let the value be indented.
    std::string_view firstWord() const noexcept;
};

// A word in quotes for an error message, cut short: a file of random bytes
// may hold a "word" a megabyte long.
std::string quotedWord (std::string_view word);

// The lines of a Scala file in order, as both formats (.scl, .kbm) read them:
// a UTF-8 byte order mark at the start is skipped, lines end with LF or CR LF
// (the last may have no end at all), spaces and tabs at a line's end are
// dropped, and a line whose first character is '!' is a comment. The text is
// read where it lies, so it must outlive the reader.
class ScalaLines
{
public:
    explicit ScalaLines (std::string_view fileText) noexcept;

    // The next line that is not a comment, even a blank one (the .scl
    // description may be empty); nothing once the text is used up.
    std::optional<ScalaLine> nextNonComment() noexcept;

    // The next line that holds a value: neither a comment nor blank.
    std::optional<ScalaLine> nextValue() noexcept;

    // The number of the file's last line (1 for an empty file), where a
    // file that ends too early is reported.
    int lastLineNumber() const noexcept { return lineCount > 0 ? lineCount : 1; }

private:
    std::optional<ScalaLine> nextLine() noexcept;

    std::string_view text;
    std::size_t position = 0;
    int lineNumber = 0;
    int lineCount = 0;
};
