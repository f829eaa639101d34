/*
 * Builds the CORE page from five titled panels and a table of control rows. The panels are painted
 * as the page's static layer, and the page's ControlSet creates each control and ties it to its
 * parameter. When the page is shown, it takes in the shared engine group, laid out for CORE, and
 * places the shared pattern view in the live output panel. On every editor tick, it enables the
 * gate threshold knob only for two gate modes.
 */
#include "editor/pages/CorePage.h"

#include "parameters/ParameterAccess.h"
#include "core/PluginProcessor.h"
#include "appearance/Palette.h"
#include "editor/pages/SharedViews.h"

namespace
{
using namespace ControlRows;
using P = ParameterIndex;

// Areas are x, y, width, height in content coordinates. The top and bottom rows both end at x 1148
// (534 + 614 and 596 + 552), so the page edges line up.
std::vector<PagePanel> corePanels()
{
    return {
        { "ENGINE", { 32, 112, 220, 282 }, Palette::CorePage::engine },
        { "TIMING / TRAVERSAL", { 268, 112, 250, 282 }, Palette::CorePage::timing },
        { "LIVE MATHEMATICAL OUTPUT", { 534, 112, 614, 282 }, Palette::CorePage::liveOutput },
        { "PITCH MAPPING", { 32, 410, 548, 294 }, Palette::CorePage::pitchMapping },
        { "GATE / VELOCITY MAPPING", { 596, 410, 552, 294 }, Palette::CorePage::gateVelocityMapping },
    };
}
} // namespace

CorePage::CorePage (QuillmereAudioProcessor& p) : EditorPage (p, corePanels())
{
    // Each caption sits 16 px high and its selector starts 2 px below it (452 + 16 = 468, selector
    // at 470). The knobs of a panel share one row at y 548.
    const ControlRow rows[] = {
        // Beside the engine group's rate, traversal and steps; the scope
        // page's narrower timing column has no room for them.
        knob ("SWING", Palette::CorePage::swing, P::swing, { 396, 222, 106, 118 }),
        toggle ("HOST GRID", P::hostGrid, { 286, 350, 214, 29 }),
        caption ("SCALE", { 54, 452, 160, 16 }, P::scale),
        choice (P::scale, { 54, 470, 160, 32 }),
        caption ("VALUE WRAP", { 226, 452, 160, 16 }, P::wrapMode),
        capitalChoice (P::wrapMode, { 226, 470, 160, 32 }),
        caption ("PITCH SOURCE", { 398, 452, 160, 16 }, P::pitchMode),
        capitalChoice (P::pitchMode, { 398, 470, 160, 32 }),
        knob ("RANGE", Palette::CorePage::range, P::mathRange, { 78, 548, 112, 120 }),
        knob ("OFFSET", Palette::CorePage::offset, P::valueOffset, { 250, 548, 112, 120 }),
        knob ("CURVE", Palette::CorePage::curve, P::valueCurve, { 422, 548, 112, 120 }),
        caption ("GATE SOURCE", { 620, 452, 240, 16 }, P::gateMode),
        capitalChoice (P::gateMode, { 620, 470, 240, 32 }),
        caption ("VELOCITY SOURCE", { 884, 452, 240, 16 }, P::velocityMode),
        capitalChoice (P::velocityMode, { 884, 470, 240, 32 }),
        knob ("THRESHOLD", Palette::CorePage::threshold, P::gateThreshold, { 622, 548, 112, 120 }),
        knob ("GATE LENGTH", Palette::CorePage::gateLength, P::gate, { 812, 548, 112, 120 }),
        knob ("VELOCITY DEPTH", Palette::CorePage::velocityDepth, P::velocityDepth, { 1002, 548, 112, 120 }),
    };
    controls.add (rows);
}

// Runs each time the page comes up, because another page may hold these views.
void CorePage::adoptSharedViews (SharedViews& shared)
{
    // Adding the shared component here takes it away from whichever page held it before.
    addAndMakeVisible (shared.engine);
    // The group gets the whole page because its controls carry absolute page coordinates.
    // layOutFor must follow, since OSCILLOSCOPE moves them.
    shared.engine.setBounds (getLocalBounds());
    shared.engine.layOutFor (EngineGroup::Layout::core);

    addAndMakeVisible (shared.pattern);
    // Inset 14 px into the live output panel: 534 + 14 = 548 on the left, and 548 + 586 = 1134,
    // which is 14 short of 1148 on the right.
    shared.pattern.setBounds (548, 128, 586, 252);
}

bool CorePage::refreshFromProcessor (bool)
{
    // Only the threshold and magnitude gates have a threshold to set.
    const int gateMode = readParameterValue<P::gateMode> (processor.getValueTreeState());
    // Set on every tick, shown or not, so the knob's state is right when the page comes up. Any
    // other gate mode greys it out.
    controls.setEnabled (P::gateThreshold, gateMode == 2 || gateMode == 7);
    // Enablement changes repaint the controls themselves, so the page never reports a repaint of
    // its own.
    return false;
}
