/*
 * Turns the bytes of a Scala file into UTF-8. isWellFormedUtf8 checks them against the strict
 * UTF-8 rules, and toUtf8 returns them unchanged when they pass. Otherwise a single bad sequence
 * makes every byte read as Latin-1, so even well-formed multi-byte sequences elsewhere are
 * re-encoded byte by byte.
 */
#include "tuning/ScalaText.h"

#include <cstddef>

namespace
{
bool isWellFormedUtf8 (std::string_view bytes) noexcept
{
    const auto byteAt = [&bytes] (std::size_t i) { return static_cast<unsigned char> (bytes[i]); };
    std::size_t i = 0;

    while (i < bytes.size())
    {
        const auto lead = byteAt (i);

        if (lead < 0x80)
        {
            ++i;
            continue;
        }

        // The continuation count, and the lowest second byte each lead allows,
        // which rules out overlong forms, surrogates and code points past U+10FFFF.
        std::size_t continuation = 0;
        unsigned char low = 0x80, high = 0xbf;

        // Leads 0xc0 and 0xc1 could only start overlong forms, and leads above 0xf4 only code
        // points past U+10FFFF, so they fall through to the final refusal.
        if (lead >= 0xc2 && lead <= 0xdf)
            continuation = 1;
        else if (lead == 0xe0)
            continuation = 2, low = 0xa0;
        else if ((lead >= 0xe1 && lead <= 0xec) || lead == 0xee || lead == 0xef)
            continuation = 2;
        else if (lead == 0xed)
            continuation = 2, high = 0x9f;
        else if (lead == 0xf0)
            continuation = 3, low = 0x90;
        else if (lead >= 0xf1 && lead <= 0xf3)
            continuation = 3;
        else if (lead == 0xf4)
            continuation = 3, high = 0x8f;
        else
            return false;

        // A lead at index i needs its continuation bytes at i+1 ... i+continuation within the
        // text; a two-byte lead as the last byte is refused.
        if (i + continuation >= bytes.size())
            return false;  // cut off before its last byte

        for (std::size_t k = 1; k <= continuation; ++k)
        {
            const auto next = byteAt (i + k);
            const auto lowest = k == 1 ? low : static_cast<unsigned char> (0x80);
            const auto highest = k == 1 ? high : static_cast<unsigned char> (0xbf);

            if (next < lowest || next > highest)
                return false;
        }

        i += continuation + 1;
    }

    return true;
}
} // namespace

namespace ScalaText
{
std::string toUtf8 (std::string_view bytes)
{
    if (isWellFormedUtf8 (bytes))
        return std::string (bytes);

    std::string text;
    // Each byte becomes at most two bytes, so this is the most the text can need.
    text.reserve (bytes.size() * 2);

    for (const auto byte : bytes)
    {
        const auto code = static_cast<unsigned char> (byte);

        if (code < 0x80)
        {
            text += static_cast<char> (code);
        }
        else
        {
            // A byte of 0x80 or above splits into two bytes: 0xE9 gives 0xC3 (0xC0 | 3), then 0xA9
            // (0x80 | 0x29).
            text += static_cast<char> (0xc0 | (code >> 6));
            text += static_cast<char> (0x80 | (code & 0x3f));
        }
    }

    return text;
}
} // namespace ScalaText
