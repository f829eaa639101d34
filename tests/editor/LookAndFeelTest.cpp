#include "editor/LookAndFeel.h"
#include "support/Drawing.h"
#include "support/ExpectedGradient.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

// The editor's button and pop-up menu drawing. Buttons of each style are
// painted through a software renderer that also remembers every filled shape
// and glyph with its fill, so colours, alpha bytes and geometry can be checked
// exactly; pixels of the rendered image are checked where a colour must show.

namespace
{

template <typename Paint>
Drawing draw (int width, int height, juce::Colour background, Paint&& paint)
{
    juce::Image image (juce::Image::ARGB, std::max (width, 1), std::max (height, 1), true);

    if (! background.isTransparent())
    {
        juce::Graphics g (image);
        g.fillAll (background);
    }

    return recordDrawing (image, std::forward<Paint> (paint));
}

// A solid shape: its colour and the rectangle its outline covers.
struct ExpectedShape
{
    juce::uint32 argb;
    float x, y, w, h;
};

void expectSolidShapes (const Drawing& drawing, const std::vector<ExpectedShape>& expected, const char* what)
{
    const auto shapes = drawing.solidShapes();
    ASSERT_EQ (shapes.size(), expected.size()) << what;

    for (size_t i = 0; i < shapes.size(); ++i)
    {
        const auto bounds = flatBounds (shapes[i].path);
        EXPECT_EQ (shapes[i].fill.colour.getARGB(), expected[i].argb) << what << ", shape " << i;
        EXPECT_NEAR (bounds.getX(), expected[i].x, 0.01f) << what << ", shape " << i;
        EXPECT_NEAR (bounds.getY(), expected[i].y, 0.01f) << what << ", shape " << i;
        EXPECT_NEAR (bounds.getWidth(), expected[i].w, 0.01f) << what << ", shape " << i;
        EXPECT_NEAR (bounds.getHeight(), expected[i].h, 0.01f) << what << ", shape " << i;
    }
}

const RecordingRenderer::Shape& onlyGradientShape (const Drawing& drawing)
{
    const RecordingRenderer::Shape* found = nullptr;
    int count = 0;

    for (const auto& shape : drawing.shapes)
        if (shape.fill.isGradient())
        {
            found = &shape;
            ++count;
        }

    EXPECT_EQ (count, 1);
    static const RecordingRenderer::Shape none {};
    return found != nullptr ? *found : none;
}

struct ButtonFixture : ::testing::Test
{
    CindralButtonLookAndFeel lookAndFeel;
    juce::TextButton button;

    void setUp (const juce::String& componentId, const juce::String& text, int width, int height, bool on)
    {
        button.setComponentID (componentId);
        button.setButtonText (text);
        button.setSize (width, height);
        button.setToggleState (on, juce::dontSendNotification);
    }

    Drawing background (bool highlighted, bool down)
    {
        return draw (button.getWidth(), button.getHeight(), juce::Colours::black, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawButtonBackground (g, button, juce::Colours::red, highlighted, down);
        });
    }

    Drawing text (bool highlighted, bool down)
    {
        return draw (button.getWidth(), button.getHeight(), juce::Colours::black, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawButtonText (g, button, highlighted, down);
        });
    }
};

using LookAndFeelTab = ButtonFixture;
using LookAndFeelAction = ButtonFixture;
using LookAndFeelToggle = ButtonFixture;
using LookAndFeelButtonText = ButtonFixture;

void expectGlyphs (const Drawing& drawing, juce::uint32 argb, float fontHeight, const char* what)
{
    ASSERT_FALSE (drawing.glyphs.empty()) << what;

    for (const auto& glyph : drawing.glyphs)
    {
        EXPECT_EQ (glyph.colour.getARGB(), argb) << what;
        EXPECT_FLOAT_EQ (glyph.height, fontHeight) << what;
        EXPECT_FALSE (glyph.bold) << what;
        EXPECT_FALSE (glyph.italic) << what;
    }
}

// Where a single line of text, centred in the given span, starts.
float centredTextStart (const juce::String& text, float fontHeight, float spanX, float spanWidth)
{
    return spanX + (spanWidth - juce::Font (fontHeight).getStringWidthFloat (text)) / 2.0f;
}

