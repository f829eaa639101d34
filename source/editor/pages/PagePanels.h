#pragma once

#include <juce_graphics/juce_graphics.h>

// The titled panels the pages are drawn from, painted behind their controls.
// Areas are in content coordinates, like the pages' control tables.
struct PagePanel
{
    const char* title;
    juce::Rectangle<float> area;
    juce::Colour accent;
};

namespace PagePanels
{
// One panel: a soft shadow, a dark diagonal body, a rim and the title in the
// panel's accent.
void draw (juce::Graphics&, juce::Rectangle<float> area, const juce::String& title, juce::Colour accent);
void draw (juce::Graphics&, const PagePanel&);

// The four panels of a family page, in the family's accent: formulas,
// equation view, equation and variables.
void drawFamilyPage (juce::Graphics&, const juce::String& familyWord, juce::Colour accent);
} // namespace PagePanels
