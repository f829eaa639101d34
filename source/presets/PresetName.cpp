/*
 * Checks and normalises preset names with utf8proc. The text is decoded code point by code point,
 * control characters are dropped, the rest is composed to NFC, and spaces are trimmed from both
 * ends. isValidUtf8 runs the same decoding walk with nothing to do per code point, and a refusal
 * comes back as a reason in the reading.
 */
#include "presets/PresetName.h"

#include <utf8proc.h>

#include <cstdlib>
#include <memory>

namespace
{
bool isControl (utf8proc_int32_t c) noexcept
{
    // C0 includes TAB and newline; 0x7f to 0x9f covers DEL and the C1 range.
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

bool isTrimmedSpace (utf8proc_int32_t c) noexcept
{
    // Zs holds the no-break space and the other Unicode space separators.
    return c == ' ' || utf8proc_category (c) == UTF8PROC_CATEGORY_ZS;
}

// Calls visit (code point, its bytes) for each code point in turn; false at
// the first sequence that is not UTF-8 (overlong forms and surrogates too).
template <typename Visit>
bool forEachCodePoint (std::string_view text, Visit&& visit)
{
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*> (text.data());
    auto remaining = static_cast<utf8proc_ssize_t> (text.size());

    while (remaining > 0)
    {
        utf8proc_int32_t codePoint = 0;
        const auto length = utf8proc_iterate (bytes, remaining, &codePoint);
        // A negative length is utf8proc's error code; the walk stops there and visits nothing
        // after the bad sequence.
        if (length <= 0 || codePoint < 0)
            return false;

        visit (codePoint, std::string_view (reinterpret_cast<const char*> (bytes), static_cast<std::size_t> (length)));
        bytes += length;
        remaining -= length;
    }
    return true;
}
} // namespace

bool isValidUtf8 (std::string_view text) noexcept
{
    return forEachCodePoint (text, [] (utf8proc_int32_t, std::string_view) {});
}

PresetNameReading normalisePresetName (std::string_view utf8)
{
    // Validated and stripped of control characters first, so that the
    // composition below only ever sees text that will be kept.
    std::string visible;
    visible.reserve (utf8.size());

    const bool valid = forEachCodePoint (utf8, [&visible] (utf8proc_int32_t codePoint, std::string_view bytes)
    {
        if (! isControl (codePoint))
            visible += bytes;
    });

    if (! valid)
        return { std::nullopt, "the name is not valid UTF-8" };

    // utf8proc_map allocates the result itself; it is owned just below and released with std::free
    // on every return, the error return included.
    utf8proc_uint8_t* composed = nullptr;
    const auto composedLength = utf8proc_map (reinterpret_cast<const utf8proc_uint8_t*> (visible.data()),
                                              static_cast<utf8proc_ssize_t> (visible.size()),
                                              &composed,
                                              static_cast<utf8proc_option_t> (UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    const std::unique_ptr<utf8proc_uint8_t, decltype (&std::free)> owner (composed, &std::free);

    if (composedLength < 0)
        return { std::nullopt, std::string ("the name cannot be read: ") + utf8proc_errmsg (composedLength) };

    std::string_view text (reinterpret_cast<const char*> (composed), static_cast<std::size_t> (composedLength));

    // Trimmed code point by code point: a no-break space is a space too.
    const auto firstCodePointOf = [] (std::string_view t)
    {
        utf8proc_int32_t c = 0;
        // The text here came out of utf8proc_map, so its first code point decodes.
        const auto length = utf8proc_iterate (reinterpret_cast<const utf8proc_uint8_t*> (t.data()), static_cast<utf8proc_ssize_t> (t.size()), &c);
        return std::pair { c, static_cast<std::size_t> (length) };
    };

    while (! text.empty())
    {
        const auto [c, length] = firstCodePointOf (text);
        if (! isTrimmedSpace (c))
            break;
        text.remove_prefix (length);
    }

    while (! text.empty())
    {
        auto start = text.size() - 1;
        // Steps back over continuation bytes (10xxxxxx) to the start of the last code point: a
        // trailing no-break space, bytes C2 A0, stops at C2, decodes to U+00A0 and is cut.
        while (start > 0 && (static_cast<unsigned char> (text[start]) & 0xc0) == 0x80)
            --start;
        if (! isTrimmedSpace (firstCodePointOf (text.substr (start)).first))
            break;
        text.remove_suffix (text.size() - start);
    }

    // Text that held only controls or spaces gives an empty name, not a problem.
    return { std::string (text), {} };
}