//==============================================================================
TEST (LookAndFeelAlpha, FractionsBecomeRoundedBytes)
{
    using CindralLookAndFeel::alphaFromFraction;

    EXPECT_EQ (alphaFromFraction (0.0f), 0);
    EXPECT_EQ (alphaFromFraction (-0.5f), 0);
    EXPECT_EQ (alphaFromFraction (1.0f), 255);
    EXPECT_EQ (alphaFromFraction (1.5f), 255);

    // The glow bytes of the action buttons, worked by hand: 255 · 0.20 = 51,
    // 255 · 0.11 = 28.05, 255 · 0.056 = 14.28, and so on.
    EXPECT_EQ (alphaFromFraction (0.20f), 0x33);
    EXPECT_EQ (alphaFromFraction (0.55f * 0.20f), 0x1c);
    EXPECT_EQ (alphaFromFraction (0.28f * 0.20f), 0x0e);
    EXPECT_EQ (alphaFromFraction (0.16f), 0x29);
    EXPECT_EQ (alphaFromFraction (0.55f * 0.16f), 0x16);
    EXPECT_EQ (alphaFromFraction (0.28f * 0.16f), 0x0b);
    EXPECT_EQ (alphaFromFraction (0.30f), 0x4c);
    EXPECT_EQ (alphaFromFraction (0.55f * 0.30f), 0x2a);
    EXPECT_EQ (alphaFromFraction (0.28f * 0.30f), 0x15);
    EXPECT_EQ (alphaFromFraction (0.24f), 0x3d);
    EXPECT_EQ (alphaFromFraction (0.55f * 0.24f), 0x22);
    EXPECT_EQ (alphaFromFraction (0.28f * 0.24f), 0x11);

    // The lamp's: 107.1, 244.8, 140.25, and 127.5, a tie that goes to 128.
    EXPECT_EQ (alphaFromFraction (0.42f), 0x6b);
    EXPECT_EQ (alphaFromFraction (0.96f), 0xf5);
    EXPECT_EQ (alphaFromFraction (0.55f), 0x8c);
    EXPECT_EQ (alphaFromFraction (0.5f), 0x80);

    // Ties go to the even byte: this fraction gives exactly 2.5 in single
    // precision, which becomes 2, not 3.
    const float tie = 0.00980392192f;
    ASSERT_EQ (255.0f * tie, 2.5f);
    EXPECT_EQ (alphaFromFraction (tie), 2);
}

TEST (LookAndFeelTextArea, InsetsAndLampRoom)
{
    using CindralLookAndFeel::getButtonTextArea;
    using R = juce::Rectangle<int>;

    // Toggles: 130 wide starts at 18 with 130 − 36 − 18 = 76; 50 wide has
    // inset 4 and 50 − 8 − 18 = 24.
    EXPECT_EQ (getButtonTextArea ("effect-toggle", 130, 28), R (18, 0, 76, 28));
    EXPECT_EQ (getButtonTextArea ("effect-toggle", 50, 28), R (4, 0, 24, 28));
    // The lamp room never makes the width negative.
    EXPECT_EQ (getButtonTextArea ("effect-toggle", 20, 10), R (4, 0, 0, 10));

    EXPECT_EQ (getButtonTextArea ("secondary-action", 130, 28), R (18, 0, 94, 28));
    EXPECT_EQ (getButtonTextArea ("panic-action", 61, 24), R (18, 0, 25, 24));
    EXPECT_EQ (getButtonTextArea ("panic-action", 60, 24), R (4, 0, 52, 24));
    EXPECT_EQ (getButtonTextArea ("anything", 30, 20), R (4, 0, 22, 20));
    EXPECT_EQ (getButtonTextArea ("", 5, 5), R (4, 0, 0, 5));
    EXPECT_EQ (getButtonTextArea ("", 40, -3), R (4, 0, 32, 0));

    EXPECT_EQ (getButtonTextArea ("tab-button", 100, 30), R (6, 0, 88, 30));
    EXPECT_EQ (getButtonTextArea ("tab-button", 8, 30), R (6, 0, 0, 30));
    // Exact match only: a near miss is plain.
    EXPECT_EQ (getButtonTextArea ("Tab-Button", 100, 30), R (18, 0, 64, 30));
}

// A parameterised case is named after its row.
template <typename Case>
std::string nameOf (const ::testing::TestParamInfo<Case>& row)
{
    return row.param.name;
}

//==============================================================================
// The background of every button style in each mouse state: the solid shapes
// in drawing order and the body's gradient.
struct BackgroundCase
{
    const char* name;
    const char* componentId;
    int width, height;
    bool on, highlighted, down;
    std::vector<ExpectedShape> shapes;
    ExpectedGradient body;
};

