#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// The words after the subcommand name, sorted into options and positional
// arguments as soon as they arrive, so that they may come in any order: an
// option named in `valueOptions` takes the next word as its value whatever
// that word looks like (or what follows "=" in NAME=VALUE), every other word
// that begins with "-" is a flag, and after "--" every word is positional, so
// that a name may begin with "-". Each subcommand takes the options it knows;
// whatever is left over at the end is reported as unknown.
class Arguments
{
public:
    Arguments (const juce::StringArray& words, const juce::StringArray& valueOptions);

    bool takeFlag (const juce::String& name);
    std::optional<juce::String> takeValue (const juce::String& name);
    juce::StringArray takeAllValues (const juce::String& name);
    std::optional<juce::String> takePositional();

    // Throws UsageError naming the first word nobody took.
    void expectNoneLeft() const;

private:
    struct Word
    {
        juce::String text;                  // an option's name, or a positional argument
        std::optional<juce::String> value;  // for an option that takes one
        bool isOption = false;
        bool lacksItsValue = false;         // a value option that ended the line
    };

    juce::StringArray valueOptions;
    std::vector<Word> words;

    void expectTakesValue (const juce::String& name) const;
};
