#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A software renderer that draws normally into an image and also remembers
// every filled shape and glyph with its fill, so that tests can check colours,
// alpha bytes and geometry exactly, not only through anti-aliased pixels.
class RecordingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    struct Shape
    {
        juce::FillType fill;
        juce::Path path;
    };

    struct Glyph
    {
        juce::Colour colour;
        float fontHeight;
        bool bold, italic;
        juce::Point<float> position;
    };

    explicit RecordingRenderer (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void fillPath (const juce::Path& path, const juce::AffineTransform& transform) override
    {
        juce::Path placed (path);
        placed.applyTransform (transform);
        shapes.push_back ({ stack->fillType, placed });
        juce::LowLevelGraphicsSoftwareRenderer::fillPath (path, transform);
    }

    void fillRect (const juce::Rectangle<float>& area) override
    {
        juce::Path outline;
        outline.addRectangle (area);
        shapes.push_back ({ stack->fillType, outline });
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (area);
    }

    void fillRect (const juce::Rectangle<int>& area, bool replaceExistingContents) override
    {
        juce::Path outline;
        outline.addRectangle (area.toFloat());
        shapes.push_back ({ stack->fillType, outline });
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (area, replaceExistingContents);
    }

    void fillRectList (const juce::RectangleList<float>& list) override
    {
        juce::Path outline;
        for (const auto& area : list)
            outline.addRectangle (area);
        shapes.push_back ({ stack->fillType, outline });
        juce::LowLevelGraphicsSoftwareRenderer::fillRectList (list);
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        const auto& font = stack->font;
        glyphs.push_back ({ stack->fillType.colour, font.getHeight(), font.isBold(), font.isItalic(),
                            { transform.mat02, transform.mat12 } });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    std::vector<Shape> shapes;
    std::vector<Glyph> glyphs;
};
