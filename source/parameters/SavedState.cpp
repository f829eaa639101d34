#include "parameters/SavedState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/ParameterTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace
{
constexpr std::uint32_t binaryXmlMagic = 0x21324356;  // "VC2!" read as little-endian
}

float settleOnRoundTrip (const juce::NormalisableRange<float>& range, float value)
{
    // The same steps as the parameter's own conversions (snap, then map).
    const auto roundTrip = [&range] (float x)
    {
        const auto normalised = range.convertTo0to1 (range.snapToLegalValue (x));
        return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised)));
    };

    // Settles in one or two steps on every range of this plug-in; the bound
    // only guards against a range that would alternate between two values.
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        const auto next = roundTrip (value);
        if (next == value)
            break;
        value = next;
    }
    return value;
}

StateBlockReading readStateBlock (const void* data, int sizeInBytes, const juce::String& expectedRootTag)
{
    StateBlockReading reading;

    if (data == nullptr || sizeInBytes <= 8)
    {
        reading.problem = "the block is " + juce::String (juce::jmax (0, sizeInBytes)) + " bytes long, too short for a saved state";
        return reading;
    }

    const auto* bytes = static_cast<const char*> (data);

    if (juce::ByteOrder::littleEndianInt (bytes) != binaryXmlMagic)
    {
        reading.problem = "the block does not begin with the bytes \"VC2!\"";
        return reading;
    }

    // The length field is unsigned; a block that claims more text than it
    // carries is read only as far as it goes.
    const auto storedLength = static_cast<std::uint32_t> (juce::ByteOrder::littleEndianInt (bytes + 4));

    if (storedLength == 0)
    {
        reading.problem = "the block's length field is zero";
        return reading;
    }

    const auto available = static_cast<std::uint32_t> (sizeInBytes - 8);
    const auto textLength = static_cast<int> (juce::jmin (storedLength, available));

    // The framework's XML reader trusts the lead byte of every UTF-8 sequence
    // and reads past the end of the text when a damaged block ends inside one.
    // This plug-in only ever saves valid UTF-8, so anything else is refused.
    if (! juce::CharPointer_UTF8::isValidString (bytes + 8, textLength))
    {
        reading.problem = "the block's XML text is not valid UTF-8";
        return reading;
    }

    auto xml = juce::parseXML (juce::String::fromUTF8 (bytes + 8, textLength));

    if (xml == nullptr)
    {
        reading.problem = "the block's XML text cannot be parsed";
        return reading;
    }

    if (! xml->getTagName().equalsIgnoreCase (expectedRootTag))
    {
        reading.problem = "the block's root element is \"" + xml->getTagName() + "\", not \"" + expectedRootTag + "\"";
        return reading;
    }

    reading.xml = std::move (xml);
    return reading;
}

std::optional<double> readStoredNumber (const juce::String& text)
{
    // std::from_chars, unlike the framework's reader, neither skips blanks nor
    // stops quietly at the first character it cannot use, and reports an
    // exponent out of range instead of overflowing an int on it.
    const auto utf8 = text.toStdString();
    const auto* const end = utf8.data() + utf8.size();
    double number = 0.0;
    const auto [stop, error] = std::from_chars (utf8.data(), end, number);

    if (error != std::errc() || stop != end || ! std::isfinite (number))
        return std::nullopt;
    return number;
}

namespace
{
// A parameter's stored text and the number it holds, or nothing when the
// block has no usable one. Only the first PARAM with the ID and its first
// "value" attribute count: the tree the framework builds from XML would keep
// the last of several attributes while the element is read by the first, so a
// hand-edited or damaged block could otherwise restore one number and save
// another.
struct StoredValue
{
    juce::String text;
    float number;
};

std::optional<StoredValue> findStoredValue (const juce::XmlElement& stored, const juce::String& id)
{
    const auto* child = stored.getChildByAttribute ("id", id);
    if (child == nullptr || ! child->hasAttribute ("value"))
        return std::nullopt;

    const auto text = child->getStringAttribute ("value");
    if (const auto number = readStoredNumber (text))
        return StoredValue { text, static_cast<float> (*number) };
    return std::nullopt;
}

// The restored tree reaches the parameters through the framework's own number
// reader, which reads no more than 18 digits and overflows an int on an
// exponent of ten digits. A stored text is handed to it only where it is short
// enough for that reader to be safe and reads as the same number.
bool frameworkReadsTheSame (const juce::String& text, float number)
{
    constexpr int longestKeptText = 40;
    constexpr int longestExponent = 5;  // "e", a sign and three digits

    const auto exponent = text.indexOfAnyOf ("eE");
    if (text.length() > longestKeptText || (exponent >= 0 && text.length() - exponent > longestExponent))
        return false;

    return text.getFloatValue() == number;
}

// A parameter added after the first release that a state does not hold was
// not there when the state was saved: its default is what that project played.
bool restoresDefaultWhenAbsent (const juce::String& id)
{
    return std::any_of (parameterTable.begin(), parameterTable.end(),
                        [&id] (const ParameterSpec& spec) { return spec.since > 1 && id == spec.id; });
}
} // namespace

// JUCE 7 gives a parameter that a restored tree lacks its default value; a
// project saved by an older build must instead keep what the user has now,
// except in a parameter that build did not have, whose default is what the
// project played.
// The tree is therefore completed with the current values, children for IDs
// this build does not know are dropped so that the next save holds exactly one
// PARAM per parameter, and a root tag accepted in another letter case is
// stored under the proper one.
juce::XmlElement completeParameterTree (const juce::AudioProcessorValueTreeState& valueTreeState, const juce::XmlElement& storedTree)
{
    juce::XmlElement tree (valueTreeState.state.getType().toString());

    // The children keep the order of the live tree, so that a restored state
    // saves to the same bytes it was read from.
    for (const auto& current : valueTreeState.state)
    {
        const auto id = current.getProperty ("id").toString();
        const auto* parameter = valueTreeState.getParameter (id);
        if (parameter == nullptr)
            continue;

        auto* child = tree.createNewChildElement ("PARAM");
        child->setAttribute ("id", id);

        const auto& range = parameter->getNormalisableRange();

        const auto stored = findStoredValue (storedTree, id);
        const auto value = stored                          ? stored->number
                           : restoresDefaultWhenAbsent (id) ? range.convertFrom0to1 (parameter->getDefaultValue())
                                                            : valueTreeState.getRawParameterValue (id)->load();

        // The stored text is kept as it stands where it needs no settling, so
        // that a block this plug-in saved restores and saves to the same bytes.
        if (const auto settled = settleOnRoundTrip (range, value);
            stored && settled == value && frameworkReadsTheSame (stored->text, value))
            child->setAttribute ("value", stored->text);
        else
            child->setAttribute ("value", static_cast<double> (settled));
    }

    return tree;
}
