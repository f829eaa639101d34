#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// The part of a component's picture that changes only with its size and a
// few rarely moved inputs: panels, bezels, grids, fixed captions. The editor
// renders these parts of the page on show once into its background image and
// blits them under every repaint; the component then paints only what moves.
// A component on its own (in a test, or outside the editor) paints both.
//
// The static layer must lie beneath everything else the component draws, and
// beneath what its parents draw over it: a component that has a static
// layer itself paints nothing of its own where a child's static layer lies.
// Then painting the static layers earlier, into the background, gives the
// same pixels.
class StaticLayer
{
public:
    virtual ~StaticLayer() = default;

    // Paints the static part in the component's own coordinates.
    virtual void paintStaticLayer (juce::Graphics&) const = 0;

    // Changes whenever the static part would be painted differently for a
    // reason other than size or scale; the owner of the background compares
    // it on every tick.
    virtual std::uint64_t getStaticLayerKey() const { return 0; }

    // Set while someone else paints the static layer behind the component.
    void setStaticLayerPaintedBehind (bool behind) noexcept { paintedBehind = behind; }
    bool isStaticLayerPaintedBehind() const noexcept { return paintedBehind; }

protected:
    // For the component's paint: the static layer, unless it is painted behind.
    void paintStaticLayerUnlessBehind (juce::Graphics& g) const
    {
        if (! paintedBehind)
            paintStaticLayer (g);
    }

private:
    bool paintedBehind = false;
};
