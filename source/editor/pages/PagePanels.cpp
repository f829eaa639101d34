/*
 * Paints the panels that make up the pages' static layers. draw layers a shadow shifted 3 px down,
 * a diagonal gradient body, a rim inset half a pixel, and the title, all with 18 px corners. The
 * PagePanel overload simply forwards to it. drawFamilyPage draws the fixed four-panel layout of a
 * family page, with a rule and a caption for the control guide.
 */
#include "editor/pages/PagePanels.h"

#include "appearance/Palette.h"

namespace PagePanels
{
void draw (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title, juce::Colour accent)
{
    g.setColour (Palette::Panel::shadow);
    g.fillRoundedRectangle (area.translated (0.0f, 3.0f), 18.0f);

    // Runs from sheen at the top-left corner to shade at the bottom-right, with the body colour 40
    // % of the way along.
    juce::ColourGradient body (Palette::Panel::sheen, area.getX(), area.getY(),
                               Palette::Panel::shade, area.getRight(), area.getBottom(), false);
    body.addColour (0.4, Palette::Panel::body);
    g.setGradientFill (body);
    g.fillRoundedRectangle (area, 18.0f);

    // The half-pixel inset puts the stroke on pixel centres. std::max keeps width and height from
    // going negative for areas under 1 px.
    const auto border = juce::Rectangle<float> (area.getX() + 0.5f, area.getY() + 0.5f,
                                                std::max (area.getWidth() - 1.0f, 0.0f), std::max (area.getHeight() - 1.0f, 0.0f));
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x29)));
    g.drawRoundedRectangle (border, 18.0f, 1.3f);

    g.setFont (juce::Font (12.0f));
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xdb)));
    // The title box is inset 18 px on each side and 10 px from the top, and is at most 20 px high.
    // A 282 px panel gets 20, while a 25 px panel gets 5.
    g.drawText (title,
                juce::Rectangle<float> (area.getX() + 18.0f, area.getY() + 10.0f, std::max (area.getWidth() - 36.0f, 0.0f),
                                        std::min (std::max (area.getHeight() - 20.0f, 0.0f), 20.0f)),
                juce::Justification::centredLeft, true);
}

void draw (juce::Graphics& g, const PagePanel& panel)
{
    draw (g, panel.area, panel.title, panel.accent);
}

void drawFamilyPage (juce::Graphics& g, const juce::String& familyWord, juce::Colour accent)
{
    draw (g, { 32, 112, 260, 592 }, familyWord + " FORMULAS", accent);
    // Each family page panel takes a shade of the same accent, so the four read as one family.
    draw (g, { 308, 112, 840, 242 }, "EQUATION VIEW", accent.brighter (0.2f));
    draw (g, { 308, 370, 840, 100 }, "EQUATION", accent.interpolatedWith (Palette::FamilyPages::equationBlend, 0.28f));
    draw (g, { 308, 486, 840, 218 }, "VARIABLES", accent.interpolatedWith (Palette::FamilyPages::variablesBlend, 0.32f));

    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x24)));
    // A vertical rule at x 774 divides the variable knobs from the control guide text, which
    // starts at x 790.
    g.fillRect (774.0f, 514.0f, 1.0f, 180.0f);

    g.setFont (juce::Font (11.0f));
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xa8)));
    g.drawText ("CONTROL GUIDE", 790, 500, 328, 16, juce::Justification::centredLeft, true);
}
} // namespace PagePanels
