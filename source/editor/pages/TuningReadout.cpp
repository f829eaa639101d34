#include "editor/pages/TuningReadout.h"

#include "appearance/Palette.h"

#include <utility>

namespace
{
constexpr int nameRowHeight = 21;
constexpr int detailRowHeight = 18;
} // namespace

TuningReadout::TuningReadout()
{
    setInterceptsMouseClicks (false, false);
}

bool TuningReadout::show (Lines lines)
{
    if (lines == shown)
        return false;

    shown = std::move (lines);
    repaint();
    return true;
}

void TuningReadout::paint (juce::Graphics& g)
{
    struct Row
    {
        const juce::String& text;
        float fontHeight;
        juce::Colour colour;
        int height;
    };

    std::vector<Row> rows { { shown.name, nameFontHeight, Palette::SynthFxPage::tuningName, nameRowHeight } };
    if (shown.details.isNotEmpty())
        rows.push_back ({ shown.details, detailFontHeight, Palette::SynthFxPage::tuningDetails, detailRowHeight });
    if (shown.warning.isNotEmpty())
        rows.push_back ({ shown.warning, detailFontHeight, Palette::SynthFxPage::tuningWarning, detailRowHeight });

    int blockHeight = 0;
    for (const auto& row : rows)
        blockHeight += row.height;

    // A file name or a refusal can be longer than the line: squeezed a little,
    // then cut with an ellipsis rather than wrapped over the next line.
    int y = (getHeight() - blockHeight) / 2;
    for (const auto& row : rows)
    {
        g.setFont (juce::Font (row.fontHeight));
        g.setColour (row.colour);
        g.drawFittedText (row.text, 0, y, getWidth(), row.height, juce::Justification::centredLeft, 1, 0.9f);
        y += row.height;
    }
}
