#include "tuning/ScalaText.h"

#include <gtest/gtest.h>

// What the instrument and the tool show of a Scala file's words: well-formed
// UTF-8 unchanged, anything else read byte by byte as Latin-1, so that no
// malformed sequence reaches a string class that trusts its input.
TEST (ScalaText, WellFormedUtf8StaysAndAnythingElseIsLatin1)
{
    const struct
    {
        const char* what;
        std::string bytes;
        std::string expected;
    } cases[] = {
        { "plain ASCII", "19 equal", "19 equal" },
        { "empty", "", "" },
        { "two-byte", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9" },
        { "three-byte", "\xe2\x82\xac", "\xe2\x82\xac" },
        { "four-byte, the last code point", "\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf" },
        { "Latin-1", "\xe9t\xe9", "\xc3\xa9t\xc3\xa9" },
        { "an overlong slash", "\xc0\xaf", "\xc3\x80\xc2\xaf" },
        { "an overlong three-byte", "\xe0\x80\xaf", "\xc3\xa0\xc2\x80\xc2\xaf" },
        { "a surrogate", "\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80" },
        { "past U+10FFFF", "\xf4\x90\x80\x80", "\xc3\xb4\xc2\x90\xc2\x80\xc2\x80" },
        { "cut off at the end", "ok \xe2\x82", "ok \xc3\xa2\xc2\x82" },
        { "a lone continuation", "a\x80z", "a\xc2\x80z" },
        { "a NUL inside", std::string ("a\0b", 3), std::string ("a\0b", 3) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ScalaText::toUtf8 (c.bytes), c.expected) << c.what;
}
