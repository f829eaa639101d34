/*
 * Builds a real editor over a processor, finds its about overlay by scanning the editor's direct
 * children with dynamic_cast, and checks the overlay through its bounds, its CLOSE button and a
 * recorded paint. paintView yields the drawn shapes in paint order along with a rendered image, so
 * tests check fills, gradients, glyph runs and single pixels. The ABOUT button is found by its
 * text anywhere under the editor and fired through onClick, while CLOSE receives a synthetic press
 * and release. All pixel positions follow the card arithmetic given for the two editor sizes.
 */
#include "editor/PluginEditor.h"
#include "support/ComponentSearch.h"
#include "support/Drawing.h"
#include "support/Glyphs.h"
#include "support/MouseEvents.h"
#include "support/PaintView.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

// The about card: created hidden over the whole editor, its CLOSE button in the
// shared button style, its layout at the default and the smallest editor
// sizes, its drawing, and the ABOUT / CLOSE cycle on one instance. At
// 1180 × 772 the card is at ((1180 - 620) / 2, (772 - 360) / 2) = (280, 206)
// and CLOSE at (280 + 256, 206 + 302) = (536, 508); at 885 × 579 the card is at
// (132.5, 109.5) and CLOSE, with the halves truncated, at (132 + 256, 109 + 302)
// = (388, 411).

namespace
{
using AboutOverlay = QuillmereAudioProcessorEditor::AboutOverlay;

// Must match, glyph for glyph, the body text the card draws at 14 px.
const char* const description =
    "A deterministic mathematical instrument with 94 systems across Waves, Geometry, Sequences, Chaos and Bitwise "
    "families. Independent pitch, gate and velocity mapping drives two pure sine oscillators through a clean TPT "
    "filter, tempo-synchronised delay and reverb. No hidden layers and no random preset generator.";
} // namespace

// Each test gets a fresh processor and editor; overlay points into the editor's children without
// owning it and is valid only until TearDown destroys the editor.
struct AboutOverlayTest : ::testing::Test
{
    QuillmereAudioProcessor processor;
    std::unique_ptr<QuillmereAudioProcessorEditor> editor;
    AboutOverlay* overlay = nullptr;

    void SetUp() override
    {
        editor = std::make_unique<QuillmereAudioProcessorEditor> (processor);
        // Only direct children are scanned, and if several matched, the last one would be kept.
        for (auto* child : editor->getChildren())
            if (auto* found = dynamic_cast<AboutOverlay*> (child))
                overlay = found;
        // A fatal failure in SetUp skips the test body, so no test runs with a null overlay.
        ASSERT_NE (overlay, nullptr);
    }

    // Destroys the editor explicitly so that it is gone before the processor it was built on.
    void TearDown() override { editor.reset(); }

    // Searches the whole editor tree by button text; when none matches it throws, which gtest
    // reports as a failure of the test.
    juce::TextButton& aboutButton()
    {
        if (auto* button = findDescendant<juce::TextButton> (*editor, [] (auto& b) { return b.getButtonText() == "ABOUT"; }))
            return *button;
        throw std::runtime_error ("no ABOUT button");
    }

    // A press and release on the button, as the mouse delivers them.
    static void clickOn (juce::Button& button)
    {
        // Press and release both carry the button's centre, so the release lands inside the
        // button, as a real click would.
        const auto centre = button.getLocalBounds().getCentre().toFloat();
        auto& component = static_cast<juce::Component&> (button);
        component.mouseDown (mouseEventAt (button, centre));
        component.mouseUp (mouseEventAt (button, centre));
    }
};

//==============================================================================
TEST_F (AboutOverlayTest, StartsHiddenOnTopOfTheWholeEditor)
{
    // The overlay exists from construction but stays hidden, covering the editor's full bounds
    // with no transform applied.
    EXPECT_FALSE (overlay->isVisible());
    EXPECT_TRUE (overlay->isAlwaysOnTop());
    EXPECT_EQ (overlay->getBounds(), editor->getLocalBounds());
    EXPECT_TRUE (overlay->getTransform().isIdentity());
}

