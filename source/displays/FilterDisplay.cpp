/*
 * Draws the filter panel with a stylised response curve, a draggable marker and a cutoff/resonance
 * read-out, and turns drags into parameter changes. paintStaticLayer draws the panel fill and the
 * grid. paint draws the rest from a fresh read of the parameters and stores that read in painted;
 * followParameters compares a new read against painted on each tick and repaints only when they
 * differ. A press begins a change gesture on both the cutoff and the resonance, each drag sets
 * both from the pointer's position, and the release ends both gestures.
 */
#include "displays/FilterDisplay.h"

#include "parameters/ParameterAccess.h"
#include "core/PluginProcessor.h"
#include "appearance/Palette.h"

#include <algorithm>
#include <cmath>

namespace
{
// The plot is inset 40 px on both sides and 54 px top and bottom; a 400 × 300 component gives a
// plot 320 wide and 192 high, spanning x 40 to 360 and y 54 to 246.
constexpr float plotLeft = 40.0f;
constexpr float plotTop = 54.0f;
// The resonance reaches 1 at this fraction of the plot height above its bottom.
constexpr float resonanceTravel = 0.76f;
// The plot's full height is a response of 1.2, so a resonant peak has room.
constexpr float responseCeiling = 1.2f;
// The curve's samples run from t = 0 to t = 1 inclusive, in steps of 1/319.
constexpr int curvePoints = 320;

// A drag moves the cutoff and the resonance together, as one gesture each.
constexpr ParameterIndex draggedParameters[] = { ParameterIndex::filterCutoff, ParameterIndex::filterResonance };

struct PlotArea
{
    float width, height;
    float right() const noexcept { return plotLeft + width; }
    float bottom() const noexcept { return plotTop + height; }
};

// Clamped at zero, so a component smaller than the margins yields an empty plot rather than a
// negative size.
PlotArea plotArea (const juce::Component& c) noexcept
{
    return { std::max (static_cast<float> (c.getWidth()) - 80.0f, 0.0f),
             std::max (static_cast<float> (c.getHeight()) - 108.0f, 0.0f) };
}
} // namespace

//==============================================================================
FilterDisplay::FilterDisplay (QuillmereAudioProcessor& p) : processor (p)
{
    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
}

// A picture of the filter's character in the normalised cutoff space, not its
// transfer function: a few smooth shapes that read well at any setting.
float FilterDisplay::responseHeight (float t, float normalisedCutoff, float resonance,
                                                                    int mode, int slope) noexcept
{
    // z is the distance from the cutoff in normalised units; a slope above zero raises the
    // steepness k from 10 to 18, which also widens bandWidth and notchWidth slightly.
    const auto z = t - normalisedCutoff;
    const auto k = slope > 0 ? 18.0f : 10.0f;
    const auto bandWidth = 5.0f + 0.2f * k;
    const auto notchWidth = 6.0f + 0.2f * k;
    const auto bump = 0.42f * resonance;

    float shape;
    switch (mode)
    {
        // Mode 0 is a logistic step that falls past the cutoff, mode 2 its mirror, mode 1 a
        // Gaussian bump, and any other mode a Gaussian dip that bottoms out at 0.15.
        case 0:  shape = 1.0f / (std::exp (k * z) + 1.0f); break;
        case 1:  shape = std::exp (-(bandWidth * z) * (bandWidth * z)); break;
        case 2:  shape = 1.0f - 1.0f / (std::exp (k * z) + 1.0f); break;
        default: shape = 1.0f - 0.85f * std::exp (-(notchWidth * z) * (notchWidth * z)); break;
    }

    // The resonance adds a narrow peak at the cutoff. At t equal to the cutoff with mode 0 and
    // resonance 1, shape is 0.5 and the peak adds 0.42, giving 0.92, which returns as 0.92 / 1.2 ≈
    // 0.77.
    const auto response = shape + bump * std::exp (-(28.0f * z) * (28.0f * z));
    // Clamped to 0 ... responseCeiling and then divided by it, so the result is always a fraction
    // from 0 to 1 of the plot height.
    return response < 0.0f ? 0.0f : std::min (response, responseCeiling) / responseCeiling;
}

// Two decimals in kHz even above 10 kHz, unlike the cutoff knob's read-out.
juce::String FilterDisplay::formatCutoff (float hertz)
{
    if (hertz < 1000.0f)
        return juce::String (juce::roundToInt (hertz)) + " Hz";

    // For example, 12500 Hz reads "12.50 kHz".
    return juce::String (static_cast<double> (hertz) / 1000.0, 2) + " kHz";
}

juce::String FilterDisplay::readoutText (float cutoffHertz, float resonance)
{
    // A resonance of 0.456 reads "46%".
    return "CUTOFF  " + formatCutoff (cutoffHertz) + "    RESONANCE  " + juce::String (juce::roundToInt (resonance * 100.0f)) + "%";
}

