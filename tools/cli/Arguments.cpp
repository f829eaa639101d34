/*
 * Sorts the command-line words once, at construction, into Word records, and then lets a
 * subcommand remove the ones it recognises. Each take method erases what it matches, so a second
 * call for the same name finds nothing more. Values of declared value options are attached while
 * sorting, so a value is never mistaken for a positional argument. expectNoneLeft, called after
 * every take, reports the first word no take method removed.
 */
#include "Arguments.h"

#include "CliError.h"

#include <algorithm>
#include <stdexcept>

// For example, "--root 64" and "--root=64" both become one option word with the value "64". A
// trailing "--root" becomes an option marked as lacking its value. A lone "-" is positional.
Arguments::Arguments (const juce::StringArray& given, const juce::StringArray& options) : valueOptions (options)
{
    bool optionsEnded = false;

    for (int i = 0; i < given.size(); ++i)
    {
        const auto& word = given[i];

        if (optionsEnded || ! word.startsWith ("-") || word == "-")
        {
            words.push_back ({ word, std::nullopt, false, false });
        }
        else if (word == "--")
        {
            optionsEnded = true;
        }
        else if (valueOptions.contains (word))
        {
            // The next word becomes the value even when it begins with "-", and i skips past it.
            if (i + 1 < given.size())
                words.push_back ({ word, given[++i], true, false });
            else
                words.push_back ({ word, std::nullopt, true, true });
        }
        else if (const auto name = word.upToFirstOccurrenceOf ("=", false, false); word.contains ("=") && valueOptions.contains (name))
        {
            words.push_back ({ name, word.fromFirstOccurrenceOf ("=", false, false), true, false });
        }
        else
        {
            words.push_back ({ word, std::nullopt, true, false });
        }
    }
}

// Asking for the value of an option the parser was not told about would take
// the word after it as a positional argument; that is the tool's own fault.
void Arguments::expectTakesValue (const juce::String& name) const
{
    if (! valueOptions.contains (name))
        throw std::logic_error ((name + " is not among the options this command declares as taking a value").toStdString());
}

bool Arguments::takeFlag (const juce::String& name)
{
    const auto found = std::find_if (words.begin(), words.end(), [&name] (const Word& word)
    {
        // A value option is never taken as a flag, whether or not its value arrived. Only the
        // first matching word is removed.
        return word.isOption && ! word.value && ! word.lacksItsValue && word.text == name;
    });

    if (found == words.end())
        return false;

    words.erase (found);
    return true;
}

std::optional<juce::String> Arguments::takeValue (const juce::String& name)
{
    // No occurrence gives nullopt. More than one is a usage error, even when the values are equal.
    const auto values = takeAllValues (name);
    if (values.isEmpty())
        return std::nullopt;

    if (values.size() > 1)
        throw UsageError ((name + " is given more than once").toStdString());

    return values[0];
}

juce::StringArray Arguments::takeAllValues (const juce::String& name)
{
    expectTakesValue (name);
    juce::StringArray values;

    // Erasing returns the next element, so every occurrence is removed in one pass, in the order
    // given.
    for (auto word = words.begin(); word != words.end();)
    {
        if (! word->isOption || word->text != name)
        {
            ++word;
            continue;
        }

        // Throws as soon as a value option without a value is met, leaving later occurrences in
        // place.
        if (word->lacksItsValue)
            throw UsageError ((name + " needs a value").toStdString());

        values.add (*word->value);
        word = words.erase (word);
    }

    return values;
}

std::optional<juce::String> Arguments::takePositional()
{
    // Returns the earliest positional word in command-line order, so repeated calls read the
    // positionals from left to right.
    const auto found = std::find_if (words.begin(), words.end(), [] (const Word& word) { return ! word.isOption; });
    if (found == words.end())
        return std::nullopt;

    auto text = found->text;
    words.erase (found);
    return text;
}

void Arguments::expectNoneLeft() const
{
    if (! words.empty())
        throw UsageError (("unknown argument '" + words.front().text + "'").toStdString());
}
