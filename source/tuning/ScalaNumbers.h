#pragma once

#include <optional>
#include <string_view>

// The numbers of the Scala formats, read whole or not at all: a word such as
// "12abc" or "0,5" is not a number rather than a number half read, and the
// reading never depends on the locale.
namespace ScalaNumbers
{
// Whole numbers beyond this size read as this size (with their sign), so that
// a caller's range check refuses them without a second kind of failure.
inline constexpr long long wholeNumberLimit = 1'000'000'000'000'000'000;

// Decimal digits, optionally after a minus sign; nothing else.
std::optional<long long> readWholeNumber (std::string_view word) noexcept;

// A finite decimal number such as "701.955", "-3.5", "440" or "4.4e2";
// infinities and NaNs, which the underlying reader accepts, are refused.
std::optional<double> readDecimal (std::string_view word) noexcept;
} // namespace ScalaNumbers
