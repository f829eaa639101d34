/*
 * Draws the about card centred in the overlay and places its CLOSE button on that card. Both
 * resized and paint centre a card of the shared size inside the current bounds, so the button set
 * in resized lands on the card that paint draws. Paint dims the whole component first, then fills
 * the card, draws its rim and lays out three text rows on it.
 */
#include "editor/AboutOverlay.h"

#include "appearance/Palette.h"

namespace
{
// Shared by resized and paint, so changing it moves both the card and the CLOSE button; the button
// offsets of 256 and 302 assume these two values.
constexpr int cardWidth = 620;
constexpr int cardHeight = 360;

const char* const versionString = "1.0.1";
} // namespace

AboutOverlay::AboutOverlay()
{
    // Uses the same component ID and look-and-feel class as the header's RESET and ABOUT buttons.
    closeButton.setComponentID ("secondary-action");
    closeButton.setLookAndFeel (&buttonLookAndFeel.getObject());

    // Closing only hides the card; the editor keeps the same instance for the
    // next ABOUT.
    closeButton.onClick = [this] { setVisible (false); };

    addAndMakeVisible (closeButton);
    // Keeps the overlay in front of its sibling components, so the veil covers them while it is
    // visible.
    setAlwaysOnTop (true);
}

AboutOverlay::~AboutOverlay()
{
    // The editor clears the look-and-feel of its direct children only.
    closeButton.setLookAndFeel (nullptr);
}

// The 108 px button at offset 256 is centred on the card (256 + 54 = 310, half of 620), and 302 +
// 28 leaves it 30 px above the card's bottom edge. For a 1180 by 720 window the card starts at
// (280, 180) and the button at (536, 482).
void AboutOverlay::resized()
{
    // Integer division, truncating: at odd sizes the card keeps its half
    // pixel but the button lands on a whole one.
    closeButton.setBounds ((getWidth() - cardWidth) / 2 + 256, (getHeight() - cardHeight) / 2 + 302, 108, 28);
}

void AboutOverlay::paint (juce::Graphics& g)
{
    // Float offsets keep the half pixel, so the card stays exactly centred when the spare width is
    // odd: 561 spare pixels give 280.5.
    const auto x0 = static_cast<float> (getWidth() - cardWidth) * 0.5f;
    const auto y0 = static_cast<float> (getHeight() - cardHeight) * 0.5f;
    const juce::Rectangle<float> card (x0, y0, static_cast<float> (cardWidth), static_cast<float> (cardHeight));

    g.fillAll (Palette::About::veil);

    // The gradient runs diagonally from the card's top-left to its bottom-right corner, with a
    // third colour stop 40 per cent of the way along.
    juce::ColourGradient cardFill (Palette::About::cardTopLeft, x0, y0,
                                   Palette::About::cardBottomRight, x0 + static_cast<float> (cardWidth), y0 + static_cast<float> (cardHeight), false);
    cardFill.addColour (0.4, Palette::About::cardMiddle);
    g.setGradientFill (cardFill);
    g.fillRoundedRectangle (card, 22.0f);

    g.setColour (Palette::About::cardRim);
    // Uses the same rectangle and 22 px radius as the fill, so the 1.5 px rim traces the filled
    // edge.
    g.drawRoundedRectangle (card, 22.0f, 1.5f);

    g.setColour (Palette::About::title);
    g.setFont (juce::Font (25.0f));
    // Every text row is inset 44 px on each side (44 + 532 + 44 = 620, the card width). The last
    // argument lets drawText shorten a line that does not fit with an ellipsis.
    g.drawText ("QUILLMERE", juce::Rectangle<float> (x0 + 44.0f, y0 + 38.0f, 532.0f, 38.0f), juce::Justification::centred, true);

    g.setColour (Palette::About::version);
    g.setFont (juce::Font (13.0f));
    // CharPointer_UTF8 makes juce::String read the escaped bytes as UTF-8 rather than one
    // character per byte.
    g.drawText ("VERSION " + juce::String (versionString) + juce::String (juce::CharPointer_UTF8 ("  \xe2\x80\xa2  MORVANE AUDIO")),
                juce::Rectangle<float> (x0 + 44.0f, y0 + 76.0f, 532.0f, 28.0f), juce::Justification::centred, true);

    g.setColour (Palette::About::description);
    g.setFont (juce::Font (14.0f));
    // drawFittedText takes integer bounds, so the float origin is rounded; the paragraph is
    // wrapped over at most 5 lines inside a 532 by 120 area.
    g.drawFittedText ("A deterministic mathematical instrument with 94 systems across Waves, Geometry, Sequences, Chaos and "
                      "Bitwise families. Independent pitch, gate and velocity mapping drives two pure sine oscillators "
                      "through a clean TPT filter, tempo-synchronised delay and reverb. No hidden layers and no random "
                      "preset generator.",
                      { juce::roundToInt (x0 + 44.0f), juce::roundToInt (y0 + 122.0f), 532, 120 },
                      juce::Justification::centred, 5);
}
