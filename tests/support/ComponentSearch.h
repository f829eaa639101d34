#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// Finds components anywhere below a parent (the editor keeps its controls on
// pages inside a scaled canvas), depth first in child order, hidden ones
// included.
template <typename ComponentType>
std::vector<ComponentType*> findDescendants (juce::Component& parent)
{
    std::vector<ComponentType*> found;
    for (auto* child : parent.getChildren())
    {
        if (auto* typed = dynamic_cast<ComponentType*> (child))
            found.push_back (typed);
        for (auto* below : findDescendants<ComponentType> (*child))
            found.push_back (below);
    }
    return found;
}

// The first descendant of the type that matches, or nullptr.
template <typename ComponentType>
ComponentType* findDescendant (juce::Component& parent, std::function<bool (ComponentType&)> matches = {})
{
    for (auto* candidate : findDescendants<ComponentType> (parent))
        if (matches == nullptr || matches (*candidate))
            return candidate;
    return nullptr;
}
