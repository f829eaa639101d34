/*
 * Builds the FILTER page from three panels, the response display in the interactive response
 * panel, and a column of filter switch, mode and slope above a row of five knobs. The mode and
 * slope selectors have no caption rows. Their captions are painted into the static layer instead,
 * just above each selector.
 */
#include "editor/pages/FilterPage.h"

#include "core/PluginProcessor.h"
#include "appearance/Palette.h"

namespace
{
std::vector<PagePanel> filterPanels()
{
    return {
        { "FILTER TYPE", { 32, 112, 220, 380 }, Palette::FilterPage::filterType },
        { "INTERACTIVE RESPONSE", { 268, 112, 880, 380 }, Palette::FilterPage::response },
        { "FILTER CONTROLS", { 32, 508, 1116, 196 }, Palette::FilterPage::filterControls },
    };
}
} // namespace

FilterPage::FilterPage (QuillmereAudioProcessor& p) : EditorPage (p, filterPanels()), response (p)
{
    using namespace ControlRows;
    using P = ParameterIndex;
    namespace Accent = Palette::FilterPage;

    // Placed 12 px inside the response panel on the left, right and bottom, and 24 px below its
    // top for the title.
    response.setBounds (280, 136, 856, 332);
    addAndMakeVisible (response);

    const ControlRow rows[] = {
        toggle ("FILTER", P::filterEnabled, { 58, 166, 168, 29 }),
        capitalChoice (P::filterMode, { 58, 224, 168, 34 }),
        choice (P::filterSlope, { 58, 288, 168, 34 }),
        knob ("CUTOFF", Accent::cutoff, P::filterCutoff, { 160, 552, 100, 132 }),
        knob ("RESONANCE", Accent::resonance, P::filterResonance, { 350, 552, 100, 132 }),
        knob ("ENV AMOUNT", Accent::envelopeAmount, P::filterEnvAmount, { 540, 552, 100, 132 }),
        knob ("KEY TRACK", Accent::keyTrack, P::filterKeyTrack, { 730, 552, 100, 132 }),
        knob ("DRIVE", Accent::drive, P::filterDrive, { 920, 552, 100, 132 }),
    };
    controls.add (rows);
}

bool FilterPage::refreshFromProcessor (bool shown)
{
    // Only the page on show follows the parameters. Hidden ticks skip the display and report no
    // repaint.
    return shown && response.followParameters();  // automation moves the curve
}

void FilterPage::paintStaticLayer (juce::Graphics& g) const
{
    // Panels first, so the captions land on top of them.
    EditorPage::paintStaticLayer (g);

    g.setFont (juce::Font (10.0f));
    g.setColour (Palette::FilterPage::selectorCaption);
    // Each caption ends 2 px above its selector: 206 + 16 = 222 for mode (selector at 224), and
    // 270 + 16 = 286 for slope (selector at 288).
    g.drawText ("MODE", 58, 206, 168, 16, juce::Justification::centredLeft, true);
    g.drawText ("SLOPE", 58, 270, 168, 16, juce::Justification::centredLeft, true);
}
