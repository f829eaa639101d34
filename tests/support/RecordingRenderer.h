#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A software renderer that draws normally into an image and also remembers
// every filled shape and glyph with its fill, so that tests can check colours,
// alpha bytes and geometry exactly, not only through anti-aliased pixels.
class RecordingRenderer : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    // A filled area, already moved by the transform it was drawn with.
    struct Shape
    {
        juce::FillType fill;
        juce::Path path;
    };

    // A drawn glyph: its number in the font, the colour of the fill it was
    // drawn with, the font it was drawn in and where its origin landed.
    struct Glyph
    {
        int index;
        juce::Colour colour;
        float height;
        bool bold, italic;
        juce::Point<float> position;
    };

    explicit RecordingRenderer (const juce::Image& image) : juce::LowLevelGraphicsSoftwareRenderer (image) {}

    void fillPath (const juce::Path& path, const juce::AffineTransform& transform) override
    {
        juce::Path placed (path);
        placed.applyTransform (transform);
        record (placed);
        juce::LowLevelGraphicsSoftwareRenderer::fillPath (path, transform);
    }

    void fillRect (const juce::Rectangle<float>& area) override
    {
        juce::Path outline;
        outline.addRectangle (area);
        record (outline);
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (area);
    }

    void fillRect (const juce::Rectangle<int>& area, bool replaceExistingContents) override
    {
        juce::Path outline;
        outline.addRectangle (area.toFloat());
        record (outline);
        juce::LowLevelGraphicsSoftwareRenderer::fillRect (area, replaceExistingContents);
    }

    void fillRectList (const juce::RectangleList<float>& list) override
    {
        juce::Path outline;
        for (const auto& area : list)
            outline.addRectangle (area);
        record (outline);
        juce::LowLevelGraphicsSoftwareRenderer::fillRectList (list);
    }

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        const auto& font = getFont();
        glyphs.push_back ({ glyphNumber, stack->fillType.colour, font.getHeight(), font.isBold(), font.isItalic(),
                            { transform.getTranslationX(), transform.getTranslationY() } });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    std::vector<Shape> shapes;
    std::vector<Glyph> glyphs;

private:
    void record (const juce::Path& path) { shapes.push_back ({ stack->fillType, path }); }
};