void PrintTo (const BackgroundCase& c, std::ostream* out) { *out << c.name; }

const BackgroundCase backgroundCases[] = {
    // Tabs, W 100, H 30: w = 98.4, h = 28.4, body (0.8, 0.8, 98.4, 28.4).
    // Strokes cover their rectangle grown by half the thickness.
    { "TabOn", "tab-button", 100, 30, true, false, false,
      {
          { 0x57000000, 0.8f, 2.8f, 98.4f, 28.4f },      // drop shadow
          { 0x4c9cb0d2, 0.0f, 0.0f, 100.0f, 30.0f },     // glow ring (1.2, 1.2, 97.6, 27.6), stroke 2.4
          { 0x1f9cb0d2, 2.3f, 2.3f, 95.4f, 25.4f },      // inner ring (3, 3, 94, 24), stroke 1.4
          { 0x949cb0d2, 0.8f, 0.8f, 98.4f, 28.4f },      // outline (1.3, 1.3, 97.4, 27.4), stroke 1
          { 0xeb9cb0d2, 10.8f, 26.2f, 78.4f, 2.0f },     // underline
      },
      { 0.8f, 0.8f, 99.2f, 29.2f, { { 0.0, 0x429cb0d2 }, { 0.42, 0xf50e121a }, { 0.78, 0xf50a0e14 }, { 1.0, 0x9e000000 } } } },

    // Held down, the glow ring and the body's top dim; nothing else changes.
    { "TabOnPressed", "tab-button", 100, 30, true, true, true,
      {
          { 0x57000000, 0.8f, 2.8f, 98.4f, 28.4f },
          { 0x339cb0d2, 0.0f, 0.0f, 100.0f, 30.0f },
          { 0x1f9cb0d2, 2.3f, 2.3f, 95.4f, 25.4f },
          { 0x949cb0d2, 0.8f, 0.8f, 98.4f, 28.4f },
          { 0xeb9cb0d2, 10.8f, 26.2f, 78.4f, 2.0f },
      },
      { 0.8f, 0.8f, 99.2f, 29.2f, { { 0.0, 0x2e9cb0d2 }, { 0.42, 0xf50e121a }, { 0.78, 0xf50a0e14 }, { 1.0, 0x9e000000 } } } },

    // Off: no rings and no underline; the outline and the body's top follow the mouse.
    { "TabOff", "tab-button", 100, 30, false, false, false,
      {
          { 0x57000000, 0.8f, 2.8f, 98.4f, 28.4f },
          { 0x1fffffff, 0.8f, 0.8f, 98.4f, 28.4f },
      },
      { 0.8f, 0.8f, 99.2f, 29.2f, { { 0.0, 0x0affffff }, { 0.42, 0xe00e121a }, { 0.78, 0xf50a0e14 }, { 1.0, 0x9e000000 } } } },

    { "TabOffHovered", "tab-button", 100, 30, false, true, false,
      {
          { 0x57000000, 0.8f, 2.8f, 98.4f, 28.4f },
          { 0x3dffffff, 0.8f, 0.8f, 98.4f, 28.4f },
      },
      { 0.8f, 0.8f, 99.2f, 29.2f, { { 0.0, 0x14ffffff }, { 0.42, 0xe00e121a }, { 0.78, 0xf50a0e14 }, { 1.0, 0x9e000000 } } } },

    // Action buttons, W 80, H 28: w = 78.4, h = 26.4. The glow g is 0.30 for
    // panic and 0.20 for secondary, 0.24 and 0.16 while down; the rings are
    // g, 0.55 g and 0.28 g. Panic is the strong weight (ring strokes 3.0 and
    // 2.0, inner fill the body less 4), secondary the normal one (2.2, 1.5,
    // less 4.8). Down, the body's top takes the glow's own alpha.
    { "PanicPressed", "panic-action", 80, 28, false, false, true,
      {
          { 0x57000000, 0.8f, 2.8f, 78.4f, 26.4f },      // drop shadow
          { 0x3dd44248, 0.3f, 0.3f, 79.4f, 27.4f },      // outer ring (1.8, 1.8, 76.4, 24.4), stroke 3.0
          { 0x22d44248, 2.4f, 2.4f, 75.2f, 23.2f },      // second ring (3.4, 3.4, 73.2, 21.2), stroke 2.0
          { 0x11d44248, 4.8f, 4.8f, 70.4f, 18.4f },      // inner fill: the body less 4
          { 0x8ad44248, 0.75f, 0.75f, 78.5f, 26.5f },    // outline (1.3, 1.3, 77.4, 25.4), stroke 1.1
          { 0x57000000, 2.3f, 2.3f, 75.4f, 23.4f },      // inner dark line (2.8, 2.8, 74.4, 22.4), stroke 1
      },
      { 0.8f, 0.8f, 79.2f, 27.2f, { { 0.0, 0x3dd44248 }, { 0.18, 0x2ed44248 }, { 0.42, 0xeb0d1018 }, { 1.0, 0x94000000 } } } },

    { "PanicHovered", "panic-action", 80, 28, false, true, false,
      {
          { 0x57000000, 0.8f, 2.8f, 78.4f, 26.4f },
          { 0x4cd44248, 0.3f, 0.3f, 79.4f, 27.4f },
          { 0x2ad44248, 2.4f, 2.4f, 75.2f, 23.2f },
          { 0x15d44248, 4.8f, 4.8f, 70.4f, 18.4f },
          { 0xc7d44248, 0.75f, 0.75f, 78.5f, 26.5f },
          { 0x57000000, 2.3f, 2.3f, 75.4f, 23.4f },
      },
      { 0.8f, 0.8f, 79.2f, 27.2f, { { 0.0, 0x57d44248 }, { 0.18, 0x2ed44248 }, { 0.42, 0xeb0d1018 }, { 1.0, 0x94000000 } } } },

    { "SecondaryUp", "secondary-action", 80, 28, false, false, false,
      {
          { 0x57000000, 0.8f, 2.8f, 78.4f, 26.4f },
          { 0x33c6cee4, 0.7f, 0.7f, 78.6f, 26.6f },
          { 0x1cc6cee4, 2.65f, 2.65f, 74.7f, 22.7f },
          { 0x0ec6cee4, 5.6f, 5.6f, 68.8f, 16.8f },
          { 0x57c6cee4, 0.75f, 0.75f, 78.5f, 26.5f },
          { 0x57000000, 2.3f, 2.3f, 75.4f, 23.4f },
      },
      { 0.8f, 0.8f, 79.2f, 27.2f, { { 0.0, 0x38c6cee4 }, { 0.18, 0x1ac6cee4 }, { 0.42, 0xeb0d1018 }, { 1.0, 0x94000000 } } } },

    { "SecondaryPressed", "secondary-action", 80, 28, false, true, true,
      {
          { 0x57000000, 0.8f, 2.8f, 78.4f, 26.4f },
          { 0x29c6cee4, 0.7f, 0.7f, 78.6f, 26.6f },
          { 0x16c6cee4, 2.65f, 2.65f, 74.7f, 22.7f },
          { 0x0bc6cee4, 5.6f, 5.6f, 68.8f, 16.8f },
          { 0x7ac6cee4, 0.75f, 0.75f, 78.5f, 26.5f },
          { 0x57000000, 2.3f, 2.3f, 75.4f, 23.4f },
      },
      { 0.8f, 0.8f, 79.2f, 27.2f, { { 0.0, 0x29c6cee4 }, { 0.18, 0x1ac6cee4 }, { 0.42, 0xeb0d1018 }, { 1.0, 0x94000000 } } } },

    // Any other ID is plain, whatever the toggle state: no glow at all.
    { "Plain", "something-else", 80, 28, true, false, false,
      {
          { 0x57000000, 0.8f, 2.8f, 78.4f, 26.4f },
          { 0x2effffff, 0.75f, 0.75f, 78.5f, 26.5f },
          { 0x57000000, 2.3f, 2.3f, 75.4f, 23.4f },
      },
      { 0.8f, 0.8f, 79.2f, 27.2f, { { 0.0, 0x16ffffff }, { 0.42, 0xeb0d1018 }, { 1.0, 0x94000000 } } } },

    { "PlainPressed", "something-else", 80, 28, true, true, true,
      {
          { 0x57000000, 0.8f, 2.8f, 78.4f, 26.4f },
          { 0x4cffffff, 0.75f, 0.75f, 78.5f, 26.5f },
          { 0x57000000, 2.3f, 2.3f, 75.4f, 23.4f },
      },
      { 0.8f, 0.8f, 79.2f, 27.2f, { { 0.0, 0x0effffff }, { 0.42, 0xeb0d1018 }, { 1.0, 0x94000000 } } } },
};