TEST_F (AboutOverlayTest, CloseButtonUsesTheSharedSecondaryStyle)
{
    auto& close = overlay->getCloseButton();
    EXPECT_EQ (close.getButtonText(), "CLOSE");
    EXPECT_EQ (close.getComponentID(), "secondary-action");
    EXPECT_TRUE (close.isVisible());
    EXPECT_EQ (close.getParentComponent(), overlay);

    // SharedResourcePointer hands back the one shared look-and-feel instance, so pointer equality
    // shows that the button uses that instance.
    juce::SharedResourcePointer<CindralButtonLookAndFeel> shared;
    EXPECT_EQ (&close.getLookAndFeel(), static_cast<juce::LookAndFeel*> (&shared.getObject()));
}

// At 885 × 579 the card's half-pixel origin is truncated before the button offset is added, giving
// 388 and 411.
TEST_F (AboutOverlayTest, CloseButtonSitsCentredNearTheCardBottom)
{
    editor->setSize (1180, 772);
    EXPECT_EQ (overlay->getBounds(), juce::Rectangle<int> (0, 0, 1180, 772));
    EXPECT_EQ (overlay->getCloseButton().getBounds(), juce::Rectangle<int> (536, 508, 108, 28));

    editor->setSize (885, 579);
    EXPECT_EQ (overlay->getCloseButton().getBounds(), juce::Rectangle<int> (388, 411, 108, 28));
}

// Reopening must reuse the overlay created with the editor, and CLOSE comes back at the 1180 × 772
// position, the editor's size here.
TEST_F (AboutOverlayTest, AboutShowsAndCloseHidesTheSameInstance)
{
    aboutButton().onClick();
    EXPECT_TRUE (overlay->isVisible());

    clickOn (overlay->getCloseButton());
    EXPECT_FALSE (overlay->isVisible());

    aboutButton().onClick();
    AboutOverlay* again = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* found = dynamic_cast<AboutOverlay*> (child))
            again = found;
    EXPECT_EQ (again, overlay);
    EXPECT_TRUE (overlay->isVisible());
    EXPECT_EQ (overlay->getCloseButton().getBounds(), juce::Rectangle<int> (536, 508, 108, 28));
}

