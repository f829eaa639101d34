#include "editor/LayeredBackground.h"

#include "displays/StaticLayer.h"

#include <cmath>

namespace
{
// FNV-1a over 64-bit words: a cheap fingerprint of the background's inputs.
struct Fingerprint
{
    std::uint64_t h = 1469598103934665603ull;

    void add (std::uint64_t value) noexcept
    {
        for (int byte = 0; byte < 8; ++byte)
        {
            h ^= (value >> (8 * byte)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
};

// The components from the window down to the given one, window excluded,
// outermost first.
std::vector<juce::Component*> pathFrom (juce::Component& window, juce::Component& component)
{
    std::vector<juce::Component*> path;
    for (auto* c = &component; c != nullptr && c != &window; c = c->getParentComponent())
        path.insert (path.begin(), c);
    return path;
}
} // namespace

void LayeredBackground::collectLayers (juce::Component& parent, std::vector<Layer>& found)
{
    // Children in painting order; a hidden component hides its subtree.
    for (auto* child : parent.getChildren())
    {
        if (! child->isVisible())
            continue;

        if (auto* layer = dynamic_cast<StaticLayer*> (child))
            found.push_back ({ child, layer });

        collectLayers (*child, found);
    }
}

std::uint64_t LayeredBackground::layoutSignatureOf (const std::vector<Layer>& found, juce::Component& window, float scale)
{
    Fingerprint fingerprint;
    fingerprint.add (static_cast<std::uint64_t> (window.getWidth()));
    fingerprint.add (static_cast<std::uint64_t> (window.getHeight()));
    fingerprint.add (static_cast<std::uint64_t> (juce::roundToInt (scale * 4096.0f)));

    for (const auto& entry : found)
    {
        fingerprint.add (reinterpret_cast<std::uintptr_t> (entry.component));
        const auto area = window.getLocalArea (entry.component, entry.component->getLocalBounds());
        fingerprint.add (static_cast<std::uint64_t> (static_cast<std::uint32_t> (area.getX())) << 32
                         | static_cast<std::uint32_t> (area.getY()));
        fingerprint.add (static_cast<std::uint64_t> (static_cast<std::uint32_t> (area.getWidth())) << 32
                         | static_cast<std::uint32_t> (area.getHeight()));
    }

    return fingerprint.h;
}

std::vector<std::uint64_t> LayeredBackground::keysOf (const std::vector<Layer>& found)
{
    std::vector<std::uint64_t> keys;
    keys.reserve (found.size());
    for (const auto& entry : found)
        keys.push_back (entry.layer->getStaticLayerKey());
    return keys;
}

bool LayeredBackground::isStale (juce::Component& window) const
{
    if (image.isNull())
        return false;

    std::vector<Layer> found;
    collectLayers (window, found);
    return layoutSignatureOf (found, window, renderedScale) != renderedLayout || keysOf (found) != renderedKeys;
}

juce::Rectangle<int> LayeredBackground::areaOf (juce::Component& window, const Layer& layer)
{
    // A pixel's worth of margin takes in the antialiased edge of a shape
    // that reaches its component's border.
    return window.getLocalArea (layer.component, layer.component->getLocalBounds()).expanded (1);
}

void LayeredBackground::paint (juce::Graphics& g, juce::Component& window, const WindowPainter& paintWindow)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // At a fractional display scale the window's pixels do not map onto an
    // image's one to one (and a snapshot may even scale its axes apart), so
    // the window and the layers paint themselves as they always did.
    if (! imageEnabled || scale != std::round (scale) || scale < 1.0f)
    {
        paintWindow (g);
        return;
    }

    std::vector<Layer> found;
    collectLayers (window, found);
    const auto layout = layoutSignatureOf (found, window, scale);
    auto keys = keysOf (found);

    if (image.isNull() || layout != renderedLayout || scale != renderedScale)
    {
        render (window, found, scale, paintWindow, std::nullopt);
    }
    else if (keys != renderedKeys)
    {
        // Only the layers whose inputs moved: the envelope's shape under a
        // drag, a knob dimmed.
        for (size_t i = 0; i < found.size(); ++i)
            if (keys[i] != renderedKeys[i])
                render (window, found, scale, paintWindow, areaOf (window, found[i]));
    }

    renderedLayout = layout;
    renderedScale = scale;
    renderedKeys = std::move (keys);

    for (const auto& entry : found)
        entry.layer->setStaticLayerPaintedBehind (true);
    markedBehind = std::move (found);

    // Image pixels are window pixels: at a whole-number scale the transform
    // is exactly the identity, and the image is copied as it is.
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale));
}

void LayeredBackground::endPaint() noexcept
{
    for (const auto& entry : markedBehind)
        entry.layer->setStaticLayerPaintedBehind (false);
    markedBehind.clear();
}

void LayeredBackground::render (juce::Component& window, const std::vector<Layer>& found, float scale,
                                const WindowPainter& paintWindow, std::optional<juce::Rectangle<int>> area)
{
    const int width = std::max (1, juce::roundToInt (static_cast<float> (window.getWidth()) * scale));
    const int height = std::max (1, juce::roundToInt (static_cast<float> (window.getHeight()) * scale));
    const auto format = window.isOpaque() ? juce::Image::RGB : juce::Image::ARGB;

    if (image.isNull() || image.getWidth() != width || image.getHeight() != height || image.getFormat() != format)
    {
        image = juce::Image (format, width, height, true);
        area.reset();
    }

    const auto pixels = area ? (area->toFloat() * scale).getSmallestIntegerContainer().getIntersection (image.getBounds())
                             : image.getBounds();
    image.clear (pixels);

    juce::Graphics g (image);
    g.reduceClipRegion (pixels);
    g.addTransform (juce::AffineTransform::scale (scale));

    {
        // The window's paint may leave a transform or a clip behind it.
        juce::Graphics::ScopedSaveState state (g);
        paintWindow (g);
    }

    for (const auto& entry : found)
    {
        juce::Graphics::ScopedSaveState state (g);
        bool visible = true;

        // The steps the framework takes on its way down to a child.
        for (auto* c : pathFrom (window, *entry.component))
        {
            if (c->isTransformed())
                g.addTransform (c->getTransform());

            if (! g.reduceClipRegion (c->getBounds()))
            {
                visible = false;
                break;
            }

            g.setOrigin (c->getPosition());
        }

        if (visible)
            entry.layer->paintStaticLayer (g);
    }

    ++renderCount;
}
