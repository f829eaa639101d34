/*
 * Reads and writes the preset text format. parsePreset starts from the defaults and takes the text
 * line by line, skipping blank and "#" lines, routing "key:" lines to the three headings and "ID =
 * VALUE" lines through parsePresetValue. The first bad line ends the reading with a message that
 * names its line number, and nothing is returned. formatPreset writes the headings and then every
 * parameter through formatPresetValue, in the same forms the parser accepts, so a written preset
 * reads back.
 */
#include "presets/PresetFormat.h"

#include "presets/PresetName.h"

#include <algorithm>
#include <bitset>
#include <charconv>
#include <cmath>

namespace
{
// No newline here, since lines are split on '\n' first; "\r" covers files with CRLF line ends.
constexpr std::string_view whitespace = " \t\r";

std::string_view trim (std::string_view text)
{
    // Text made only of whitespace gives an empty view; "  attack = 1\r" becomes "attack = 1".
    const auto first = text.find_first_not_of (whitespace);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of (whitespace);
    return text.substr (first, last - first + 1);
}

bool equalsIgnoringAsciiCase (std::string_view a, std::string_view b)
{
    // Folds only ASCII letters, so the bytes of multi-byte UTF-8 characters must match exactly.
    const auto lower = [] (char c) { return c >= 'A' && c <= 'Z' ? static_cast<char> (c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), [&] (char x, char y) { return lower (x) == lower (y); });
}

std::optional<ParameterIndex> findParameter (std::string_view id)
{
    // Exact, case-sensitive comparison against each table ID, in table order.
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
        if (id == parameterTable[i].id)
            return static_cast<ParameterIndex> (i);
    return std::nullopt;
}

// Header text stays on one line whatever it was given.
std::string singleLine (const std::string& text)
{
    std::string line;
    for (const auto c : text)
        line += static_cast<unsigned char> (c) < 0x20 || c == 0x7f ? ' ' : c;
    return std::string (trim (line));
}

std::string numberText (float value)
{
    char text[48];
    // to_chars writes the shortest text that reads back to the same float, so 0.004f is written as
    // "0.004".
    const auto result = std::to_chars (text, text + sizeof (text), value);
    return std::string (text, result.ptr);
}

std::string rangeText (const ParameterSpec& spec)
{
    return numberText (spec.minimum) + " to " + numberText (spec.maximum);
}
} // namespace

std::string formatPresetValue (ParameterIndex index, float value)
{
    const auto& spec = specOf (index);

    switch (spec.kind)
    {
        case ParameterKind::toggle:
            return value >= 0.5f ? "on" : "off";
        case ParameterKind::choice:
        {
            // Rounds to the nearest index and clamps it into the list, so a stored value outside
            // the list writes its first or last item.
            const auto item = static_cast<std::size_t> (std::clamp (std::lround (value), 0L, static_cast<long> (spec.choices.size()) - 1));
            return spec.choices[item];
        }
        case ParameterKind::integer:
            return std::to_string (std::lround (value));
        case ParameterKind::continuous:
            break;
    }
    return numberText (value);
}

std::optional<float> parsePresetValue (ParameterIndex index, std::string_view text, std::string& problem)
{
    const auto& spec = specOf (index);
    text = trim (text);

    switch (spec.kind)
    {
        case ParameterKind::toggle:
            // Only these four lowercase words are taken, unlike choices, which ignore ASCII case.
            if (text == "on" || text == "true")
                return 1.0f;
            if (text == "off" || text == "false")
                return 0.0f;
            problem = "expected on or off";
            return std::nullopt;

        case ParameterKind::choice:
            for (std::size_t i = 0; i < spec.choices.size(); ++i)
                if (equalsIgnoringAsciiCase (text, spec.choices[i]))
                    return static_cast<float> (i);
            // The message lists every item quoted and comma-separated after "expected one of".
            problem = "expected one of";
            for (std::size_t i = 0; i < spec.choices.size(); ++i)
                problem += std::string (i == 0 ? " \"" : ", \"") + spec.choices[i] + "\"";
            return std::nullopt;

        case ParameterKind::integer:
        case ParameterKind::continuous:
            break;
    }

    // from_chars reads the whole text or says where it stopped, and ignores
    // the locale, so "0,5" or "12abc" are refused rather than half read.
    double value = 0.0;
    const auto* end = text.data() + text.size();
    const auto result = std::from_chars (text.data(), end, value);

    // Infinity and NaN, which from_chars can read, are refused by the finiteness test.
    if (text.empty() || result.ec != std::errc() || result.ptr != end || ! std::isfinite (value))
    {
        problem = "expected a number";
        return std::nullopt;
    }

    // Checked before narrowing: "3.0" passes for an integer parameter, "3.5" is refused.
    if (spec.kind == ParameterKind::integer && value != std::floor (value))
    {
        problem = "expected a whole number";
        return std::nullopt;
    }

    // Compared in single precision, the precision the parameter holds: "0.001"
    // must reach a range that starts at 0.001f.
    const auto single = static_cast<float> (value);
    // Both ends of the range are inclusive.
    if (single < spec.minimum || single > spec.maximum)
    {
        problem = "expected a value from " + rangeText (spec);
        return std::nullopt;
    }

    return single;
}