struct LookAndFeelBackground : ButtonFixture, ::testing::WithParamInterface<BackgroundCase> {};

TEST_P (LookAndFeelBackground, ShapesAndBodyGradient)
{
    const auto& c = GetParam();
    setUp (c.componentId, "X", c.width, c.height, c.on);
    const auto drawing = background (c.highlighted, c.down);

    expectSolidShapes (drawing, c.shapes, c.name);
    expectGradient (onlyGradientShape (drawing).fill, c.body, c.name);
}

INSTANTIATE_TEST_SUITE_P (EveryStyle, LookAndFeelBackground, ::testing::ValuesIn (backgroundCases),
                          nameOf<BackgroundCase>);

//==============================================================================
// The text colour and size of every style in each mouse state.
struct TextCase
{
    const char* name;
    const char* componentId;
    bool on, highlighted, down;
    juce::uint32 argb;
    float fontHeight;
};

void PrintTo (const TextCase& c, std::ostream* out) { *out << c.name; }

const TextCase textCases[] = {
    // A tab that is on keeps its text whatever the mouse does.
    { "TabOn", "tab-button", true, false, false, 0xf5b8c2da, 12.4f },
    { "TabOnHovered", "tab-button", true, true, false, 0xf5b8c2da, 12.4f },
    { "TabOnDown", "tab-button", true, false, true, 0xf5b8c2da, 12.4f },
    { "TabOnPressed", "tab-button", true, true, true, 0xf5b8c2da, 12.4f },
    { "TabOff", "tab-button", false, false, false, 0x85ffffff, 11.8f },
    { "TabOffHovered", "tab-button", false, true, false, 0xc7ffffff, 11.8f },
    { "PanicDown", "panic-action", false, false, true, 0xf0ffdadc, 13.0f },
    { "PanicHovered", "panic-action", false, true, false, 0xffffdadc, 13.0f },
    { "Secondary", "secondary-action", false, false, false, 0xd1e6eaf4, 13.0f },
    { "SecondaryHovered", "secondary-action", false, true, false, 0xebe6eaf4, 13.0f },
    { "Plain", "something-else", true, false, false, 0xc2ffffff, 13.0f },
    { "PlainHovered", "something-else", true, true, false, 0xebffffff, 13.0f },
};

