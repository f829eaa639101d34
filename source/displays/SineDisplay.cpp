/*
 * Draws two sine traces and their readout over a static panel with a grid and scale. Each editor
 * tick, followProcessor advances the phase by an amount that grows with the engine's output peak
 * and reads the oscillator parameters into an Inputs value. It then compares that value with the
 * one the last paint recorded in painted, and repaints either nothing, the plot alone or the whole
 * component. paint records painted and draws the traces. paintStaticLayer draws the panel, grid,
 * scale labels, caption and rim.
 */
#include "displays/SineDisplay.h"

#include "core/PluginProcessor.h"
#include "displays/DisplayParameters.h"
#include "appearance/Palette.h"
#include "sound/OscillatorIntervals.h"

#include <array>
#include <cmath>

// The two oscillators as traces over two cycles of oscillator 1. Nothing here
// listens to the audio: the picture follows the oscillator parameters, and the
// editor's timer turns the phase faster the louder the output is.

namespace
{
// The plot's fixed top-left corner; geometryOf takes 108 from the width and 132 from the height,
// leaving a 54-pixel right margin.
constexpr float plotLeft = 54.0f;
constexpr float plotTop = 66.0f;
constexpr int tracePoints = 320;

// Below this output peak (-80 dB) the instrument counts as silent and the
// traces stop turning, so that an idle editor has nothing to repaint.
constexpr float silentPeak = 1.0e-4f;

struct Geometry
{
    juce::Rectangle<float> panel;
    float pw, ph;
};

// Example: a 400 x 300 component gives a panel of 12, 12, 376, 276 and a plot of 292 x 168. Every
// size is clamped at zero, so tiny components paint empty shapes rather than negative ones.
Geometry geometryOf (const juce::Component& c)
{
    const auto width = static_cast<float> (c.getWidth());
    const auto height = static_cast<float> (c.getHeight());
    return { { 12.0f, 12.0f, std::max (width - 24.0f, 0.0f), std::max (height - 24.0f, 0.0f) },
             std::max (width - 108.0f, 0.0f), std::max (height - 132.0f, 0.0f) };
}

// withAlpha asserts on alphas outside 0..1; its own clamping is the wanted
// behaviour, so the value is clamped before it gets there.
juce::Colour withClampedAlpha (juce::Colour colour, float alpha)
{
    return colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}
} // namespace

SineDisplay::SineDisplay (QuillmereAudioProcessor& p) : processor (p) {}

SineDisplay::Inputs SineDisplay::readInputs() const
{
    using P = ParameterIndex;
    const auto& state = processor.getValueTreeState();
    // The phase is carried in the result, so an equality test against painted also notices a turn
    // of the traces.
    return { readParameterValue<P::osc2Enabled> (state), readParameterWithinRange<P::oscBalance> (state),
             readParameterValue<P::osc2Detune> (state), readParameterValue<P::osc2Interval> (state), phase };
}

bool SineDisplay::followProcessor()
{
    // Each tick adds 0.018 plus 0.028 times the peak; a peak of 0.5 adds 0.032 radians. The result
    // wraps at 2 pi.
    if (const float peak = processor.getEngine().getOutputPeak(); peak > silentPeak)
        phase = std::fmod ((phase + 0.018f) + 0.028f * peak, 6.2831855f);

    auto next = readInputs();
    if (next == painted)
        return false;

    // A turn alone moves only the traces, which keep to the plot and their
    // glow's reach beyond it.
    next.phase = painted.phase;
    // Only phase differed, because the other fields already matched after the phase was copied.
    // painted itself changes only in paint.
    if (next == painted)
    {
        const auto [panel, pw, ph] = geometryOf (*this);
        // The 6-pixel margin covers half the width of the 7-pixel glow stroke drawn beyond the
        // plot's edges.
        repaint (juce::Rectangle<float> (plotLeft, plotTop, pw, ph).expanded (6.0f).getSmallestIntegerContainer());
    }
    else
    {
        repaint();
    }

    return true;
}

