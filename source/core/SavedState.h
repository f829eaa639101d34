#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reading a saved-state block: either the XML tree it holds, or why it was
// refused. The processor ignores refused blocks silently; tools explain them.
struct StateBlockReading
{
    std::unique_ptr<juce::XmlElement> xml;
    juce::String problem;  // empty when xml holds the parameter tree
};

StateBlockReading readStateBlock (const void* data, int sizeInBytes, const juce::String& expectedRootTag);
