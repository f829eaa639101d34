#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class StaticLayer;

// The editor's background in the window's own pixels: what the window paints
// itself and the static layers of every visible component beneath it, in the
// order the components are painted. It is rendered once and blitted under
// every repaint until the window's size or scale or the set of visible
// layers changes; a layer whose key changes is rendered again over its own
// area only. A repaint of a small moving part costs a copy of that part's
// rectangle and its own drawing.
//
// Rendering uses the same transforms and clips, step by step, as the
// framework's painting of the component tree, so the picture is the one the
// components would have painted themselves. At a fractional display scale
// there is no image: everything paints itself as before.
class LayeredBackground
{
public:
    using WindowPainter = std::function<void (juce::Graphics&)>;

    // Draws the background into the window's graphics, rendering it first if
    // it is stale, and marks the layers as painted behind their components
    // until endPaint.
    void paint (juce::Graphics&, juce::Component& window, const WindowPainter&);

    // Ends the window's paint: the components paint their static layers
    // again when painted on their own.
    void endPaint() noexcept;

    // Whether the picture rendered last is out of date for the visible
    // layers and their keys; false before the first render. The next paint
    // brings it up to date by itself; this is for looking on.
    bool isStale (juce::Component& window) const;

    void invalidate() noexcept { image = {}; }

    // Off: no image, the window and the layers paint themselves, as at a
    // fractional scale. The picture must not change; the tests compare.
    void setImageEnabled (bool enabled) noexcept
    {
        imageEnabled = enabled;
        invalidate();
    }

    // How often the picture was rendered; for tests and measurements.
    int getRenderCount() const noexcept { return renderCount; }

private:
    struct Layer
    {
        juce::Component* component;
        StaticLayer* layer;
    };

    static void collectLayers (juce::Component&, std::vector<Layer>&);

    // The layout: window size, scale, and which layers lie where. Keys aside.
    static std::uint64_t layoutSignatureOf (const std::vector<Layer>&, juce::Component& window, float scale);
    static std::vector<std::uint64_t> keysOf (const std::vector<Layer>&);
    static juce::Rectangle<int> areaOf (juce::Component& window, const Layer&);

    // Renders the window's picture and the layers, within the area (window
    // coordinates) when one is given.
    void render (juce::Component& window, const std::vector<Layer>&, float scale, const WindowPainter&,
                 std::optional<juce::Rectangle<int>> area);

    juce::Image image;
    float renderedScale = 0.0f;
    std::uint64_t renderedLayout = 0;
    std::vector<std::uint64_t> renderedKeys;
    std::vector<Layer> markedBehind;
    int renderCount = 0;
    bool imageEnabled = true;
};