void SineDisplay::paintStaticLayer (juce::Graphics& g) const
{
    const auto [panel, pw, ph] = geometryOf (*this);
    const auto height = static_cast<float> (getHeight());
    const auto width = static_cast<float> (getWidth());

    {
        juce::ColourGradient gradient (Palette::Sine::panelTopLeft, panel.getX(), panel.getY(),
                                       Palette::Sine::panelBottomRight, panel.getRight(), panel.getBottom(), false);
        gradient.addColour (0.5, Palette::Sine::panelMiddle);
        g.setGradientFill (gradient);
        g.fillRoundedRectangle (panel, 18.0f);
    }

    if (ph > 0.0f)
    {
        // Nine vertical lines at eighths of the plot. The major ones at 0, 4 and 8 mark the start,
        // the end of oscillator 1's first cycle and the end of its second.
        for (int k = 0; k <= 8; ++k)
        {
            const bool major = k == 0 || k == 4 || k == 8;
            g.setColour (major ? Palette::Sine::gridMajor : Palette::Sine::gridMinor);
            // Rounding keeps each one-pixel line on a whole pixel column.
            const auto x = static_cast<float> (juce::roundToInt (plotLeft + static_cast<float> (k) * pw / 8.0f));
            g.fillRect (juce::Rectangle<float> (x, plotTop, 1.0f, ph));
        }
    }

    if (pw > 0.0f)
    {
        for (int k = 0; k <= 4; ++k)
        {
            // Five level lines at quarters. The middle one is the zero line the traces centre on.
            g.setColour (k == 2 ? Palette::Sine::zeroLine : Palette::Sine::levelLine);
            const auto y = static_cast<float> (juce::roundToInt (plotTop + static_cast<float> (k) * ph / 4.0f));
            g.fillRect (juce::Rectangle<float> (plotLeft, y, pw, 1.0f));
        }
    }

    g.setFont (juce::Font (9.5f));
    g.setColour (Palette::Sine::scaleText);
    // Each 14-pixel label box starts 7 pixels above its level line, so the label centres on that
    // line.
    g.drawText ("+1", juce::Rectangle<float> (22.0f, 59.0f, 28.0f, 14.0f), juce::Justification::centredRight, true);
    g.drawText ("0", juce::Rectangle<float> (22.0f, 59.0f + ph / 2.0f, 28.0f, 14.0f), juce::Justification::centredRight, true);
    g.drawText ("-1", juce::Rectangle<float> (22.0f, 59.0f + ph, 28.0f, 14.0f), juce::Justification::centredRight, true);
    g.drawText ("0", juce::Rectangle<float> (44.0f, 71.0f + ph, 20.0f, 14.0f), juce::Justification::centred, true);
    g.drawText (juce::CharPointer_UTF8 ("2\xcf\x80"), juce::Rectangle<float> (40.0f + pw / 2.0f, 71.0f + ph, 28.0f, 14.0f), juce::Justification::centred, true);
    g.drawText (juce::CharPointer_UTF8 ("4\xcf\x80"), juce::Rectangle<float> (36.0f + pw, 71.0f + ph, 36.0f, 14.0f), juce::Justification::centred, true);

    // The caption and the rim lie clear of the traces, so they belong here
    // although they used to be painted after them.
    const float captionSpace = std::max (height - 48.0f, 0.0f);
    // The caption takes up to 19 pixels of height and shrinks with short components.
    const float captionHeight = std::min (captionSpace, 19.0f);
    g.setFont (juce::Font (10.5f));
    g.setColour (Palette::Sine::caption);
    g.drawText ("AMPLITUDE / PHASE COORDINATE VIEW",
                juce::Rectangle<float> (36.0f, captionSpace + 24.0f - captionHeight, std::max (width - 72.0f, 0.0f), captionHeight),
                juce::Justification::centred, true);

    g.setColour (Palette::Sine::panelRim);
    g.drawRoundedRectangle (panel, 18.0f, 1.2f);
}

