/*
 * Draws the editor's text buttons and the pop-up menus of its combo boxes in the palette's
 * colours. A button's component ID is mapped by getButtonStyle to one of five styles.
 * drawButtonBackground paints a shared drop shadow and then hands off either to the tab drawer or
 * to the drawer for action and plain bodies. drawButtonText chooses font and colour by the same
 * style and places the caption with getButtonTextArea. Alpha fractions pass through
 * alphaFromFraction, so every fractional alpha is rounded the same way, and nothing here keeps
 * state between calls.
 */
#include "editor/LookAndFeel.h"

#include "appearance/Palette.h"

#include <cmath>

namespace
{
// The five looks a button can take; any ID not recognised below falls to plain.
enum class ButtonStyle { tab, secondaryAction, panicAction, effectToggle, plain };

// Exact, case-sensitive matches on the ID. "preset-action" gets the secondary-action body and
// differs only in the font size that getButtonFontHeight gives it.
ButtonStyle getButtonStyle (const juce::String& componentId)
{
    if (componentId == "tab-button")        return ButtonStyle::tab;
    if (componentId == "secondary-action")  return ButtonStyle::secondaryAction;
    if (componentId == "preset-action")     return ButtonStyle::secondaryAction;
    if (componentId == "panic-action")      return ButtonStyle::panicAction;
    if (componentId == "effect-toggle")     return ButtonStyle::effectToggle;
    return ButtonStyle::plain;
}

// Puts the alpha into the top byte of a packed ARGB value and keeps only the low 24 bits of rgb,
// so any alpha already in rgb is dropped; for example rgb 0xff112233 with alpha 0x80 gives
// 0x80112233.
juce::Colour withAlpha (juce::uint32 rgb, juce::uint8 alpha) noexcept
{
    return juce::Colour ((static_cast<juce::uint32> (alpha) << 24) | (rgb & 0x00ffffffu));
}

// For example, 0.5 gives 127.5, which rounds to the even 128.
juce::Colour withAlpha (juce::uint32 rgb, float fraction) noexcept
{
    return withAlpha (rgb, CindralLookAndFeel::alphaFromFraction (fraction));
}

// Every body gradient runs along the diagonal of the body rectangle.
juce::ColourGradient diagonalGradient (juce::Rectangle<float> area, juce::Colour start, juce::Colour end)
{
    return juce::ColourGradient (start, area.getTopLeft(), end, area.getBottomRight(), false);
}

// w and h are the button's size less 1.6 and the body starts at 0.8, so it leaves a 0.8 margin on
// each side. The rings of a selected tab are drawn before the body, so the body's fill covers the
// parts of them that overlap it.
void drawTabBackground (juce::Graphics& g, const juce::Button& button, float w, float h, bool highlighted, bool down)
{
    const auto on = button.getToggleState();
    const juce::Rectangle<float> body (0.8f, 0.8f, w, h);

    if (on)
    {
        g.setColour (down ? Palette::Buttons::tabRingOnDown : Palette::Buttons::tabRingOn);
        g.drawRoundedRectangle ({ 1.2f, 1.2f, w - 0.8f, h - 0.8f }, 9.0f, 2.4f);
        g.setColour (Palette::Buttons::tabInnerRingOn);
        g.drawRoundedRectangle ({ 3.0f, 3.0f, w - 4.4f, h - 4.4f }, 7.5f, 1.4f);
    }

    // The stops run start at 0, middle at 0.42, lower at 0.78 and bottom at 1. Only the start
    // colour depends on the state, and the pressed flag matters only when the tab is on.
    auto gradient = on ? diagonalGradient (body, down ? Palette::Buttons::tabTopOnDown : Palette::Buttons::tabTopOn, Palette::Buttons::tabBottom)
                       : diagonalGradient (body, highlighted ? Palette::Buttons::tabTopHighlighted : Palette::Buttons::tabTop, Palette::Buttons::tabBottom);
    gradient.addColour (0.42, on ? Palette::Buttons::tabMiddleOn : Palette::Buttons::tabMiddle);
    gradient.addColour (0.78, Palette::Buttons::tabLower);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (body, 9.0f);

    g.setColour (on ? Palette::Buttons::tabRimOn : (highlighted ? Palette::Buttons::tabRimHighlighted : Palette::Buttons::tabRim));
    g.drawRoundedRectangle ({ 1.3f, 1.3f, w - 1.0f, h - 1.0f }, 9.0f, 1.0f);

    // The underline marks the page on show even where the glow is hard to see.
    if (on)
    {
        g.setColour (withAlpha (Palette::Buttons::tabAccent, static_cast<juce::uint8> (0xeb)));
        // Starts 10.8 in and ends 20 short of w; for w = 100 it spans 10.8 to 90.8. The width is
        // clamped at 0 so that a very narrow tab gets no negative rectangle.
        g.fillRoundedRectangle ({ 10.8f, h - 2.2f, std::max (w - 20.0f, 0.0f), 2.0f }, 1.0f);
    }
}

// The lamp is centred 16 in from the body's right edge and halfway down it, which is the strip
// that getButtonTextArea keeps free of text. It is drawn in layers: a well of diameter 14, a glow
// of 18 when on or 12 (inside the well) when off, the lamp itself, and a rim.
void drawStatusLamp (juce::Graphics& g, bool on, float w, float h)
{
    constexpr float diameter = 8.0f;
    const auto rgb = on ? Palette::Buttons::lampOn : Palette::Buttons::lampOff;
    const auto lamp = juce::Rectangle<float> (diameter, diameter).withCentre ({ 0.8f + w - 16.0f, 0.8f + h / 2.0f });

    g.setColour (Palette::Buttons::lampWell);
    g.fillEllipse (lamp.expanded (3.0f));

    g.setColour (withAlpha (rgb, on ? 0.42f : 0.16f));
    g.fillEllipse (lamp.expanded (on ? 5.0f : 2.0f));

    g.setColour (withAlpha (rgb, on ? 0.96f : 0.5f));
    g.fillEllipse (lamp);

    g.setColour (withAlpha (Palette::Buttons::lampRim, on ? 0.55f : 0.16f));
    g.drawEllipse (lamp.reduced (0.7f), 1.0f);
}

void drawActionOrPlainBackground (juce::Graphics& g, const juce::Button& button, ButtonStyle style,
                                  float w, float h, bool highlighted, bool down)
{
    const juce::Rectangle<float> body (0.8f, 0.8f, w, h);
    const auto isAction = style == ButtonStyle::secondaryAction || style == ButtonStyle::panicAction;
    const auto strong = style == ButtonStyle::panicAction;
    const auto accent = strong ? Palette::Buttons::panicAccent : Palette::Buttons::secondaryAccent;

    if (isAction)
    {
        // The glow strength sets all three accent layers: the outer ring at glow, the inner ring
        // at 0.55 of it and the inner fill at 0.28 of it. Panic actions glow more strongly than
        // secondary ones, and pressing lowers both.
        const auto glow = strong ? (down ? 0.24f : 0.30f) : (down ? 0.16f : 0.20f);

        g.setColour (withAlpha (accent, glow));
        g.drawRoundedRectangle ({ 1.8f, 1.8f, w - 2.0f, h - 2.0f }, 9.0f, strong ? 3.0f : 2.2f);
        g.setColour (withAlpha (accent, 0.55f * glow));
        g.drawRoundedRectangle ({ 3.4f, 3.4f, w - 5.2f, h - 5.2f }, 8.0f, strong ? 2.0f : 1.5f);
        g.setColour (withAlpha (accent, 0.28f * glow));
        g.fillRoundedRectangle (body.reduced (strong ? 4.0f : 4.8f), 6.6f);

        // Pressing dims the top of the body to the glow's own strength.
        const auto top = down ? CindralLookAndFeel::alphaFromFraction (glow)
                              : static_cast<juce::uint8> (strong ? 0x57 : 0x38);
        // For a pressed secondary action the glow is 0.16, so the top stop's alpha becomes 41 in
        // place of the fixed unpressed byte.
        auto gradient = diagonalGradient (body, withAlpha (accent, top), Palette::Buttons::bodyBottom);
        gradient.addColour (0.18, withAlpha (accent, static_cast<juce::uint8> (strong ? 0x2e : 0x1a)));
        gradient.addColour (0.42, Palette::Buttons::bodyMiddle);
        g.setGradientFill (gradient);
    }
    else
    {
        auto gradient = diagonalGradient (body, down ? Palette::Buttons::plainTopDown : Palette::Buttons::plainTop, Palette::Buttons::bodyBottom);
        gradient.addColour (0.42, Palette::Buttons::bodyMiddle);
        g.setGradientFill (gradient);
    }

    // A single fill serves both branches, with whichever gradient was set above.
    g.fillRoundedRectangle (body, 9.0f);

    // The rim of an action takes its accent with an alpha that rises under the mouse. A plain body
    // switches between two palette rims instead.
    if (isAction)
        g.setColour (withAlpha (accent, static_cast<juce::uint8> (strong ? (highlighted ? 0xc7 : 0x8a)
                                                                        : (highlighted ? 0x7a : 0x57))));
    else
        g.setColour (highlighted ? Palette::Buttons::plainRimHighlighted : Palette::Buttons::plainRim);

    g.drawRoundedRectangle ({ 1.3f, 1.3f, w - 1.0f, h - 1.0f }, 9.0f, 1.1f);

    // Every non-tab style gets this inner shade ring at a 2.8 inset.
    g.setColour (Palette::Buttons::innerShade);
    g.drawRoundedRectangle ({ 2.8f, 2.8f, w - 4.0f, h - 4.0f }, 7.0f, 1.0f);

    // Drawn last, so the lamp sits over the rim and the shade ring; its state comes from the
    // button's toggle state.
    if (style == ButtonStyle::effectToggle)
        drawStatusLamp (g, button.getToggleState(), w, h);
}
} // namespace

