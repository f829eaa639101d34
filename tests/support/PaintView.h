#pragma once

#include "support/Drawing.h"

#include <algorithm>

// Paints a component alone (its children are not drawn) into a transparent
// image of its size, at least 1 × 1 so that an empty view can still be painted.
inline Drawing paintView (juce::Component& view)
{
    return recordDrawing (juce::Image (juce::Image::ARGB, std::max (view.getWidth(), 1), std::max (view.getHeight(), 1), true),
                          [&] (juce::Graphics& g) { view.paint (g); });
}

// The same over an opaque background, as the view sits on its page: colours
// drawn with alpha blend with the background as they will on screen.
inline Drawing paintView (juce::Component& view, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, std::max (view.getWidth(), 1), std::max (view.getHeight(), 1), true);
    {
        juce::Graphics g (image);
        g.fillAll (background);
    }
    return recordDrawing (image, [&] (juce::Graphics& g) { view.paint (g); });
}

// The same at another size, which the view keeps.
inline Drawing paintView (juce::Component& view, int width, int height)
{
    view.setSize (width, height);
    return paintView (view);
}
