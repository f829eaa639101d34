#include "displays/Knob.h"

#include "appearance/Palette.h"

#include <cmath>

namespace
{
// The dial's travel: 132° at the lower left, over the top, to 408° (48°) at the
// lower right, leaving the 84° gap at the bottom.
constexpr float startDegrees = 132.0f;
constexpr float travelDegrees = 276.0f;

juce::Point<float> pointOnDial (juce::Point<float> centre, float radius, float proportion)
{
    const auto angle = juce::degreesToRadians (startDegrees + travelDegrees * proportion);
    return { centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle) };
}

juce::String signedForm (double value, const char* suffix)
{
    // A parameter's value comes back through its normalised range and can sit
    // a hair below zero (the detune's default reads -0.0000004); a negative
    // value that rounds to zero reads "0.0", not "-0.0".
    if (value < 0.0 && value > -0.05)
        value = 0.0;

    return (value > 0.0 ? "+" : "") + juce::String (value, 1) + suffix;
}
} // namespace

//==============================================================================
Knob::Knob (const juce::String& captionText, juce::Colour accent, ValueKind valueKind)
    : caption (captionText), accentColour (accent), kind (valueKind)
{
    // The slider only takes the mouse; the dial is painted by the knob itself.
    slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    slider.setRotaryParameters (2.3038347f, 7.1209435f, true);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setRange (0.0, 1.0, 0.001);
    slider.setColour (juce::Slider::rotarySliderFillColourId, Palette::transparent);
    slider.setColour (juce::Slider::rotarySliderOutlineColourId, Palette::transparent);
    slider.setColour (juce::Slider::thumbColourId, Palette::transparent);
    slider.onValueChange = [this]
    {
        valueLabel.setText (formatValue (slider.getValue()), juce::dontSendNotification);
        repaint();
    };

    captionLabel.setText (caption, juce::dontSendNotification);
    captionLabel.setJustificationType (juce::Justification::centred);
    captionLabel.setColour (juce::Label::textColourId, Palette::Dial::caption);
    captionLabel.setFont (juce::Font (10.8f));
    captionLabel.setInterceptsMouseClicks (false, false);

    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setColour (juce::Label::textColourId, Palette::Dial::value);
    valueLabel.setFont (juce::Font (10.0f));
    valueLabel.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (slider);
    addAndMakeVisible (captionLabel);
    addAndMakeVisible (valueLabel);

    valueLabel.setText (formatValue (slider.getValue()), juce::dontSendNotification);
}

Knob::~Knob() = default;

//==============================================================================
juce::String Knob::formatValue (double value) const
{
    switch (kind)
    {
        case ValueKind::percent:
        case ValueKind::gatePercent:
            return juce::String (juce::roundToInt (value * 100.0)) + "%";

        case ValueKind::time:
            // The test against one second comes first, so 0.9995 reads 1000 ms.
            if (value < 1.0)
                return juce::String (juce::roundToInt (value * 1000.0)) + " ms";

            return juce::String (value, 2) + " s";

        case ValueKind::frequency:
            if (value >= 1000.0)
                return juce::String (value / 1000.0, value < 10000.0 ? 2 : 1) + " kHz";

            return juce::String (juce::roundToInt (value)) + " Hz";

        case ValueKind::decibels:   return signedForm (value, " dB");
        case ValueKind::cents:      return signedForm (value, " ct");
        case ValueKind::semitones:  return signedForm (value, " st");
        case ValueKind::integer:    return juce::String (juce::roundToInt (value));
        case ValueKind::multiplier: return juce::String (value, 2) + "x";
        case ValueKind::none:       break;
    }

    return juce::String (value, 2);
}

//==============================================================================
void Knob::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    const auto captionHeight = std::min (h, 17);
    captionLabel.setBounds (0, 0, w, captionHeight);

    const auto rest = h - captionHeight;
    const auto valueHeight = std::min (rest, 15);
    const auto middle = rest - valueHeight;
    valueLabel.setBounds (0, captionHeight + middle, w, valueHeight);

    // A cramped knob still gets a usable dial, even if it covers the labels.
    auto side = std::min (middle - 4, w - 8);
    if (side < 18)
        side = 18;

    slider.setBounds (w / 2 - side / 2, captionHeight + middle / 2 - side / 2, side, side);
}

