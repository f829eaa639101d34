#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <cstdlib>

// How far two pictures of the same size are apart: the largest difference
// in any colour channel, and the first pixel where it occurs.
struct PixelDifference
{
    int worst = 0;
    juce::Point<int> at;
};

inline PixelDifference pixelDifference (const juce::Image& a, const juce::Image& b)
{
    PixelDifference difference;
    for (int y = 0; y < std::min (a.getHeight(), b.getHeight()); ++y)
        for (int x = 0; x < std::min (a.getWidth(), b.getWidth()); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            const int d = std::max ({ std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()) });
            if (d > difference.worst)
                difference = { d, { x, y } };
        }
    return difference;
}