//==============================================================================
namespace CindralLookAndFeel
{
// Written as ! (fraction > 0) so that NaN also returns 0, because every comparison with NaN is
// false. 1.0 and above return 255 without rounding.
juce::uint8 alphaFromFraction (float fraction) noexcept
{
    if (! (fraction > 0.0f))
        return 0;

    if (fraction >= 1.0f)
        return 255;

    // Rounds to nearest with ties to even in the default floating-point mode.
    return static_cast<juce::uint8> (std::nearbyint (255.0f * fraction));
}

// For example, a "secondary-action" 30 wide gets 16 and one 80 wide gets 13. The preset captions
// get 11.5 at any width.
float getButtonFontHeight (const juce::String& componentId, int width)
{
    // The preset bar's captions share the header with the larger actions and
    // take a smaller size to fit between the title and RESET.
    if (componentId == "preset-action" || componentId == "preset-name")
        return 11.5f;
    return width < 37 ? 16.0f : 13.0f;
}

// Tabs keep 6 on each side. For other buttons, an effect toggle 100 wide gets an inset of 18, so x
// 18 and width 64, and then loses 18 on the right for its lamp, leaving 46. All widths are clamped
// so that tiny buttons give an empty area.
juce::Rectangle<int> getButtonTextArea (const juce::String& componentId, int width, int height)
{
    if (getButtonStyle (componentId) == ButtonStyle::tab)
        return { 6, 0, std::max (width - 12, 0), height };

    // The preset name needs most of its narrow field for the text.
    const auto inset = width < 61 || componentId == "preset-name" ? 4 : 18;
    juce::Rectangle<int> area (inset, 0, std::max (width - 2 * inset, 0), std::max (height, 0));

    if (getButtonStyle (componentId) == ButtonStyle::effectToggle)
        area.removeFromRight (std::min (area.getWidth(), 18));

    return area;
}
} // namespace CindralLookAndFeel

