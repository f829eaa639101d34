#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <vector>

// The glyph numbers a renderer is asked to draw for a text in a font, to
// compare with what a RecordingRenderer saw. Blanks are left out: a renderer
// draws nothing for them.
inline std::vector<int> glyphsOf (const juce::String& text, const juce::Font& font)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    font.getGlyphPositions (text, glyphs, offsets);

    // Blanks are found by position, which needs one glyph per character: a
    // text for which the font makes ligatures would pair them wrongly.
    EXPECT_EQ (glyphs.size(), text.length()) << text;

    std::vector<int> result;
    for (int i = 0; i < glyphs.size() && i < text.length(); ++i)
        if (! juce::CharacterFunctions::isWhitespace (text[i]))
            result.push_back (glyphs[i]);
    return result;
}

inline std::vector<int> glyphsOf (const juce::String& text, float height)
{
    return glyphsOf (text, juce::Font (height));
}
