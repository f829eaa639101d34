#pragma once

#include "support/RecordingRenderer.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

// The outline as drawn: curves are flattened, so the control points of
// rounded corners, caps and ellipses do not widen the bounds.
inline juce::Rectangle<float> flatBounds (const juce::Path& path)
{
    juce::PathFlatteningIterator it (path, {}, 0.001f);
    auto left = std::numeric_limits<float>::max(), top = left;
    auto right = std::numeric_limits<float>::lowest(), bottom = right;

    while (it.next())
    {
        left = std::min ({ left, it.x1, it.x2 });
        right = std::max ({ right, it.x1, it.x2 });
        top = std::min ({ top, it.y1, it.y2 });
        bottom = std::max ({ bottom, it.y1, it.y2 });
    }

    return juce::Rectangle<float>::leftTopRightBottom (left, top, right, bottom);
}

// The glyph numbers of recorded glyphs, in drawing order.
inline std::vector<int> indicesOf (const std::vector<RecordingRenderer::Glyph>& glyphs)
{
    std::vector<int> result;
    for (const auto& glyph : glyphs)
        result.push_back (glyph.index);
    return result;
}

// One painted image together with everything a RecordingRenderer saw while
// it was painted, and the look-ups tests make on it.
struct Drawing
{
    using Shape = RecordingRenderer::Shape;
    using Glyph = RecordingRenderer::Glyph;

    juce::Image image;
    std::vector<Shape> shapes;
    std::vector<Glyph> glyphs;

    // Outlines of the shapes filled with exactly this colour.
    std::vector<juce::Path> pathsInColour (juce::uint32 argb) const
    {
        std::vector<juce::Path> result;
        for (const auto& shape : shapes)
            if (shape.fill.isColour() && shape.fill.colour.getARGB() == argb)
                result.push_back (shape.path);
        return result;
    }

    // Outlines of the shapes filled with one colour whatever their alpha.
    std::vector<juce::Path> pathsInRgb (juce::uint32 rgb) const
    {
        std::vector<juce::Path> result;
        for (const auto& shape : shapes)
            if (shape.fill.isColour() && (shape.fill.colour.getARGB() & 0xffffffu) == rgb)
                result.push_back (shape.path);
        return result;
    }

    // Bounds (control points included) of the shapes filled with exactly this colour.
    std::vector<juce::Rectangle<float>> boundsInColour (juce::uint32 argb) const
    {
        std::vector<juce::Rectangle<float>> result;
        for (const auto& shape : shapes)
            if (shape.fill.isColour() && shape.fill.colour.getARGB() == argb)
                result.push_back (shape.path.getBounds());
        return result;
    }

    // Flattened bounds of the shapes filled with exactly this colour.
    std::vector<juce::Rectangle<float>> flatBoundsInColour (juce::uint32 argb) const
    {
        std::vector<juce::Rectangle<float>> result;
        for (const auto& shape : shapes)
            if (shape.fill.isColour() && shape.fill.colour.getARGB() == argb)
                result.push_back (flatBounds (shape.path));
        return result;
    }

    std::vector<Shape> solidShapes() const
    {
        std::vector<Shape> result;
        for (const auto& shape : shapes)
            if (shape.fill.isColour())
                result.push_back (shape);
        return result;
    }

    std::vector<const Shape*> gradients() const
    {
        std::vector<const Shape*> result;
        for (const auto& shape : shapes)
            if (shape.fill.isGradient())
                result.push_back (&shape);
        return result;
    }

    const Shape* firstGradient() const
    {
        for (const auto& shape : shapes)
            if (shape.fill.isGradient())
                return &shape;
        return nullptr;
    }

    // Bounds of every shape not filled with a plain colour.
    std::vector<juce::Rectangle<float>> gradientBounds() const
    {
        std::vector<juce::Rectangle<float>> result;
        for (const auto& shape : shapes)
            if (! shape.fill.isColour())
                result.push_back (shape.path.getBounds());
        return result;
    }

    std::vector<Glyph> glyphsInColour (juce::uint32 argb) const
    {
        std::vector<Glyph> result;
        for (const auto& glyph : glyphs)
            if (glyph.colour.getARGB() == argb)
                result.push_back (glyph);
        return result;
    }

    // The glyphs drawn in one colour, in drawing order.
    std::vector<int> glyphIndicesInColour (juce::uint32 argb) const
    {
        std::vector<int> result;
        for (const auto& glyph : glyphs)
            if (glyph.colour.getARGB() == argb)
                result.push_back (glyph.index);
        return result;
    }

    const Glyph* firstGlyphInColour (juce::uint32 argb) const
    {
        for (const auto& glyph : glyphs)
            if (glyph.colour.getARGB() == argb)
                return &glyph;
        return nullptr;
    }

    juce::Colour pixel (int x, int y) const { return image.getPixelAt (x, y); }
};

// Paints into the given image (whatever it already holds stays underneath)
// through a RecordingRenderer and returns the image with what was recorded.
template <typename Paint>
Drawing recordDrawing (const juce::Image& image, Paint&& paint)
{
    Drawing drawing { image, {}, {} };
    RecordingRenderer renderer (drawing.image);
    {
        juce::Graphics g (renderer);
        paint (g);
    }
    drawing.shapes = std::move (renderer.shapes);
    drawing.glyphs = std::move (renderer.glyphs);
    return drawing;
}
