#pragma once

#include <juce_core/juce_core.h>

#include <type_traits>

// "1 note", "0 notes", "2 notes": a count with its noun, which takes an "s"
// for every count but one.
template <typename Count>
juce::String countOf (Count count, const char* noun)
{
    static_assert (std::is_integral_v<Count>);
    return juce::String (count) + " " + noun + (count == 1 ? "" : "s");
}