//==============================================================================
void FilterDisplay::mouseDown (const juce::MouseEvent& event)
{
    // Set before the first update so that its repaint already shows the larger halo.
    dragging = true;

    // Both gestures open before the first value is set, so the host can group the whole drag as
    // one edit per parameter.
    for (const auto index : draggedParameters)
        parameterObject (processor.getValueTreeState(), index).beginChangeGesture();

    updateFromMouse (event.position);
}

void FilterDisplay::mouseDrag (const juce::MouseEvent& event)
{
    updateFromMouse (event.position);
}

void FilterDisplay::mouseUp (const juce::MouseEvent&)
{
    // Each gesture opened in mouseDown is closed here; clearing dragging and repainting restores
    // the smaller halo.
    for (const auto index : draggedParameters)
        parameterObject (processor.getValueTreeState(), index).endChangeGesture();

    dragging = false;
    repaint();
}

void FilterDisplay::updateFromMouse (juce::Point<float> p)
{
    const auto plot = plotArea (*this);

    // A plot without extent maps no position to a value; the drag then
    // changes nothing.
    if (plot.width > 0.0f && plot.height > 0.0f)
    {
        // A pointer on the plot's bottom edge gives 0 and one at resonanceTravel of the height
        // above it gives 1. With a plot 192 high, 1 is reached 145.92 px up, so 73 px up gives
        // 0.5; anything higher clamps to 1.
        const auto resonance = juce::jlimit (0.0f, 1.0f, (plot.bottom() - p.y) / (resonanceTravel * plot.height));
        // Across the plot in the parameter's normalised (skewed) space, so the
        // frequency follows the cutoff control's own skew.
        const auto cutoff = juce::jlimit (0.0f, 1.0f, (p.x - plotLeft) / plot.width);

        // Both values are normalised 0 ... 1, as setValueNotifyingHost expects.
        parameterObject (processor.getValueTreeState(), ParameterIndex::filterCutoff).setValueNotifyingHost (cutoff);
        parameterObject (processor.getValueTreeState(), ParameterIndex::filterResonance).setValueNotifyingHost (resonance);
    }

    // Repaints even when the plot has no extent and nothing was set.
    repaint();
}

//==============================================================================
FilterDisplay::Inputs FilterDisplay::readInputs() const
{
    using P = ParameterIndex;
    const auto& state = processor.getValueTreeState();
    // The braced values follow the field order of Inputs: cutoff, resonance, normalised cutoff,
    // mode, slope.
    return { readParameterValue<P::filterCutoff> (state), readParameterValue<P::filterResonance> (state),
             parameterObject (state, P::filterCutoff).getValue(), readParameterValue<P::filterMode> (state),
             readParameterValue<P::filterSlope> (state) };
}

bool FilterDisplay::followParameters()
{
    // painted holds what the last paint read, so each change in the parameters triggers a single
    // repaint.
    if (readInputs() == painted)
        return false;

    repaint();
    return true;
}

void FilterDisplay::paintStaticLayer (juce::Graphics& g) const
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto plot = plotArea (*this);
    const juce::Rectangle<float> panel (12.0f, 12.0f, std::max (w - 24.0f, 0.0f), std::max (h - 24.0f, 0.0f));

    juce::ColourGradient panelFill (Palette::Filter::panelTopLeft, 12.0f, 12.0f, Palette::Filter::panelBottomRight, w - 12.0f, h - 12.0f, false);
    panelFill.addColour (0.5, Palette::Filter::panelMiddle);
    if (! panel.isEmpty())
    {
        g.setGradientFill (panelFill);
        g.fillRoundedRectangle (panel, 18.0f);
    }

    // Nine vertical lines at eighths of the width, with the outer two in the edge colour. Each x
    // is rounded to a whole pixel so the 1 px lines stay sharp.
    if (plot.height > 0.0f)
        for (int k = 0; k <= 8; ++k)
        {
            g.setColour (k == 0 || k == 8 ? Palette::Filter::gridEdge : Palette::Filter::gridLine);
            g.fillRect (juce::Rectangle<float> (static_cast<float> (juce::roundToInt (plotLeft + static_cast<float> (k) * plot.width / 8.0f)),
                                                plotTop, 1.0f, plot.height));
        }

    // Five horizontal lines at quarters of the height, the lowest in the floor colour.
    if (plot.width > 0.0f)
        for (int k = 0; k <= 4; ++k)
        {
            g.setColour (k == 4 ? Palette::Filter::levelFloor : Palette::Filter::levelLine);
            g.fillRect (juce::Rectangle<float> (plotLeft, static_cast<float> (juce::roundToInt (plotTop + static_cast<float> (k) * plot.height / 4.0f)),
                                                plot.width, 1.0f));
        }
}