struct LookAndFeelTextColour : ButtonFixture, ::testing::WithParamInterface<TextCase> {};

TEST_P (LookAndFeelTextColour, GlyphsInTheStyleColourAndSize)
{
    const auto& c = GetParam();
    setUp (c.componentId, "TEXT", 80, 28, c.on);
    expectGlyphs (text (c.highlighted, c.down), c.argb, c.fontHeight, c.name);
}

INSTANTIATE_TEST_SUITE_P (EveryStyle, LookAndFeelTextColour, ::testing::ValuesIn (textCases),
                          nameOf<TextCase>);

//==============================================================================
TEST_F (LookAndFeelTab, UnderlineShowsInThePixels)
{
    setUp ("tab-button", "CORE", 100, 30, true);
    const auto drawing = background (false, false);

    // Row 27 lies wholly inside the underline (26.2 to 28.2), drawn last at
    // alpha 0xEB over darker layers: each channel is at least 0xEB/255 of the
    // accent's and at most the accent's.
    const auto pixel = drawing.image.getPixelAt (50, 27);
    EXPECT_GE (pixel.getRed(), (int) (0x9c * 235 / 255) - 2);
    EXPECT_LE (pixel.getRed(), 0x9c + 2);
    EXPECT_GE (pixel.getGreen(), (int) (0xb0 * 235 / 255) - 2);
    EXPECT_LE (pixel.getGreen(), 0xb0 + 2);
    EXPECT_GE (pixel.getBlue(), (int) (0xd2 * 235 / 255) - 2);
    EXPECT_LE (pixel.getBlue(), 0xd2 + 2);

    // Without the underline the same pixel stays dark.
    button.setToggleState (false, juce::dontSendNotification);
    const auto off = background (false, false).image.getPixelAt (50, 27);
    EXPECT_LT (off.getBlue(), 0x50);
}

TEST_F (LookAndFeelTab, TextCentredBetweenSixUnitMargins)
{
    setUp ("tab-button", "SEQUENCES", 120, 30, false);
    const auto drawing = text (false, false);
    ASSERT_FALSE (drawing.glyphs.empty());
    // Area (6, 0, 108, 30).
    EXPECT_NEAR (drawing.glyphs.front().position.x, centredTextStart ("SEQUENCES", 11.8f, 6.0f, 108.0f), 0.75f);
}

