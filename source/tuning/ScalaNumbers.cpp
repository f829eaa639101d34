#include "tuning/ScalaNumbers.h"

#include <charconv>
#include <cmath>

namespace ScalaNumbers
{
std::optional<long long> readWholeNumber (std::string_view word) noexcept
{
    const bool negative = word.starts_with ('-');
    if (negative)
        word.remove_prefix (1);

    if (word.empty())
        return std::nullopt;

    long long magnitude = 0;

    for (const auto c : word)
    {
        if (c < '0' || c > '9')
            return std::nullopt;

        // Stopping at the limit keeps the sum from overflowing however many
        // digits follow: a tenth of the limit times ten, plus a digit, fits.
        magnitude = magnitude <= wholeNumberLimit / 10 ? magnitude * 10 + (c - '0') : wholeNumberLimit;
    }

    if (magnitude > wholeNumberLimit)
        magnitude = wholeNumberLimit;

    return negative ? -magnitude : magnitude;
}

std::optional<double> readDecimal (std::string_view word) noexcept
{
    double value = 0.0;
    const auto* end = word.data() + word.size();
    const auto result = std::from_chars (word.data(), end, value);

    if (word.empty() || result.ec != std::errc() || result.ptr != end || ! std::isfinite (value))
        return std::nullopt;

    return value;
}
} // namespace ScalaNumbers
