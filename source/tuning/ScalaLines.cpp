#include "tuning/ScalaLines.h"

#include <algorithm>

namespace
{
// Carriage returns count as trailing blanks, which is all a CR LF line end
// needs once the line has been cut at its LF.
constexpr std::string_view blanks = " \t\r\v\f";
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
} // namespace

std::string quotedWord (std::string_view word)
{
    constexpr std::size_t longest = 24;
    std::string quoted (1, '"');
    quoted.append (word.substr (0, longest));
    quoted.append (word.size() > longest ? "...\"" : "\"");
    return quoted;
}

std::string_view ScalaLine::firstWord() const noexcept
{
    const auto start = text.find_first_not_of (blanks);
    if (start == std::string_view::npos)
        return {};

    const auto rest = text.substr (start);
    return rest.substr (0, rest.find_first_of (blanks));
}

ScalaLines::ScalaLines (std::string_view fileText) noexcept : text (fileText)
{
    if (text.starts_with (byteOrderMark))
        text.remove_prefix (byteOrderMark.size());

    // The text after the last line end is a line only if it holds something,
    // so that a final newline does not add an empty line to report against.
    const auto ends = std::count (text.begin(), text.end(), '\n');
    lineCount = static_cast<int> (ends) + (text.empty() || text.back() == '\n' ? 0 : 1);
}

std::optional<ScalaLine> ScalaLines::nextLine() noexcept
{
    if (position >= text.size())
        return std::nullopt;

    const auto end = std::min (text.find ('\n', position), text.size());
    auto line = text.substr (position, end - position);
    position = end + 1;

    const auto last = line.find_last_not_of (blanks);
    line = last == std::string_view::npos ? std::string_view {} : line.substr (0, last + 1);

    return ScalaLine { ++lineNumber, line };
}

std::optional<ScalaLine> ScalaLines::nextNonComment() noexcept
{
    while (auto line = nextLine())
        if (! line->text.starts_with ('!'))
            return line;

    return std::nullopt;
}

std::optional<ScalaLine> ScalaLines::nextValue() noexcept
{
    while (auto line = nextNonComment())
        if (! line->text.empty())
            return line;

    return std::nullopt;
}