//==============================================================================
TEST_F (LookAndFeelAction, NarrowerThanTheMarginsDrawsAZeroWidthBody)
{
    setUp ("secondary-action", "R", 1, 20, false);
    const auto drawing = background (false, false);

    // w = max (1 − 1.6, 0) = 0: shadow and body have no width.
    const auto shapes = drawing.solidShapes();
    ASSERT_FALSE (shapes.empty());
    EXPECT_EQ (shapes[0].fill.colour.getARGB(), 0x57000000u);
    EXPECT_NEAR (flatBounds (shapes[0].path).getWidth(), 0.0f, 0.001f);
    for (const auto& shape : drawing.shapes)
        if (shape.fill.isGradient())
        {
            EXPECT_NEAR (flatBounds (shape.path).getWidth(), 0.0f, 0.001f);
        }

    EXPECT_EQ (CindralLookAndFeel::getButtonTextArea ("secondary-action", 1, 20).getWidth(), 0);
}

//==============================================================================
TEST_F (LookAndFeelToggle, LampOnAndOffShapes)
{
    // W 130, H 28: w = 128.4, h = 26.4; lamp centre (0.8 + 128.4 − 16, 0.8 + 13.2)
    // = (113.2, 14), so the 8 × 8 square starts at (109.2, 10).
    setUp ("effect-toggle", "DELAY", 130, 28, true);
    const std::vector<ExpectedShape> body {
        { 0x57000000, 0.8f, 2.8f, 128.4f, 26.4f },
        { 0x2effffff, 0.75f, 0.75f, 128.5f, 26.5f },
        { 0x57000000, 2.3f, 2.3f, 125.4f, 23.4f },
    };

    auto on = body;
    on.push_back ({ 0x7a000000, 106.2f, 7.0f, 14.0f, 14.0f });   // shadow disc
    on.push_back ({ 0x6b52e07e, 104.2f, 5.0f, 18.0f, 18.0f });   // halo, grown by 5
    on.push_back ({ 0xf552e07e, 109.2f, 10.0f, 8.0f, 8.0f });    // core
    on.push_back ({ 0x8cffffff, 109.4f, 10.2f, 7.6f, 7.6f });    // rim (109.9, 10.7, 6.6, 6.6), stroke 1
    expectSolidShapes (background (false, false), on, "toggle on");

    button.setToggleState (false, juce::dontSendNotification);
    auto off = body;
    off.push_back ({ 0x7a000000, 106.2f, 7.0f, 14.0f, 14.0f });
    off.push_back ({ 0x29465c80, 107.2f, 8.0f, 12.0f, 12.0f });  // halo, grown by 2
    off.push_back ({ 0x80465c80, 109.2f, 10.0f, 8.0f, 8.0f });
    off.push_back ({ 0x29ffffff, 109.4f, 10.2f, 7.6f, 7.6f });
    expectSolidShapes (background (false, false), off, "toggle off");
}

TEST_F (LookAndFeelToggle, LampCentrePixelShowsTheState)
{
    // The toggle is the plain body plus the lamp, so the lamp's pixel is the
    // plain button's pixel with the shadow disc, halo and core laid over it.
    // Pixel (113, 13) lies wholly inside the core and clear of the rim.
    setUp ("plain", "", 130, 28, false);
    const auto plain = background (false, false).image.getPixelAt (113, 13);

    const auto over = [] (double below, double source, int alpha) { return below + (source - below) * alpha / 255.0; };
    const auto expectLamp = [&] (juce::Colour pixel, juce::uint32 rgb, int haloAlpha, int coreAlpha, const char* what)
    {
        const int lamp[] = { (int) (rgb >> 16) & 0xff, (int) (rgb >> 8) & 0xff, (int) rgb & 0xff };
        const int below[] = { plain.getRed(), plain.getGreen(), plain.getBlue() };
        const int actual[] = { pixel.getRed(), pixel.getGreen(), pixel.getBlue() };

        for (int c = 0; c < 3; ++c)
        {
            const auto shadowed = over (below[c], 0, 0x7a);
            EXPECT_NEAR (actual[c], over (over (shadowed, lamp[c], haloAlpha), lamp[c], coreAlpha), 3.0) << what << ", channel " << c;
        }
    };

    setUp ("effect-toggle", "", 130, 28, true);
    const auto on = background (false, false).image.getPixelAt (113, 13);
    expectLamp (on, 0x52e07e, 0x6b, 0xf5, "on");
    EXPECT_GT (on.getGreen(), 0xc8);

    button.setToggleState (false, juce::dontSendNotification);
    const auto off = background (false, false).image.getPixelAt (113, 13);
    expectLamp (off, 0x465c80, 0x29, 0x80, "off");
    EXPECT_GT (off.getBlue(), off.getGreen());
    EXPECT_GT (off.getGreen(), off.getRed());
}

