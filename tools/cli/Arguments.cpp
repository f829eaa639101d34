#include "Arguments.h"

#include "CliError.h"

Arguments::Arguments (juce::StringArray w) : words (std::move (w)) {}

bool Arguments::takeFlag (const juce::String& name)
{
    const int index = words.indexOf (name);
    if (index < 0)
        return false;

    words.remove (index);
    return true;
}

std::optional<juce::String> Arguments::takeValue (const juce::String& name)
{
    const auto values = takeAllValues (name);
    if (values.isEmpty())
        return std::nullopt;

    if (values.size() > 1)
        throw UsageError ((name + " is given more than once").toStdString());

    return values[0];
}

juce::StringArray Arguments::takeAllValues (const juce::String& name)
{
    juce::StringArray values;

    for (int i = 0; i < words.size();)
    {
        if (words[i] == name)
        {
            if (i + 1 >= words.size())
                throw UsageError ((name + " needs a value").toStdString());

            values.add (words[i + 1]);
            words.removeRange (i, 2);
        }
        else if (words[i].startsWith (name + "="))
        {
            values.add (words[i].fromFirstOccurrenceOf ("=", false, false));
            words.remove (i);
        }
        else
        {
            ++i;
        }
    }

    return values;
}

std::optional<juce::String> Arguments::takePositional()
{
    for (int i = 0; i < words.size(); ++i)
    {
        if (! words[i].startsWith ("-") || words[i] == "-")
        {
            auto word = words[i];
            words.remove (i);
            return word;
        }
    }

    return std::nullopt;
}

void Arguments::expectNoneLeft() const
{
    if (! words.isEmpty())
        throw UsageError (("unknown argument '" + words[0] + "'").toStdString());
}