PresetReading parsePreset (std::string_view text)
{
    // Parameters the file leaves out keep these defaults.
    auto preset = Preset::withDefaults ({});
    // One bit per table index, so a repeated ID is caught however far apart the two lines are.
    std::bitset<numParameters> seen;
    bool hasName = false, hasCategory = false;
    int lineNumber = 0;

    // Captures lineNumber by reference, so the message names the line being read, counted from 1
    // with blank and comment lines included.
    const auto refuse = [&lineNumber] (const std::string& why)
    {
        return PresetReading { std::nullopt, "line " + std::to_string (lineNumber) + ": " + why };
    };

    while (! text.empty())
    {
        const auto newline = text.find ('\n');
        const auto rawLine = text.substr (0, newline);
        // A last line without '\n' is still read; a trailing '\n' empties the text and adds no
        // extra line.
        text = newline == std::string_view::npos ? std::string_view() : text.substr (newline + 1);
        ++lineNumber;

        const auto line = trim (rawLine);
        if (line.empty() || line.front() == '#')
            continue;

        // Tabs pass, and a '\r' at either end was trimmed away; any other control byte inside the
        // line refuses it.
        if (std::any_of (line.begin(), line.end(), [] (char c) { return static_cast<unsigned char> (c) < 0x20 && c != '\t'; }))
            return refuse ("control character in the text");

        // Text that is not UTF-8 would reach the browser as whatever the
        // bytes happen to decode to; it is refused rather than guessed at.
        if (! isValidUtf8 (line))
            return refuse ("the text is not valid UTF-8");

        // Header lines first: a description may itself contain "=".
        const auto colon = line.find (':');
        const auto equals = line.find ('=');
        // A colon before the first '=' makes a heading, so "description: a = b" is a heading while
        // "attack = 0:1" is a parameter line.
        if (colon != std::string_view::npos && (equals == std::string_view::npos || colon < equals))
        {
            const auto key = trim (line.substr (0, colon));
            const auto value = std::string (trim (line.substr (colon + 1)));

            if (key == "name")
            {
                if (hasName)
                    return refuse ("a second name");
                // Listed in the form every other name is compared in, so that
                // the name shown is the name that finds this preset again.
                auto name = normalisePresetName (value);
                if (! name.name)
                    return refuse (name.problem);
                preset.name = std::move (*name.name);
                hasName = true;
            }
            else if (key == "category")
            {
                if (hasCategory)
                    return refuse ("a second category");
                // Read as the writer writes it (a tab becomes a space), so a
                // preset saved again keeps the same text.
                preset.category = singleLine (value);
                hasCategory = true;
            }
            else if (key == "description")
            {
                // Unlike name and category, a repeated description is allowed and the last one is
                // kept.
                preset.description = singleLine (value);
            }
            else
            {
                return refuse ("unknown heading \"" + std::string (key) + "\" (expected name, category or description)");
            }
            continue;
        }

        if (equals == std::string_view::npos)
            return refuse ("expected ID = VALUE or a heading");

        const auto id = trim (line.substr (0, equals));
        const auto index = findParameter (id);
        if (! index)
            return refuse ("unknown parameter ID \"" + std::string (id) + "\"");

        const auto position = static_cast<std::size_t> (*index);
        if (seen[position])
            return refuse (std::string (id) + " is given twice");
        seen[position] = true;

        std::string problem;
        const auto value = parsePresetValue (*index, line.substr (equals + 1), problem);
        if (! value)
            return refuse ("invalid value \"" + std::string (trim (line.substr (equals + 1))) + "\" for " + std::string (id) + ": " + problem);

        preset.values[position] = *value;
    }

    // Both headings are required and must be non-empty after cleaning, so "category:" with nothing
    // after it is refused here.
    if (! hasName || preset.name.empty())
        return { std::nullopt, "the preset has no name" };
    if (! hasCategory || preset.category.empty())
        return { std::nullopt, "the preset has no category" };

    // An empty problem marks success.
    return { std::move (preset), {} };
}

std::string formatPreset (const Preset& preset)
{
    // The comment line and the blank line after the headings are skipped when read back.
    std::string text = "# Quillmere preset\n";
    text += "name: " + singleLine (preset.name) + "\n";
    text += "category: " + singleLine (preset.category) + "\n";
    text += "description: " + singleLine (preset.description) + "\n\n";

    // Every parameter, in table order, whether or not it differs from its default.
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
        text += std::string (parameterTable[i].id) + " = " + formatPresetValue (static_cast<ParameterIndex> (i), preset.values[i]) + "\n";

    return text;
}