TEST_F (LookAndFeelToggle, TextLeavesRoomForTheLamp)
{
    // 130 wide: area (18, 0, 76, 28), so the text centres on 56, not on 65 as
    // it would without the lamp's 18 units.
    setUp ("effect-toggle", "SYNC", 130, 28, false);
    const auto wide = text (false, false);
    expectGlyphs (wide, 0xc2ffffff, 13.0f, "toggle text");
    EXPECT_NEAR (wide.glyphs.front().position.x, centredTextStart ("SYNC", 13.0f, 18.0f, 76.0f), 0.75f);

    // 50 wide: inset 4, area (4, 0, 24, 28), centred on 16.
    setUp ("effect-toggle", "ON", 50, 28, false);
    const auto narrow = text (true, false);
    expectGlyphs (narrow, 0xebffffff, 13.0f, "narrow toggle text");
    EXPECT_NEAR (narrow.glyphs.front().position.x, centredTextStart ("ON", 13.0f, 4.0f, 24.0f), 0.75f);

    // The pixels agree: every text pixel lies inside the area.
    const auto blank = [&]
    {
        setUp ("effect-toggle", "", 50, 28, false);
        return text (true, false);
    }();
    int textPixels = 0;
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 50; ++x)
            if (narrow.image.getPixelAt (x, y) != blank.image.getPixelAt (x, y))
            {
                ++textPixels;
                EXPECT_GE (x, 3);
                EXPECT_LE (x, 28);
            }
    EXPECT_GT (textPixels, 10);
}

TEST_F (LookAndFeelButtonText, FontGrowsBelowThirtySevenUnits)
{
    setUp ("secondary-action", "X", 36, 24, false);
    expectGlyphs (text (false, false), 0xd1e6eaf4, 16.0f, "36 wide");

    setUp ("secondary-action", "X", 37, 24, false);
    expectGlyphs (text (false, false), 0xd1e6eaf4, 13.0f, "37 wide");

    // Area (18, 0, 94, 28): one line, centred.
    setUp ("secondary-action", "ABOUT", 130, 28, false);
    const auto drawing = text (false, false);
    ASSERT_FALSE (drawing.glyphs.empty());
    EXPECT_NEAR (drawing.glyphs.front().position.x, centredTextStart ("ABOUT", 13.0f, 18.0f, 94.0f), 0.75f);
    for (const auto& glyph : drawing.glyphs)
        EXPECT_NEAR (glyph.position.y, drawing.glyphs.front().position.y, 0.001f);
}

//==============================================================================
TEST (LookAndFeelPopup, BackgroundGradientAndBorder)
{
    CindralComboLookAndFeel lookAndFeel;
    const auto drawing = draw (200, 120, juce::Colours::transparentBlack, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawPopupMenuBackground (g, 200, 120);
    });

    expectGradient (onlyGradientShape (drawing).fill,
                    { 0.0f, 0.0f, 0.0f, 120.0f, { { 0.0, 0xfa0d1118 }, { 0.45, 0xfa0c0f16 }, { 1.0, 0xfa0a0d13 } } },
                    "popup background");
    EXPECT_EQ (flatBounds (onlyGradientShape (drawing).path), juce::Rectangle<float> (0.0f, 0.0f, 200.0f, 120.0f));

    const auto border = drawing.solidShapes();
    ASSERT_EQ (border.size(), 1u);
    EXPECT_EQ (border[0].fill.colour.getARGB(), 0x1affffffu);
    EXPECT_EQ (flatBounds (border[0].path), juce::Rectangle<float> (0.0f, 0.0f, 200.0f, 120.0f));

    // Pixels inside: the stop colours where the gradient passes them (row 54
    // holds y = 54.5, 0.454 of the way down), all at alpha 0xFA. Stored
    // premultiplied in 8 bits, channels this dark come back up to 2 levels off.
    const auto nearColour = [] (juce::Colour actual, juce::uint32 argb, int tolerance)
    {
        const auto expected = juce::Colour (argb);
        return std::abs (actual.getAlpha() - expected.getAlpha()) <= 1
            && std::abs (actual.getRed() - expected.getRed()) <= tolerance
            && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
            && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
    };
    EXPECT_TRUE (nearColour (drawing.image.getPixelAt (100, 54), 0xfa0c0f16, 2)) << drawing.image.getPixelAt (100, 54).toDisplayString (true);
    EXPECT_TRUE (nearColour (drawing.image.getPixelAt (100, 1), 0xfa0d1118, 2)) << drawing.image.getPixelAt (100, 1).toDisplayString (true);
    EXPECT_TRUE (nearColour (drawing.image.getPixelAt (100, 118), 0xfa0a0d13, 2)) << drawing.image.getPixelAt (100, 118).toDisplayString (true);

    // The border pixel is the white line over the gradient: lighter than inside.
    EXPECT_GT (drawing.image.getPixelAt (0, 60).getRed(), drawing.image.getPixelAt (100, 60).getRed() + 15);
}

