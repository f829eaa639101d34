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
    const auto reading = readStateBlock (data, sizeInBytes, stateType);

    // Parameters the block lacks keep their values; unknown ones are ignored.
    // A root tag accepted in another letter case is stored under the proper
    // one, so that the next save writes the standard block again.
    if (reading.xml != nullptr)
    {
        reading.xml->setTagName (stateType);
        valueTreeState.replaceState (juce::ValueTree::fromXml (*reading.xml));
    }

    // Whatever the block held, the engine starts clean at the next block so
    // that no voice or echo from the previous state carries over.
    resetRequested.store (true);
}