//==============================================================================
void CindralButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                     bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Subtracting 1.6 leaves a 0.8 margin on both sides of a body drawn from 0.8; the clamp keeps
    // tiny buttons from going negative.
    const auto w = std::max (static_cast<float> (button.getWidth()) - 1.6f, 0.0f);
    const auto h = std::max (static_cast<float> (button.getHeight()) - 1.6f, 0.0f);

    // The shadow sits 2 below the body (y 2.8 against 0.8) and is drawn first, so only its bottom
    // strip shows beneath the body.
    g.setColour (Palette::Buttons::shadow);
    g.fillRoundedRectangle ({ 0.8f, 2.8f, w, h }, 9.0f);

    const auto style = getButtonStyle (button.getComponentID());

    if (style == ButtonStyle::tab)
        drawTabBackground (g, button, w, h, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    else
        drawActionOrPlainBackground (g, button, style, w, h, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

// The pressed flag is ignored, so pressing shows only in the background.
void CindralButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                               bool shouldDrawButtonAsHighlighted, bool)
{
    const auto style = getButtonStyle (button.getComponentID());
    const auto width = button.getWidth();
    const auto area = CindralLookAndFeel::getButtonTextArea (button.getComponentID(), width, button.getHeight());

    if (style == ButtonStyle::tab)
    {
        const auto on = button.getToggleState();
        // Tabs use fixed sizes, a little larger when selected, and do not call
        // getButtonFontHeight.
        g.setFont (juce::Font (on ? 12.4f : 11.8f));
        g.setColour (on ? Palette::Buttons::tabTextOn : (shouldDrawButtonAsHighlighted ? Palette::Buttons::tabTextHighlighted : Palette::Buttons::tabText));
    }
    else
    {
        g.setFont (juce::Font (CindralLookAndFeel::getButtonFontHeight (button.getComponentID(), width)));

        if (style == ButtonStyle::panicAction)
            g.setColour (shouldDrawButtonAsHighlighted ? Palette::Buttons::panicTextHighlighted : Palette::Buttons::panicText);
        else if (style == ButtonStyle::secondaryAction)
            g.setColour (shouldDrawButtonAsHighlighted ? Palette::Buttons::secondaryTextHighlighted : Palette::Buttons::secondaryText);
        else
            g.setColour (shouldDrawButtonAsHighlighted ? Palette::Buttons::plainTextHighlighted : Palette::Buttons::plainText);
    }

    // One line, centred in the style's text area; the framework squeezes or shortens a caption
    // that is too wide.
    g.drawFittedText (button.getButtonText(), area, juce::Justification::centred, 1);
}

//==============================================================================
void CindralComboLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    // A vertical gradient from top to bottom with a middle stop at 0.45, framed by a 1-pixel rim
    // drawn inside the bounds.
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();

    juce::ColourGradient gradient (Palette::Menu::top, 0.0f, 0.0f,
                                   Palette::Menu::bottom, 0.0f, static_cast<float> (height), false);
    gradient.addColour (0.45, Palette::Menu::middle);
    g.setGradientFill (gradient);
    g.fillRect (bounds);

    g.setColour (Palette::Menu::rim);
    g.drawRect (bounds, 1.0f);
}