TEST (LookAndFeelPopup, HighlightedItem)
{
    CindralComboLookAndFeel lookAndFeel;
    const auto drawing = draw (180, 40, juce::Colours::transparentBlack, [&] (juce::Graphics& g)
    {
        lookAndFeel.drawPopupMenuItem (g, { 0, 10, 180, 24 }, false, true, true, true, true,
                                       "Golden Jump", "Ctrl+G", nullptr, nullptr);
    });

    // r = (4, 11, 172, 22), radius 7.
    const auto& highlight = onlyGradientShape (drawing);
    EXPECT_EQ (flatBounds (highlight.path), juce::Rectangle<float> (4.0f, 11.0f, 172.0f, 22.0f));
    expectGradient (highlight.fill,
                    { 4.0f, 11.0f, 176.0f, 33.0f, { { 0.0, 0x1affffff }, { 0.45, 0x24a45268 }, { 1.0, 0x14000000 } } },
                    "highlight");

    // 0xB2BCD6 brightened by 0.18: 255 − 77/1.18, 255 − 67/1.18, 255 − 41/1.18,
    // truncated: 0xBD, 0xC6, 0xDC. No tick, arrow or shortcut is drawn: the only
    // glyphs are the item's, starting at x + 12.
    expectGlyphs (drawing, 0xffbdc6dc, 13.0f, "highlighted item");
    EXPECT_EQ (drawing.glyphs.size(), (size_t) juce::String ("GoldenJump").length());
    EXPECT_NEAR (drawing.glyphs.front().position.x, 12.0f, 0.01f);
    EXPECT_TRUE (drawing.solidShapes().empty());
}

TEST (LookAndFeelPopup, ItemTextColours)
{
    CindralComboLookAndFeel lookAndFeel;
    const auto textOf = [&] (bool active, bool highlighted, const juce::Colour* colour)
    {
        return draw (180, 24, juce::Colours::transparentBlack, [&] (juce::Graphics& g)
        {
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, 180, 24 }, false, active, highlighted, false, false,
                                           "Chaos", {}, nullptr, colour);
        });
    };

    const auto plain = textOf (true, false, nullptr);
    expectGlyphs (plain, 0xd1b2bcd6, 13.0f, "active item");
    EXPECT_TRUE (plain.shapes.empty());

    // Disabled keeps alpha 0x59, highlighted or not.
    expectGlyphs (textOf (false, false, nullptr), 0x59b2bcd6, 13.0f, "inactive item");
    expectGlyphs (textOf (false, true, nullptr), 0x59b2bcd6, 13.0f, "inactive highlighted item");

    // The menu's own colour replaces the default: 0x40A0FF brightened by 0.18
    // is 255 − 191/1.18 = 93.1 → 0x5D, 255 − 95/1.18 = 174.5 → 0xAE, 0xFF,
    // keeping its own alpha.
    const juce::Colour own (0x8040a0ff);
    expectGlyphs (textOf (true, true, &own), 0x805daeff, 13.0f, "own colour highlighted");
    expectGlyphs (textOf (true, false, &own), 0xd140a0ff, 13.0f, "own colour");
    expectGlyphs (textOf (false, true, &own), 0x5940a0ff, 13.0f, "own colour inactive");
}

TEST (LookAndFeelPopup, MenuFontIsPlainThirteen)
{
    CindralComboLookAndFeel lookAndFeel;
    const auto font = lookAndFeel.getPopupMenuFont();
    EXPECT_FLOAT_EQ (font.getHeight(), 13.0f);
    EXPECT_FALSE (font.isBold());
    EXPECT_FALSE (font.isItalic());
}
} // namespace