void SineDisplay::paint (juce::Graphics& g)
{
    paintStaticLayerUnlessBehind (g);

    // The picture's inputs are recorded at paint time, so the next tick compares against what was
    // actually drawn.
    painted = readInputs();
    const bool osc2On = painted.osc2On;
    const float balance = painted.balance;
    const float shownPhase = painted.phase;
    // The interval indexes oscillator2SemitoneOffsets. The ratio is 2^(detune/1200 +
    // semitones/12): 12 semitones with no detune gives 2.0, which shows four cycles across the
    // plot.
    const auto semitones = static_cast<float> (oscillator2SemitoneOffsets[static_cast<size_t> (painted.interval)]);
    const float ratio = std::exp2 (painted.detune / 1200.0f + semitones / 12.0f);
    // Oscillator 1 takes the share of the mix not given to oscillator 2, or all of it when
    // oscillator 2 is off.
    const float mix1 = osc2On ? 1.0f - balance : 1.0f;

    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const auto geometry = geometryOf (*this);
    const float pw = geometry.pw;
    const float ph = geometry.ph;

    // Two cycles of oscillator 1 span the plot, so a trace at frequency f
    // shows 2f cycles; its phase turns r times as fast as oscillator 1's.
    const auto drawTrace = [&] (float frequency, juce::Colour colour, float strength, float phaseRate)
    {
        juce::Path path;
        for (int i = 0; i < tracePoints; ++i)
        {
            const float t = static_cast<float> (i) / static_cast<float> (tracePoints - 1);
            const float x = plotLeft + t * pw;
            // An amplitude of 0.42 of the plot height keeps the peaks inside the plus and minus 1
            // lines, which lie half the height from the centre.
            const float y = plotTop + ph / 2.0f
                            - 0.42f * ph * std::sin (2.0f * juce::MathConstants<float>::twoPi * t * frequency + shownPhase * phaseRate);

            if (i == 0)
                path.startNewSubPath (x, y);
            else
                path.lineTo (x, y);
        }

        // A faint stroke at 17% of the strength forms the wide glow; the sharp 2.1-pixel line then
        // goes over it.
        g.setColour (withClampedAlpha (colour, 0.17f * strength));
        g.strokePath (path, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (withClampedAlpha (colour, strength));
        g.strokePath (path, juce::PathStrokeType (2.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };

    // The strength runs from 0.58 to 0.96 with mix1. Oscillator 2's strength runs from 0.48 to
    // 0.96 with the balance.
    drawTrace (1.0f, Palette::Sine::oscillator1, 0.38f * mix1 + 0.58f, 1.0f);

    if (osc2On)
        drawTrace (ratio, Palette::Sine::oscillator2, 0.48f * balance + 0.48f, ratio);

    const juce::Rectangle<float> readoutBox (36.0f, 25.0f, std::max (width - 72.0f, 0.0f),
                                             std::min (std::max (height - 50.0f, 0.0f), 19.0f));
    // The readout box ends above the plot's repaint area. A repaint for a phase change alone
    // therefore skips the text.
    if (! g.clipRegionIntersects (readoutBox.getSmallestIntegerContainer()))
        return;

    g.setFont (juce::Font (11.0f));
    g.setColour (Palette::Sine::oscillator1Readout);
    g.drawText ("OSC 1   1.000x   MIX " + juce::String (juce::roundToInt (mix1 * 100.0f)) + "%",
                readoutBox, juce::Justification::centredLeft, true);

    if (osc2On)
    {
        g.setColour (Palette::Sine::oscillator2Readout);
        // The ratio is shown to three decimals, matching oscillator 1's fixed 1.000x.
        g.drawText ("OSC 2   " + juce::String (ratio, 3) + "x   MIX " + juce::String (juce::roundToInt (balance * 100.0f)) + "%",
                    readoutBox, juce::Justification::centredRight, true);
    }
    else
    {
        g.setColour (Palette::Sine::oscillator2Off);
        g.drawText ("OSC 2   OFF", readoutBox, juce::Justification::centredRight, true);
    }
}