// Separator, tick, sub-menu, shortcut and icon are ignored; only the text and the highlight are
// drawn.
void CindralComboLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                 bool, bool isActive, bool isHighlighted, bool, bool,
                                                 const juce::String& text, const juce::String&,
                                                 const juce::Drawable*, const juce::Colour* textColour)
{
    const auto x = area.getX();
    const auto y = area.getY();
    const auto width = area.getWidth();
    const auto height = area.getHeight();

    if (isHighlighted)
    {
        // The highlight is inset 4 at the sides and 1 at top and bottom, clamped so that a tiny
        // item gets an empty rectangle.
        const auto r = juce::Rectangle<int> (x + 4, y + 1, std::max (width - 8, 0), std::max (height - 2, 0)).toFloat();
        auto gradient = diagonalGradient (r, Palette::Menu::highlightTop, Palette::Menu::highlightBottom);
        gradient.addColour (0.45, Palette::Menu::highlightMiddle);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (r, 7.0f);
    }

    // A colour from the caller takes precedence over the palette's text colour. The state then
    // sets its alpha or brightness.
    auto colour = textColour != nullptr ? *textColour : Palette::Menu::text;

    // A disabled entry stays dim even under the mouse.
    if (! isActive)
        colour = colour.withAlpha (static_cast<juce::uint8> (0x59));
    else if (isHighlighted)
        colour = colour.brighter (0.18f);
    else
        colour = colour.withAlpha (static_cast<juce::uint8> (0xd1));

    g.setColour (colour);
    g.setFont (getPopupMenuFont());
    // The text is inset 12 on each side and kept to one line.
    g.drawFittedText (text, { x + 12, y, std::max (width - 24, 0), std::max (height, 0) },
                      juce::Justification::centredLeft, 1);
}

// The framework also uses this font when it measures menu items, so their size matches the text
// drawn above.
juce::Font CindralComboLookAndFeel::getPopupMenuFont()
{
    return juce::Font (13.0f);
}
