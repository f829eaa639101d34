#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

// A linear gradient as worked out by hand: from (x1, y1) to (x2, y2), with
// every stop's position and colour, the two ends included.
struct ExpectedGradient
{
    float x1, y1, x2, y2;
    std::vector<std::pair<double, juce::uint32>> stops;
};

inline void expectGradient (const juce::FillType& fill, const ExpectedGradient& expected, const char* what)
{
    ASSERT_TRUE (fill.isGradient()) << what;
    const auto& gradient = *fill.gradient;
    EXPECT_FALSE (gradient.isRadial) << what;
    EXPECT_NEAR (gradient.point1.x, expected.x1, 0.001f) << what;
    EXPECT_NEAR (gradient.point1.y, expected.y1, 0.001f) << what;
    EXPECT_NEAR (gradient.point2.x, expected.x2, 0.001f) << what;
    EXPECT_NEAR (gradient.point2.y, expected.y2, 0.001f) << what;
    ASSERT_EQ (gradient.getNumColours(), static_cast<int> (expected.stops.size())) << what;

    for (int i = 0; i < gradient.getNumColours(); ++i)
    {
        EXPECT_DOUBLE_EQ (gradient.getColourPosition (i), expected.stops[static_cast<size_t> (i)].first) << what << ", stop " << i;
        EXPECT_EQ (gradient.getColour (i).getARGB(), expected.stops[static_cast<size_t> (i)].second) << what << ", stop " << i;
    }
}
