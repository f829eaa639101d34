/*
 * Converts between the host-facing parameter objects and the text the command-line tool reads and
 * prints. A parameter's kind is found by trying casts to the JUCE parameter classes, and parsing
 * switches on that kind. A switch accepts words, a choice accepts an item's text or a whole index,
 * and integers and continuous values must fall inside the normalisable range. Values are exchanged
 * in the parameter's own units, converted from the 0-to-1 value the parameter stores. Text that
 * does not fit ends in a UsageError naming the parameter and what it accepts.
 */
#include "ParameterText.h"

#include "CliError.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

// Any parameter that is none of the three casted classes falls through to continuous, so a float
// parameter or any other ranged type is reported as "float".
ParameterKind getParameterKind (const juce::RangedAudioParameter& parameter)
{
    if (dynamic_cast<const juce::AudioParameterBool*> (&parameter) != nullptr)
        return ParameterKind::toggle;
    if (dynamic_cast<const juce::AudioParameterChoice*> (&parameter) != nullptr)
        return ParameterKind::choice;
    if (dynamic_cast<const juce::AudioParameterInt*> (&parameter) != nullptr)
        return ParameterKind::integer;
    return ParameterKind::continuous;
}

const char* getParameterKindName (ParameterKind kind)
{
    switch (kind)
    {
        case ParameterKind::toggle: return "bool";
        case ParameterKind::choice: return "choice";
        case ParameterKind::integer: return "int";
        // continuous breaks out so that the single return after the switch gives "float" for it.
        case ParameterKind::continuous: break;
    }
    return "float";
}

float getParameterValue (const juce::RangedAudioParameter& parameter)
{
    // getValue is normalised to 0..1 and convertFrom0to1 maps it through the range, so a choice of
    // three items reads back as 0, 1 or 2.
    return parameter.convertFrom0to1 (parameter.getValue());
}

juce::String formatFloat (float value)
{
    char text[64];
    // Nine significant digits are enough for every float to read back as the same float.
    std::snprintf (text, sizeof (text), "%.9g", static_cast<double> (value));
    return text;
}

juce::String formatFloatShortest (float value)
{
    char text[64];
    // to_chars writes no terminating zero, so the length comes from result.ptr rather than from
    // the buffer.
    const auto result = std::to_chars (text, text + sizeof (text), value);
    return juce::String (text, static_cast<size_t> (result.ptr - text));
}

juce::String formatDouble (double value)
{
    char text[64];
    // Seventeen significant digits make every double read back exactly.
    std::snprintf (text, sizeof (text), "%.17g", value);
    return text;
}

namespace
{
// Only text that strtod consumes whole after trimming is a number: "1.5x" and "" give nullopt, and
// so do "inf", "nan" and "1e999", which fail the finite check.
std::optional<double> parseNumber (const juce::String& text)
{
    const auto utf8 = text.trim().toStdString();
    if (utf8.empty())
        return std::nullopt;

    char* end = nullptr;
    const double value = std::strtod (utf8.c_str(), &end);

    if (end != utf8.c_str() + utf8.size() || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

// Being noreturn lets each switch case below end in refuse without a return and without falling
// into the next case.
[[noreturn]] void refuse (const juce::RangedAudioParameter& parameter, const juce::String& text, const juce::String& expected)
{
    throw UsageError (("invalid value '" + text + "' for " + parameter.getParameterID() + ": expected " + expected).toStdString());
}
} // namespace

float parseParameterValue (const juce::RangedAudioParameter& parameter, const juce::String& text)
{
    const auto& range = parameter.getNormalisableRange();
    // Shortest form, so the messages read "0.001 to 1" rather than nine digits per end.
    const auto rangeText = formatFloatShortest (range.start) + " to " + formatFloatShortest (range.end);

    switch (getParameterKind (parameter))
    {
        case ParameterKind::toggle:
        {
            // Only these six words are accepted, in any case: "yes" or "2" is refused.
            const auto word = text.trim().toLowerCase();
            if (word == "on" || word == "true" || word == "1")
                return 1.0f;
            if (word == "off" || word == "false" || word == "0")
                return 0.0f;
            refuse (parameter, text, "on, off, true or false");
        }

        case ParameterKind::choice:
        {
            const auto& items = dynamic_cast<const juce::AudioParameterChoice&> (parameter).choices;

            // Names are tried before indices, so an item whose text is a number matches by name
            // first.
            for (int i = 0; i < items.size(); ++i)
                if (items[i].equalsIgnoreCase (text.trim()))
                    return static_cast<float> (i);

            // An index must be whole and inside the item list: with three items "2" gives 2.0f,
            // while "2.5" and "3" are refused.
            if (const auto index = parseNumber (text); index && *index == std::floor (*index) && *index >= 0 && *index < items.size())
                return static_cast<float> (*index);

            refuse (parameter, text, "one of \"" + items.joinIntoString ("\", \"") + "\" or an index 0 to " + juce::String (items.size() - 1));
        }

        case ParameterKind::integer:
        {
            const auto value = parseNumber (text);
            // The range check is done in double; "4.0" counts as whole and returns 4.
            if (! value || *value != std::floor (*value) || *value < range.start || *value > range.end)
                refuse (parameter, text, "an integer from " + rangeText);
            return static_cast<float> (*value);
        }

        case ParameterKind::continuous:
            break;
    }

    // Compared in single precision: "0.001" must reach a range that starts at 0.001f.
    const auto value = parseNumber (text);
    // Only the narrowed float is range-checked, so text a little outside the range is accepted
    // when it rounds to the boundary float.
    const auto single = value ? static_cast<float> (*value) : 0.0f;
    if (! value || single < range.start || single > range.end)
        refuse (parameter, text, "a number from " + rangeText);

    return single;
}
