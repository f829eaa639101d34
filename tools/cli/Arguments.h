#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// The words after the subcommand name. Each subcommand takes the options it
// knows; whatever is left over at the end is reported as unknown.
class Arguments
{
public:
    explicit Arguments (juce::StringArray words);

    bool takeFlag (const juce::String& name);
    std::optional<juce::String> takeValue (const juce::String& name);
    juce::StringArray takeAllValues (const juce::String& name);
    std::optional<juce::String> takePositional();

    // Throws UsageError naming the first word nobody took.
    void expectNoneLeft() const;

private:
    juce::StringArray words;
};