//==============================================================================
TEST_F (AboutOverlayTest, PaintsBackdropCardAndTexts)
{
    editor->setSize (1180, 772);
    // The assertions below take the first three shapes, in paint order, to be the backdrop, the
    // card and the outline.
    const auto drawing = paintView (*overlay);

    // Backdrop: the whole overlay in black at 0xCC.
    ASSERT_GE (drawing.shapes.size(), 3u);
    EXPECT_TRUE (drawing.shapes[0].fill.isColour());
    EXPECT_EQ (drawing.shapes[0].fill.colour.getARGB(), 0xcc000000u);
    EXPECT_EQ (drawing.shapes[0].path.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 1180.0f, 772.0f));
    EXPECT_EQ (drawing.image.getPixelAt (5, 5).getARGB(), 0xcc000000u);
    EXPECT_EQ (drawing.image.getPixelAt (275, 380).getARGB(), 0xcc000000u);  // just left of the card

    // Card: (280, 206, 620, 360), gradient along its diagonal.
    const auto& card = drawing.shapes[1];
    ASSERT_TRUE (card.fill.isGradient());
    EXPECT_EQ (card.path.getBounds(), juce::Rectangle<float> (280.0f, 206.0f, 620.0f, 360.0f));
    EXPECT_EQ (card.fill.gradient->point1, juce::Point<float> (280.0f, 206.0f));
    EXPECT_EQ (card.fill.gradient->point2, juce::Point<float> (900.0f, 566.0f));
    ASSERT_EQ (card.fill.gradient->getNumColours(), 3);
    EXPECT_EQ (card.fill.gradient->getColour (0).getARGB(), 0xff121722u);
    EXPECT_NEAR (card.fill.gradient->getColourPosition (1), 0.4, 1.0e-6);
    EXPECT_EQ (card.fill.gradient->getColour (1).getARGB(), 0xff19101fu);
    EXPECT_EQ (card.fill.gradient->getColour (2).getARGB(), 0xff0a0d14u);

    // Pixel (290, 386), centre (290.5, 386.5): along the diagonal at
    // (10.5 × 620 + 180.5 × 360) / (620² + 360²) = 0.13909, i.e. 0.3477 of the way
    // from 0x121722 to 0x19101F: (20.4, 20.6, 33.0), opaque.
    const auto inside = drawing.image.getPixelAt (290, 386);
    EXPECT_EQ (inside.getAlpha(), 0xff);
    EXPECT_NEAR (inside.getRed(), 20.4, 1.5);
    EXPECT_NEAR (inside.getGreen(), 20.6, 1.5);
    EXPECT_NEAR (inside.getBlue(), 33.0, 1.5);

    // Outline 1.5 wide in 0x479CB0D2 round the card.
    const auto& outline = drawing.shapes[2];
    ASSERT_TRUE (outline.fill.isColour());
    EXPECT_EQ (outline.fill.colour.getARGB(), 0x479cb0d2u);
    // A 1.5-wide stroke centred on the card's edge reaches 0.75 outside it: 280 - 0.75 = 279.25
    // and 620 + 1.5 = 621.5.
    EXPECT_NEAR (outline.path.getBounds().getX(), 279.25f, 0.01f);
    EXPECT_NEAR (outline.path.getBounds().getWidth(), 621.5f, 0.01f);

    // Each text is picked out by its colour, so the checks do not depend on the order in which the
    // texts are drawn.
    const auto title = drawing.glyphsInColour (0xf2ffffff);
    EXPECT_EQ (indicesOf (title), glyphsOf ("QUILLMERE", 25.0f));
    ASSERT_FALSE (title.empty());
    EXPECT_FLOAT_EQ (title.front().height, 25.0f);
    EXPECT_GT (title.front().position.y, 206.0f + 38.0f);
    EXPECT_LT (title.front().position.y, 206.0f + 76.0f);
    // Centred in the 532-wide box from x = 324.
    EXPECT_NEAR (title.front().position.x, 324.0f + (532.0f - juce::Font (25.0f).getStringWidthFloat ("QUILLMERE")) / 2.0f, 0.51f);

    const auto maker = drawing.glyphsInColour (0xc7b8c2da);
    EXPECT_EQ (indicesOf (maker), glyphsOf (juce::String (juce::CharPointer_UTF8 ("VERSION 1.0.1  \xe2\x80\xa2  MORVANE AUDIO")), 13.0f));
    ASSERT_FALSE (maker.empty());
    EXPECT_GT (maker.front().position.y, 206.0f + 76.0f);
    EXPECT_LT (maker.front().position.y, 206.0f + 104.0f);

    // Every description glyph must start inside the box running from x = 324 to 856 (324 + 532)
    // and from y = 328 to 448.
    const auto text = drawing.glyphsInColour (0xadffffff);
    EXPECT_EQ (indicesOf (text), glyphsOf (description, 14.0f));
    ASSERT_FALSE (text.empty());
    for (const auto& glyph : text)
    {
        EXPECT_FLOAT_EQ (glyph.height, 14.0f);
        EXPECT_GE (glyph.position.x, 324.0f);
        EXPECT_LT (glyph.position.x, 856.0f);
        EXPECT_GT (glyph.position.y, 328.0f);
        EXPECT_LT (glyph.position.y, 448.0f);
    }
}

// At 885 × 579 the card keeps its fractional origin: (885 - 620) / 2 = 132.5 and (579 - 360) / 2 =
// 109.5.
TEST_F (AboutOverlayTest, CardKeepsItsHalfPixelAtTheSmallestSize)
{
    editor->setSize (885, 579);
    const auto drawing = paintView (*overlay);

    ASSERT_GE (drawing.shapes.size(), 2u);
    EXPECT_EQ (drawing.shapes[1].path.getBounds(), juce::Rectangle<float> (132.5f, 109.5f, 620.0f, 360.0f));
    EXPECT_EQ (drawing.shapes[1].fill.gradient->point1, juce::Point<float> (132.5f, 109.5f));

    // The description box is whole pixels: roundToInt(176.5) and roundToInt(231.5).
    for (const auto& glyph : drawing.glyphsInColour (0xadffffff))
    {
        EXPECT_GE (glyph.position.x, 176.0f);
        EXPECT_LT (glyph.position.x, 176.0f + 533.0f);
    }
}
