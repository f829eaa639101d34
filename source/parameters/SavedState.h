#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <optional>

// Reading a saved-state block: either the XML tree it holds, or why it was
// refused. The processor ignores refused blocks silently; tools explain them.
struct StateBlockReading
{
    std::unique_ptr<juce::XmlElement> xml;
    juce::String problem;  // empty when xml holds the parameter tree
};

StateBlockReading readStateBlock (const void* data, int sizeInBytes, const juce::String& expectedRootTag);

// A parameter holds its value in its own units but travels through hosts and
// saved states as 0 ... 1 in single precision; on a skewed range that round
// trip can move a value by a unit in the last place, and each save and restore
// would move it again. This returns the nearby value the round trip leaves
// unchanged, so that defaults and restored values stay put however often a
// project is saved and loaded.
float settleOnRoundTrip (const juce::NormalisableRange<float>& range, float value);

// The number a saved value's text holds, read strictly: one complete, finite
// decimal number and nothing around it. Words, a decimal comma, a dangling
// exponent, trailing characters, an empty text, NaN, infinity and exponents
// beyond a double's range give nothing, and the parameter keeps its value.
std::optional<double> readStoredNumber (const juce::String& text);

// The parameter tree to restore from a stored one: every parameter of
// `valueTreeState` in its order, with the stored value where the block holds a
// readable one, otherwise the current value, or the default for a parameter
// added after the first release.
juce::XmlElement completeParameterTree (const juce::AudioProcessorValueTreeState& valueTreeState, const juce::XmlElement& storedTree);