namespace
{
// On a dial of 65 units and more the cap's rim stays 3 units inside the
// arc's glow, which at the smallest window (0.75 of the design) still keeps
// two pixels between their antialiased edges: the cap can be painted before
// the arc, with the static parts, without changing a pixel. On a smaller dial
// an edge pixel may be shared, and the cap is painted over the arc as before.
bool capClearsTheArc (float dialWidth) noexcept
{
    return 0.37f * dialWidth - 3.9f > 0.25f * dialWidth + 0.8f + 3.0f;
}

void drawCap (juce::Graphics& g, juce::Rectangle<float> cap)
{
    juce::ColourGradient capGradient (Palette::Dial::capTop, cap.getCentreX(), cap.getY(),
                                      Palette::Dial::capBottom, cap.getCentreX(), cap.getBottom(), false);
    capGradient.addColour (0.52, Palette::Dial::capMiddle);
    g.setGradientFill (capGradient);
    g.fillEllipse (cap);

    g.setColour (Palette::Dial::capRim);
    g.drawEllipse (cap, 1.6f);
}
// The dial inside the slider's bounds: body, arc and cap, in proportion to
// its width.
struct Dial
{
    juce::Point<float> centre;
    float width, arcRadius, capRadius;
    juce::Rectangle<float> body, cap;
};

Dial dialIn (juce::Rectangle<int> sliderBounds)
{
    const auto area = sliderBounds.toFloat().reduced (4.0f);
    const auto width = area.getWidth();
    const auto bodyRadius = 0.46f * width;
    const auto capRadius = 0.25f * width;
    return { area.getCentre(), width, 0.37f * width, capRadius,
             juce::Rectangle<float> (2.0f * bodyRadius, 2.0f * bodyRadius).withCentre (area.getCentre()),
             juce::Rectangle<float> (2.0f * capRadius, 2.0f * capRadius).withCentre (area.getCentre()) };
}

} // namespace

void Knob::paintStaticLayer (juce::Graphics& g) const
{
    const auto enabled = isEnabled();
    const auto [centre, width, arcRadius, capRadius, body, cap] = dialIn (slider.getBounds());

    g.setColour (Palette::Dial::bodyShadow);
    g.fillEllipse (body.translated (0.0f, 2.0f));

    juce::ColourGradient bodyGradient (Palette::Dial::bodySheen, body.getTopLeft(),
                                       Palette::Dial::bodyShade, body.getBottomRight(), false);
    bodyGradient.addColour (0.42, Palette::Dial::bodyMiddle);
    g.setGradientFill (bodyGradient);
    g.fillEllipse (body);

    g.setColour (Palette::Dial::bodyRim);
    g.drawEllipse (body.reduced (1.5f), 1.0f);

    if (stepped && stepCount >= 2)
    {
        // Past 33 positions the marks would crowd into a solid ring, so only
        // every D-th one is drawn; the last position always gets a long mark.
        const auto last = stepCount - 1;
        const auto stride = std::max (1, static_cast<int> (std::ceil (static_cast<double> (last) / 32.0)));
        const auto inner = arcRadius + 5.5f;
        const auto longOuter = arcRadius + 10.0f;
        const auto shortOuter = arcRadius + 8.0f;

        g.setColour (accentColour.withAlpha (static_cast<juce::uint8> (enabled ? 0x4c : 0x1a)));

        for (int i = 0; i < stepCount; i += stride)
        {
            const auto t = static_cast<float> (i) / static_cast<float> (last);
            const auto outer = i % (4 * stride) == 0 ? longOuter : shortOuter;
            g.drawLine ({ pointOnDial (centre, inner, t), pointOnDial (centre, outer, t) }, 1.0f);
        }

        g.drawLine ({ pointOnDial (centre, inner, 1.0f), pointOnDial (centre, longOuter, 1.0f) }, 1.0f);
    }

    juce::Path track;
    track.startNewSubPath (pointOnDial (centre, arcRadius, 0.0f));

    for (int i = 1; i <= 80; ++i)
        track.lineTo (pointOnDial (centre, arcRadius, static_cast<float> (i) / 80.0f));

    g.setColour (Palette::Dial::trackShadow);
    g.strokePath (track, juce::PathStrokeType (6.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (Palette::Dial::track);
    g.strokePath (track, juce::PathStrokeType (3.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    if (capClearsTheArc (width))
        drawCap (g, cap);
}

std::uint64_t Knob::getStaticLayerKey() const
{
    // The scale's marks dim with the knob.
    return (isEnabled() ? 1u : 0u) | (stepped ? 2u : 0u) | static_cast<std::uint64_t> (stepCount) << 2;
}

void Knob::paint (juce::Graphics& g)
{
    paintStaticLayerUnlessBehind (g);

    const auto p = static_cast<float> (juce::jlimit (0.0, 1.0, slider.valueToProportionOfLength (slider.getValue())));
    const auto enabled = isEnabled();

    const auto [centre, width, arcRadius, capRadius, body, cap] = dialIn (slider.getBounds());

    // A zero-length arc would still leave a dot from its rounded caps.
    if (p > 0.0f)
    {
        juce::Path arc;
        arc.startNewSubPath (pointOnDial (centre, arcRadius, 0.0f));

        for (int i = 1; i <= 64; ++i)
            arc.lineTo (pointOnDial (centre, arcRadius, (static_cast<float> (i) / 64.0f) * p));

        g.setColour (accentColour.withAlpha (static_cast<juce::uint8> (0x2e)));
        g.strokePath (arc, juce::PathStrokeType (7.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (accentColour.withAlpha (static_cast<juce::uint8> (enabled ? 0xe6 : 0x4c)));
        g.strokePath (arc, juce::PathStrokeType (3.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    if (! capClearsTheArc (width))
        drawCap (g, cap);

    g.setColour (enabled ? Palette::Dial::pointer : Palette::Dial::pointerDisabled);
    g.drawLine ({ pointOnDial (centre, 0.18f * capRadius, p), pointOnDial (centre, 0.78f * capRadius, p) }, 1.8f);
}