void FilterDisplay::paint (juce::Graphics& g)
{
    paintStaticLayerUnlessBehind (g);

    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto plot = plotArea (*this);
    const juce::Rectangle<float> panel (12.0f, 12.0f, std::max (w - 24.0f, 0.0f), std::max (h - 24.0f, 0.0f));

    // Stored before drawing, so followParameters compares against exactly the values this paint
    // shows.
    painted = readInputs();
    const auto cutoff = painted.cutoff;
    const auto resonance = painted.resonance;
    const auto mode = painted.mode;
    const auto slope = painted.slope;
    const auto c = painted.normalisedCutoff;

    // Without width the curve is a vertical line and its gradient would have
    // coincident end points, so it is left out.
    if (plot.width > 0.0f)
    {
        juce::Path curve;
        for (int i = 0; i < curvePoints; ++i)
        {
            const auto t = static_cast<float> (i) / static_cast<float> (curvePoints - 1);
            const juce::Point<float> point (plotLeft + t * plot.width,
                                            plot.bottom() - responseHeight (t, c, resonance, mode, slope) * plot.height);
            if (i == 0)
                curve.startNewSubPath (point);
            else
                curve.lineTo (point);
        }

        const juce::PathStrokeType glowStroke (8.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        const juce::PathStrokeType lineStroke (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

        g.setColour (Palette::Filter::curveGlow);
        g.strokePath (curve, glowStroke);

        const auto middle = plotTop + plot.height / 2.0f;
        g.setGradientFill (juce::ColourGradient (Palette::Filter::curveLow, plotLeft, middle,
                                                 Palette::Filter::curveHigh, plot.right(), middle, false));
        g.strokePath (curve, lineStroke);
    }

    // Uses the same mapping as updateFromMouse, so during a drag within range the marker sits
    // under the pointer. The marker is drawn even on an empty plot, where it lands at the plot's
    // left and bottom corner.
    const juce::Point<float> marker (plotLeft + c * plot.width, plot.bottom() - resonanceTravel * resonance * plot.height);
    const auto halo = dragging ? 30.0f : 24.0f;
    g.setColour (dragging ? Palette::Filter::markerHaloDragging : Palette::Filter::markerHalo);
    g.fillEllipse (juce::Rectangle<float> (halo, halo).withCentre (marker));
    g.setColour (Palette::Filter::marker);
    g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (marker));

    if (plot.height > 0.0f)
    {
        g.setColour (Palette::Filter::markerLine);
        g.fillRect (juce::Rectangle<float> (static_cast<float> (juce::roundToInt (marker.x)), plotTop, 1.0f, plot.height));
    }

    g.setFont (juce::Font (9.5f));
    g.setColour (Palette::Filter::scaleText);
    const auto labelY = plot.bottom() + 5.0f;
    g.drawText ("20 Hz", juce::Rectangle<float> (plotLeft - 12.0f, labelY, 48.0f, 14.0f), juce::Justification::centredLeft, true);
    // The middle scale labels sit at fixed fractions of the plot width, whatever the parameters
    // are.
    g.drawText ("200 Hz", juce::Rectangle<float> (plotLeft + 0.29f * plot.width - 24.0f, labelY, 58.0f, 14.0f), juce::Justification::centred, true);
    g.drawText ("2 kHz", juce::Rectangle<float> (plotLeft + 0.62f * plot.width - 22.0f, labelY, 50.0f, 14.0f), juce::Justification::centred, true);
    g.drawText ("20 kHz", juce::Rectangle<float> (plot.right() - 48.0f, labelY, 58.0f, 14.0f), juce::Justification::centredRight, true);

    const auto stripWidth = std::max (w - 72.0f, 0.0f);
    // Each text strip is 19 px high at most and shrinks as the component's height falls toward 48
    // px.
    const auto stripHeight = std::min (std::max (h - 48.0f, 0.0f), 19.0f);

    g.setFont (juce::Font (11.0f));
    g.setColour (Palette::Filter::readout);
    g.drawText (readoutText (cutoff, resonance), juce::Rectangle<float> (36.0f, 24.0f, stripWidth, stripHeight), juce::Justification::centredLeft, true);

    g.setColour (Palette::Filter::hint);
    // The hint strip sits as far above the bottom as the read-out strip sits below the top, 24 px.
    g.drawText ("DRAG HORIZONTALLY FOR CUTOFF AND VERTICALLY FOR RESONANCE",
                juce::Rectangle<float> (36.0f, h - 24.0f - stripHeight, stripWidth, stripHeight), juce::Justification::centred, true);

    g.setColour (Palette::Filter::panelRim);
    // The rim is drawn last, so it lies over the curve's glow and the marker's halo.
    g.drawRoundedRectangle (panel, 18.0f, 1.2f);
}
