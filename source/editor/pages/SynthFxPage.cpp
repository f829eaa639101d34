#include "editor/pages/SynthFxPage.h"

#include "core/PluginProcessor.h"
#include "appearance/Palette.h"


namespace
{
using namespace ControlRows;
using P = ParameterIndex;

// Three rows: the oscillators, the effects, and the tuning as a strip across
// the foot, where a setting of the whole instrument reads as one.
const juce::Rectangle<int> tuningArea { 32, 624, 1116, 80 };

std::vector<PagePanel> synthFxPanels()
{
    return {
        { "OSCILLATOR 1", { 32, 112, 190, 272 }, Palette::SynthFxPage::oscillator1 },
        { "OSCILLATOR COORDINATES", { 238, 112, 642, 272 }, Palette::SynthFxPage::coordinates },
        { "OSCILLATOR 2", { 896, 112, 252, 272 }, Palette::SynthFxPage::oscillator2 },
        { "TEMPO DELAY", { 32, 400, 548, 208 }, Palette::SynthFxPage::delay },
        { "REVERB", { 596, 400, 552, 208 }, Palette::SynthFxPage::reverb },
        { "TUNING", tuningArea.toFloat(), Palette::SynthFxPage::tuning },
    };
}

// The settings of oscillator 2, which mean something only while it is on.
constexpr P oscillator2Settings[] = { P::osc2Interval, P::osc2Detune, P::oscBalance };
} // namespace

SynthFxPage::SynthFxPage (QuillmereAudioProcessor& p) : EditorPage (p, synthFxPanels()), sine (p), tuning (p)
{
    namespace Accent = Palette::SynthFxPage;

    sine.setBounds (250, 136, 618, 224);
    addAndMakeVisible (sine);

    const ControlRow rows[] = {
        knob ("OSC BALANCE", Accent::oscillatorBalance, P::oscBalance, { 44, 246, 84, 118 }),
        knob ("VELOCITY", Accent::velocity, P::velocityResponse, { 126, 246, 84, 118 }),
        // FINE on the row of oscillator 1's knobs.
        toggle ("OSC 2", P::osc2Enabled, { 920, 152, 204, 29 }),
        caption ("MUSICAL INTERVAL", { 920, 189, 204, 16 }, P::osc2Interval),
        capitalChoice (P::osc2Interval, { 920, 206, 204, 32 }),
        knob ("FINE", Accent::fine, P::osc2Detune, { 962, 246, 120, 118 }),
        toggle ("DELAY", P::delayEnabled, { 55, 440, 110, 29 }),
        toggle ("SYNC", P::delaySync, { 175, 440, 82, 29 }),
        toggle ("PING PONG", P::delayPingPong, { 267, 440, 125, 29 }),
        choice (P::delayDivision, { 402, 440, 154, 29 }),
        knob ("TIME", Accent::delayTime, P::delayTime, { 106, 480, 100, 112 }),
        knob ("FEEDBACK", Accent::delayFeedback, P::delayFeedback, { 256, 480, 100, 112 }),
        knob ("MIX", Accent::delayMix, P::delayMix, { 406, 480, 100, 112 }),
        toggle ("REVERB", P::reverbEnabled, { 620, 440, 126, 29 }),
        knob ("SIZE", Accent::reverbSize, P::reverbSize, { 634, 480, 100, 112 }),
        knob ("DAMPING", Accent::reverbDamping, P::reverbDamping, { 759, 480, 100, 112 }),
        knob ("WIDTH", Accent::reverbWidth, P::reverbWidth, { 884, 480, 100, 112 }),
        knob ("MIX", Accent::reverbMix, P::reverbMix, { 1009, 480, 100, 112 }),
    };
    controls.add (rows);

    tuning.setBounds (tuningArea);
    addAndMakeVisible (tuning);

    controls.get<juce::TextButton> (P::osc2Enabled).onStateChange = [this]
    {
        applyOscillator2Enablement();
        sine.repaint();
    };

    applyOscillator2Enablement();
}

void SynthFxPage::applyOscillator2Enablement()
{
    // The toggle, not the raw value: its attachment hears of a change before
    // the value tree's own copy is updated.
    const bool on = controls.get<juce::TextButton> (P::osc2Enabled).getToggleState();
    for (const auto parameter : oscillator2Settings)
        controls.setEnabled (parameter, on);
}

bool SynthFxPage::refreshFromProcessor (bool shown)
{
    applyOscillator2Enablement();

    // The tuning on every tick, shown or not, so that the page is right when
    // it comes up; only a visible change counts as movement.
    const bool tuningRepainted = tuning.refreshFromProcessor();
    const bool sineMoved = shown && sine.followProcessor();
    return shown && (tuningRepainted || sineMoved);
}

void SynthFxPage::paintStaticLayer (juce::Graphics& g) const
{
    EditorPage::paintStaticLayer (g);

    g.setFont (juce::Font (19.0f));
    g.setColour (Palette::SynthFxPage::waveformName);
    g.drawText ("SINE", 54, 164, 146, 34, juce::Justification::centred, true);
    g.setFont (juce::Font (10.5f));
    g.setColour (Palette::SynthFxPage::waveformNote);
    g.drawText ("FIXED PURE WAVEFORM", 48, 198, 158, 20, juce::Justification::centred, true);
}
