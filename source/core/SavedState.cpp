#include "core/SavedState.h"

#include "core/PluginProcessor.h"

namespace
{
constexpr std::uint32_t binaryXmlMagic = 0x21324356;  // "VC2!" read as little-endian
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

// Hosts store this block with their projects: JUCE's binary XML layout
// ("VC2!", 32-bit length, one-line XML, zero byte) holding the value tree.
void QuillmereAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = valueTreeState.copyState();

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void QuillmereAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto stateType = valueTreeState.state.getType().toString();

    if (auto reading = readStateBlock (data, sizeInBytes, stateType); reading.xml != nullptr)
        valueTreeState.replaceState (juce::ValueTree::fromXml (completeParameterTree (*reading.xml)));

    // Whatever the block held, the engine starts clean at the next block so
    // that no voice or echo from the previous state carries over.
    resetRequested.store (true);
}

// JUCE 7 gives a parameter that a restored tree lacks its default value; a
// project saved by an older build must instead keep what the user has now.
// The tree is therefore completed with the current values, children for IDs
// this build does not know are dropped so that the next save holds exactly one
// PARAM per parameter, and a root tag accepted in another letter case is
// stored under the proper one.
juce::XmlElement QuillmereAudioProcessor::completeParameterTree (const juce::XmlElement& stored)
{
    juce::XmlElement tree (valueTreeState.state.getType().toString());

    // The children keep the order of the live tree, so that a restored state
    // saves to the same bytes it was read from.
    for (const auto& current : valueTreeState.state)
    {
        const auto id = current.getProperty ("id").toString();
        if (valueTreeState.getParameter (id) == nullptr)
            continue;

        auto* child = tree.createNewChildElement ("PARAM");

        if (const auto* storedChild = stored.getChildByAttribute ("id", id))
        {
            *child = *storedChild;
        }
        else
        {
            child->setAttribute ("id", id);
            child->setAttribute ("value", static_cast<double> (valueTreeState.getRawParameterValue (id)->load()));
        }
    }

    return tree;
}
