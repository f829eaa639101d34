/*
 * Builds the OSCILLOSCOPE page from five panels, the scope display, and the trace settings
 * controls. When shown, the page takes in the shared engine group in its one-column layout, which
 * fills the ENGINE and TIMING panels. Every tick, shown or not, it enables the six trace settings
 * only while the scope is on. Only when shown, it repaints the family note if the active family
 * has changed and polls the scope. The static layer's key is the active family index, and
 * paintStaticLayer writes that family's name under the engine controls.
 */
#include "editor/pages/OscilloscopePage.h"

#include "parameters/ParameterAccess.h"
#include "core/PluginProcessor.h"
#include "appearance/Palette.h"
#include "editor/pages/SharedViews.h"

namespace
{
using namespace ControlRows;
using P = ParameterIndex;

// The engine and timing panels stack in one 230 px column: 112 to 400, then 416 to 704.
std::vector<PagePanel> oscilloscopePanels()
{
    return {
        { "ENGINE", { 32, 112, 230, 288 }, Palette::OscilloscopePage::engine },
        { "TIMING / TRAVERSAL", { 32, 416, 230, 288 }, Palette::OscilloscopePage::timing },
        { "MATHEMATICAL FUNCTION SCOPE", { 278, 112, 500, 592 }, Palette::OscilloscopePage::functionScope },
        { "TRACE DISPLAY", { 794, 112, 354, 274 }, Palette::OscilloscopePage::traceDisplay },
        { "WINDOW / TRACE", { 794, 402, 354, 302 }, Palette::OscilloscopePage::windowTrace },
    };
}

// Where the page names the family whose settings the engine's knobs are.
const juce::Rectangle<int> settingsNoteArea { 54, 363, 186, 18 };

// The settings that only mean something while the scope is on.
constexpr P traceSettings[] = { P::scopeChannel, P::scopeTimebase, P::scopeTriggerMode,
                                P::scopeGain, P::scopePersistence, P::scopeTriggerLevel };
} // namespace

OscilloscopePage::OscilloscopePage (QuillmereAudioProcessor& p) : EditorPage (p, oscilloscopePanels()), scope (p)
{
    // Placed 14 px inside the function scope panel (278 + 14 = 292).
    scope.setBounds (292, 136, 472, 554);
    addAndMakeVisible (scope);

    const ControlRow rows[] = {
        toggle ("MATH SCOPE", P::scopeEnabled, { 818, 154, 142, 29 }),
        toggle ("FREEZE", P::scopeFreeze, { 976, 154, 142, 29 }),
        caption ("HUD NOTE FORMAT", { 818, 204, 300, 16 }, P::scopeChannel),
        capitalChoice (P::scopeChannel, { 818, 222, 300, 32 }),
        knob ("XY SCALE", Palette::OscilloscopePage::xyScale, P::scopeGain, { 842, 266, 112, 92 }),
        knob ("PHOSPHOR", Palette::OscilloscopePage::phosphor, P::scopePersistence, { 982, 266, 112, 92 }),
        caption ("TRAIL LENGTH", { 818, 438, 300, 16 }, P::scopeTimebase),
        capitalChoice (P::scopeTimebase, { 818, 456, 300, 32 }),
        caption ("TRAIL STYLE", { 818, 500, 300, 16 }, P::scopeTriggerMode),
        capitalChoice (P::scopeTriggerMode, { 818, 518, 300, 32 }),
        knob ("POINT SIZE", Palette::OscilloscopePage::pointSize, P::scopeTriggerLevel, { 914, 574, 112, 110 }),
    };
    controls.add (rows);
}

void OscilloscopePage::adoptSharedViews (SharedViews& shared)
{
    addAndMakeVisible (shared.engine);
    shared.engine.setBounds (getLocalBounds());
    shared.engine.layOutFor (EngineGroup::Layout::oscilloscope);
}

bool OscilloscopePage::refreshFromProcessor (bool shown)
{
    // Read on every tick so the settings' enablement is right before the page comes up.
    const bool scopeOn = readParameterValue<P::scopeEnabled> (processor.getValueTreeState());
    for (const auto parameter : traceSettings)
        controls.setEnabled (parameter, scopeOn);

    // The trail only collects the steps played while the scope is on show.
    if (! shown)
        return false;

    // The note under the engine names the active family; it belongs to the
    // page's static layer, which its key renders again.
    bool moved = false;
    // paintedKey starts with all bits set, so the first shown tick compares against a value no
    // paint has stored.
    if (const auto key = getStaticLayerKey(); key != paintedKey)
    {
        paintedKey = key;
        // Only the note's strip is repainted. The rule above it does not change with the family.
        repaint (settingsNoteArea);
        moved = true;
    }

    // The scope is polled first, so a change of family cannot short-circuit its update.
    return scope.followProcessor() || moved;
}

// A change in the active family means the static layer needs drawing again.
std::uint64_t OscilloscopePage::getStaticLayerKey() const
{
    // The note under the engine names the active family.
    return static_cast<std::uint64_t> (readParameterValue<P::mathFamily> (processor.getValueTreeState()));
}

void OscilloscopePage::paintStaticLayer (juce::Graphics& g) const
{
    EditorPage::paintStaticLayer (g);

    const int family = readParameterValue<P::mathFamily> (processor.getValueTreeState());
    g.setColour (Palette::OscilloscopePage::settingsRule);
    // A one-pixel rule across the engine column, 5 px above the note area (358 against 363).
    g.fillRect (54.0f, 358.0f, 186.0f, 1.0f);
    g.setFont (juce::Font (10.8f));
    g.setColour (Palette::OscilloscopePage::settingsNote);
    // The family index picks its display name from the mathFamily parameter's own choice list.
    g.drawFittedText ("Settings on the " + juce::String (specOf (P::mathFamily).choices[static_cast<size_t> (family)]) + " tab",
                      settingsNoteArea, juce::Justification::centred, 1, 0.92f);
}
