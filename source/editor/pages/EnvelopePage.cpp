/*
 * Builds the ENV page: two panels, the editable envelope display inside the amplitude panel, and
 * eight knobs. Four amplitude knobs sit to the right of the display, and the four filter knobs
 * spread across the lower panel.
 */
#include "editor/pages/EnvelopePage.h"

#include "core/PluginProcessor.h"
#include "appearance/Palette.h"

namespace
{
std::vector<PagePanel> envelopePanels()
{
    return {
        { "AMPLITUDE ENVELOPE", { 32, 112, 1116, 310 }, Palette::EnvelopePage::amplitude },
        { "FILTER ENVELOPE", { 32, 438, 1116, 266 }, Palette::EnvelopePage::filterEnvelope },
    };
}
} // namespace

EnvelopePage::EnvelopePage (QuillmereAudioProcessor& p) : EditorPage (p, envelopePanels()), envelope (p)
{
    using namespace ControlRows;
    using P = ParameterIndex;
    namespace Accent = Palette::EnvelopePage;

    // Placed 22 px in from the amplitude panel's left edge and 30 px below its top, leaving room
    // for the title.
    envelope.setBounds (54, 142, 610, 254);
    addAndMakeVisible (envelope);

    const ControlRow rows[] = {
        knob ("ATTACK", Accent::attack, P::attack, { 682, 190, 96, 118 }),
        knob ("DECAY", Accent::decay, P::decay, { 794, 190, 96, 118 }),
        knob ("SUSTAIN", Accent::sustain, P::sustain, { 906, 190, 96, 118 }),
        knob ("RELEASE", Accent::release, P::release, { 1018, 190, 96, 118 }),
        knob ("ATTACK", Accent::filterAttack, P::filterAttack, { 190, 518, 100, 124 }),
        knob ("DECAY", Accent::filterDecay, P::filterDecay, { 420, 518, 100, 124 }),
        knob ("SUSTAIN", Accent::filterSustain, P::filterSustain, { 650, 518, 100, 124 }),
        knob ("RELEASE", Accent::filterRelease, P::filterRelease, { 880, 518, 100, 124 }),
    };
    controls.add (rows);
}

bool EnvelopePage::refreshFromProcessor (bool shown)
{
    // Because of short-circuiting, a hidden page never polls the display, so it costs nothing and
    // never reports a repaint.
    return shown && envelope.followProcessor();
}
