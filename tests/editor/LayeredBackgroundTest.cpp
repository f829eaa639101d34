#include "displays/StaticLayer.h"
#include "editor/LayeredBackground.h"
#include "support/PixelDifference.h"

#include <gtest/gtest.h>

// The background image must show exactly what the components would have
// painted themselves, at any window size and display scale: otherwise a
// repaint of a moving part would leave a seam around it.
namespace
{
// A panel with a static part (a gradient card, a caption, a ring) and a
// moving part on top.
class Panel : public juce::Component,
              public StaticLayer
{
public:
    void paintStaticLayer (juce::Graphics& g) const override
    {
        const auto card = getLocalBounds().toFloat().reduced (3.5f);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff203040), card.getTopLeft(), juce::Colour (0xff402030),
                                                 card.getBottomRight(), false));
        g.fillRoundedRectangle (card, 9.0f);
        g.setColour (juce::Colour (0x9955ccff));
        g.drawEllipse (card.reduced (11.3f), 1.7f);
        g.setFont (juce::Font (11.5f));
        g.drawText ("PANEL " + juce::String (key), card.reduced (6.0f), juce::Justification::topLeft, true);
    }

    std::uint64_t getStaticLayerKey() const override { return key; }

    void paint (juce::Graphics& g) override
    {
        paintStaticLayerUnlessBehind (g);
        g.setColour (juce::Colour (0xccffaa33));
        g.fillEllipse (juce::Rectangle<float> (14.0f, 14.0f).withCentre (dot));
    }

    std::uint64_t key = 1;
    juce::Point<float> dot { 25.0f, 20.5f };
};

// A window that paints a gradient of its own and shows two panels on a
// scaled canvas, once through a LayeredBackground and once directly.
class Window : public juce::Component
{
public:
    explicit Window (bool useBackground) : cached (useBackground)
    {
        setOpaque (true);
        canvas.addAndMakeVisible (first);
        canvas.addAndMakeVisible (second);
        inner.setBounds (20, 20, 90, 60);
        second.dot = { 118.0f, 96.5f };  // clear of the panel inside it
        second.addAndMakeVisible (inner);
        first.setBounds (10, 12, 150, 90);
        second.setBounds (170, 30, 130, 110);
        canvas.setBounds (0, 0, 320, 160);
        addAndMakeVisible (canvas);
    }

    void resized() override
    {
        const float scale = std::min (static_cast<float> (getWidth()) / 320.0f, static_cast<float> (getHeight()) / 160.0f);
        const float offsetX = (static_cast<float> (getWidth()) - 320.0f * scale) / (2.0f * scale);
        canvas.setTransform (juce::AffineTransform::translation (offsetX, 3.3f).scaled (scale));
    }

    void paint (juce::Graphics& g) override
    {
        if (cached)
            background.paint (g, *this, [this] (juce::Graphics& b) { paintOwn (b); });
        else
            paintOwn (g);
    }

    void paintOverChildren (juce::Graphics&) override { background.endPaint(); }

    void paintOwn (juce::Graphics& g) const
    {
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff101418), 0.0f, 0.0f, juce::Colour (0xff303a44),
                                                 static_cast<float> (getWidth()), static_cast<float> (getHeight()), false));
        g.fillAll();

        // A rule placed through a transform that the paint leaves behind, as
        // a window's paint may.
        g.addTransform (canvas.getTransform());
        g.setColour (juce::Colour (0xff8090a0));
        g.fillRect (12.0f, 150.0f, 290.0f, 1.0f);
    }

    const bool cached;
    LayeredBackground background;
    juce::Component canvas;
    Panel first, second, inner;
};
} // namespace

TEST (LayeredBackground, ShowsWhatTheComponentsWouldPaintAtEverySizeAndScale)
{
    struct Case { int width, height; float displayScale; };
    const Case cases[] = { { 320, 160, 1.0f }, { 240, 120, 1.0f }, { 437, 219, 1.0f }, { 500, 160, 1.0f },
                           { 320, 160, 2.0f }, { 437, 219, 1.5f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " at " + juce::String (c.displayScale));
        Window direct (false), layered (true);
        for (auto* window : { &direct, &layered })
            window->setSize (c.width, c.height);

        const auto expected = direct.createComponentSnapshot (direct.getLocalBounds(), true, c.displayScale);
        const auto shown = layered.createComponentSnapshot (layered.getLocalBounds(), true, c.displayScale);
        ASSERT_EQ (expected.getBounds(), shown.getBounds());
        const auto difference = pixelDifference (expected, shown);
        EXPECT_EQ (difference.worst, 0) << "at " << difference.at.toString();

        // The static layers are in the image, not painted twice: outside a
        // window's paint each panel paints its own again.
        EXPECT_FALSE (layered.first.isStaticLayerPaintedBehind());
    }
}

TEST (LayeredBackground, IsRenderedAgainOnlyWhenSizeScaleOrAKeyChanges)
{
    Window window (true);
    window.setSize (320, 160);

    window.createComponentSnapshot (window.getLocalBounds());
    EXPECT_EQ (window.background.getRenderCount(), 1);
    EXPECT_FALSE (window.background.isStale (window));

    // The moving part moves: the image stays.
    window.first.dot = { 60.0f, 30.0f };
    window.createComponentSnapshot (window.getLocalBounds());
    EXPECT_EQ (window.background.getRenderCount(), 1);

    // A static layer's input changes: stale, and rendered once more over
    // that layer's own area, to the picture a window painting everything
    // itself would show.
    window.second.key = 2;
    EXPECT_TRUE (window.background.isStale (window));
    const auto shown = window.createComponentSnapshot (window.getLocalBounds());
    EXPECT_EQ (window.background.getRenderCount(), 2);

    Window direct (false);
    direct.setSize (320, 160);
    direct.second.key = 2;
    direct.first.dot = window.first.dot;
    const auto difference = pixelDifference (direct.createComponentSnapshot (direct.getLocalBounds()), shown);
    EXPECT_EQ (difference.worst, 0) << "at " << difference.at.toString();

    // A hidden panel leaves the picture.
    window.inner.setVisible (false);
    EXPECT_TRUE (window.background.isStale (window));

    // Another size, another scale.
    window.setSize (400, 200);
    window.createComponentSnapshot (window.getLocalBounds());
    window.createComponentSnapshot (window.getLocalBounds(), true, 2.0f);
    EXPECT_EQ (window.background.getRenderCount(), 4);
}
