#pragma once

#include <string>
#include <string_view>

// Scala files say nothing of their encoding, and many in circulation were
// written in Latin-1 before UTF-8 was usual; their descriptions, and the
// words of theirs an error quotes, can hold any bytes.
namespace ScalaText
{
// The bytes themselves when they are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF); otherwise every byte taken as the
// Latin-1 character it is, in UTF-8. Either way, text that any UTF-8 reader
// can take without harm.
std::string toUtf8 (std::string_view bytes);
} // namespace ScalaText
