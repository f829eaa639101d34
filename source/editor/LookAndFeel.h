#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's text buttons. A button picks its look by component ID:
// "tab-button" for the page tabs, "secondary-action" and "panic-action" for the
// header actions ("preset-action" for the preset bar's, in a smaller size),
// "effect-toggle" for the parameter toggles (body plus a status lamp); any
// other ID gets the plain body. Holds no state, so one instance is
// shared by every open editor.
class CindralButtonLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};

// The pop-up menus of the editor's combo boxes. The boxes themselves keep the
// framework's drawing with the colours the editor gives them.
class CindralComboLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    juce::Font getPopupMenuFont() override;
};

namespace CindralLookAndFeel
{
// Where a button's text goes, in the button's own coordinates. Narrow buttons
// get a small inset so that short captions still fit; a toggle also leaves room
// on the right for its lamp. Never negative in size.
juce::Rectangle<int> getButtonTextArea (const juce::String& componentId, int width, int height);

// The height of a text button's caption, by the button's ID and width.
float getButtonFontHeight (const juce::String& componentId, int width);

// A fraction as an alpha byte: 0 at or below 0, 255 at or above 1, otherwise
// 255 · fraction rounded to nearest with ties to even, in single precision.
juce::uint8 alphaFromFraction (float fraction) noexcept;
} // namespace CindralLookAndFeel
