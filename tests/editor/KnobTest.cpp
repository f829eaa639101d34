#include "editor/PluginEditor.h"
#include "support/Drawing.h"
#include "support/ExpectedGradient.h"
#include "support/PaintView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <limits>
#include <vector>

// The editor's rotary control: read-out formats, layout, and the dial drawing.
// The dial is painted through a software renderer that also remembers each
// filled shape with its fill, so colours, alphas and radii can be checked
// exactly; a few pixels are checked as well, to see the layers really land.

namespace
{
using Knob = QuillmereAudioProcessorEditor::Knob;
using Kind = Knob::ValueKind;

constexpr double degreesToRadians = 3.141592653589793 / 180.0;

// The dial alone (the labels are child components) over opaque black.
Drawing paintKnob (Knob& knob) { return paintView (knob, juce::Colours::black); }

std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    juce::Path::Iterator it (path);

    while (it.next())
    {
        using Type = juce::Path::Iterator::PathElementType;
        if (it.elementType == Type::startNewSubPath || it.elementType == Type::lineTo)
            points.push_back ({ it.x1, it.y1 });
        else if (it.elementType == Type::quadraticTo)
            points.push_back ({ it.x2, it.y2 });
        else if (it.elementType == Type::cubicTo)
            points.push_back ({ it.x3, it.y3 });
    }

    return points;
}

// A line of thickness 1 drawn radially from r1 to r2 becomes a thin rectangle
// whose corners lie at sqrt (r² + 0.25) from the centre.
struct RadialLine
{
    double angleDegrees, innerRadius, outerRadius;
};

RadialLine measureRadialLine (const juce::Path& path, juce::Point<float> centre)
{
    const auto points = pointsOf (path);
    double sx = 0, sy = 0, inner = 1.0e9, outer = 0;

    for (auto p : points)
    {
        const auto dx = (double) p.x - centre.x, dy = (double) p.y - centre.y;
        sx += dx;
        sy += dy;
        inner = std::min (inner, std::hypot (dx, dy));
        outer = std::max (outer, std::hypot (dx, dy));
    }

    auto angle = std::atan2 (sy, sx) / degreesToRadians;
    if (angle < 90.0)
        angle += 360.0;   // the dial runs from 132° to 408°

    return { angle, inner, outer };
}

void expectRectNear (juce::Rectangle<float> actual, float x, float y, float w, float h, float tolerance, const char* what)
{
    EXPECT_NEAR (actual.getX(), x, tolerance) << what;
    EXPECT_NEAR (actual.getY(), y, tolerance) << what;
    EXPECT_NEAR (actual.getWidth(), w, tolerance) << what;
    EXPECT_NEAR (actual.getHeight(), h, tolerance) << what;
}

// 116 × 144 gives a 108-unit slider at (4, 19), so the dial area is
// (8, 23, 100, 100): centre (58, 73), W = 100, body radius 46, arc radius 37,
// cap radius 25. Pure green makes the accent easy to tell from the greys.
constexpr juce::uint32 green = 0xff00ff00;
const juce::Point<float> dialCentre { 58.0f, 73.0f };

struct DialFixture : ::testing::Test
{
    Knob knob { "CUTOFF", juce::Colour (green), Kind::percent };

    void SetUp() override { knob.setSize (116, 144); }
};

using KnobDial = DialFixture;
using KnobTicks = DialFixture;

//==============================================================================
// One read-out: a value and the text the knob shows for it.
struct ReadOut
{
    double value;
    const char* text;
    const char* why = "";
};

void expectReadOuts (Kind kind, std::initializer_list<ReadOut> readOuts)
{
    const Knob knob ("X", juce::Colours::white, kind);
    for (const auto& r : readOuts)
        EXPECT_EQ (knob.formatValue (r.value), r.text) << "value " << r.value << " " << r.why;
}

TEST (KnobFormat, PercentAndGatePercentRoundToWholePercent)
{
    for (auto kind : { Kind::percent, Kind::gatePercent })
        expectReadOuts (kind, {
            { 0.0, "0%" },
            { 0.5, "50%" },
            { 1.0, "100%" },
            { 0.754, "75%" },
            { -0.25, "-25%" },
            { -1.0, "-100%" },
            // 12.5 is exact in binary; the tie goes to the even neighbour.
            { 0.125, "12%" },
        });
}

TEST (KnobFormat, TimeSwitchesToSecondsAtOneSecond)
{
    expectReadOuts (Kind::time, {
        { 0.0, "0 ms" },
        { 0.001, "1 ms" },
        { 0.25, "250 ms" },
        // The comparison with 1 comes before rounding.
        { 0.9995, "1000 ms" },
        { 1.0, "1.00 s" },
        { 1.5, "1.50 s" },
        { 2.346, "2.35 s" },
        { 10.0, "10.00 s" },
    });
}

TEST (KnobFormat, FrequencyInHertzAndKilohertz)
{
    expectReadOuts (Kind::frequency, {
        { 20.0, "20 Hz" },
        { 440.4, "440 Hz" },
        { 999.6, "1000 Hz" },
        { 1000.0, "1.00 kHz" },
        { 2500.0, "2.50 kHz" },
        { 9999.0, "10.00 kHz" },
        { 10000.0, "10.0 kHz" },
        { 12500.0, "12.5 kHz" },
        { 20000.0, "20.0 kHz" },
    });
}

TEST (KnobFormat, SignedFormsCarryTheirSuffix)
{
    expectReadOuts (Kind::decibels, {
        { 3.0, "+3.0 dB" },
        { 0.0, "0.0 dB" },
        { -6.0, "-6.0 dB" },
        { -60.0, "-60.0 dB" },
        { 0.04, "+0.0 dB", "the sign follows the value, not the rounded text" },
    });

    expectReadOuts (Kind::cents, {
        { 7.5, "+7.5 ct" },
        { -12.3, "-12.3 ct" },
        { 0.0, "0.0 ct" },
        { -0.0000004, "0.0 ct", "the default as it comes back from the parameter" },
        { -0.06, "-0.1 ct" },
    });

    expectReadOuts (Kind::semitones, {
        { 12.0, "+12.0 st" },
        { -24.0, "-24.0 st" },
        { 0.0, "0.0 st" },
    });
}

TEST (KnobFormat, IntegerAndMultiplier)
{
    expectReadOuts (Kind::integer, {
        { 16.0, "16" },
        { 63.6, "64" },
        { -1.0, "-1" },
        { 2.5, "2" },
        { 3.5, "4" },
    });

    expectReadOuts (Kind::multiplier, {
        { 2.0, "2.00x" },
        { 0.5, "0.50x" },
        { 1.234, "1.23x" },
    });
}

//==============================================================================
TEST (KnobConstruction, SliderIsAnInvisibleRotarySurface)
{
    Knob knob ("STEPS", juce::Colour (0xff52baff), Kind::integer);
    auto& slider = knob.slider;

    EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    const auto rotary = slider.getRotaryParameters();
    EXPECT_FLOAT_EQ (rotary.startAngleRadians, 2.3038347f);
    EXPECT_FLOAT_EQ (rotary.endAngleRadians, 7.1209435f);
    EXPECT_TRUE (rotary.stopAtEnd);
    EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (slider.getMinimum(), 0.0);
    EXPECT_EQ (slider.getMaximum(), 1.0);
    EXPECT_EQ (slider.getInterval(), 0.001);
    EXPECT_EQ (slider.getMouseDragSensitivity(), 250);

    for (auto id : { juce::Slider::rotarySliderFillColourId, juce::Slider::rotarySliderOutlineColourId, juce::Slider::thumbColourId })
        EXPECT_EQ (slider.findColour (id).getARGB(), 0x00000000u);

    EXPECT_EQ (knob.caption, "STEPS");
    EXPECT_EQ (knob.accentColour.getARGB(), 0xff52baffu);
    EXPECT_EQ (knob.kind, Kind::integer);
    EXPECT_FALSE (knob.stepped);
    EXPECT_EQ (knob.stepCount, 0);
}

TEST (KnobConstruction, LabelsShowCaptionAndValue)
{
    Knob knob ("GATE LENGTH", juce::Colour (0xffff9c5c), Kind::gatePercent);

    EXPECT_EQ (knob.captionLabel.getText(), "GATE LENGTH");
    EXPECT_EQ (knob.captionLabel.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (knob.captionLabel.findColour (juce::Label::textColourId).getARGB(), 0xf5ffffffu);
    EXPECT_FLOAT_EQ (knob.captionLabel.getFont().getHeight(), 10.8f);
    EXPECT_FALSE (knob.captionLabel.getFont().isBold());

    EXPECT_EQ (knob.valueLabel.getText(), "0%");
    EXPECT_EQ (knob.valueLabel.getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (knob.valueLabel.findColour (juce::Label::textColourId).getARGB(), 0xb8ffffffu);
    EXPECT_FLOAT_EQ (knob.valueLabel.getFont().getHeight(), 10.0f);

    for (auto* label : { &knob.captionLabel, &knob.valueLabel })
    {
        bool self = true, children = true;
        label->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
        EXPECT_TRUE (label->isVisible());
    }

    // z-order: slider at the back, the value read-out in front.
    ASSERT_EQ (knob.getNumChildComponents(), 3);
    EXPECT_EQ (knob.getChildComponent (0), &knob.slider);
    EXPECT_EQ (knob.getChildComponent (1), &knob.captionLabel);
    EXPECT_EQ (knob.getChildComponent (2), &knob.valueLabel);

    Knob time ("ATTACK", juce::Colours::white, Kind::time);
    EXPECT_EQ (time.valueLabel.getText(), "0 ms");
    Knob multiplier ("XY SCALE", juce::Colours::white, Kind::multiplier);
    EXPECT_EQ (multiplier.valueLabel.getText(), "0.00x");
}

TEST (KnobConstruction, ValueChangeRewritesTheReadOut)
{
    Knob knob ("CUTOFF", juce::Colours::white, Kind::frequency);
    knob.slider.setRange (20.0, 20000.0, 0.0);
    knob.slider.setValue (12500.0, juce::sendNotificationSync);
    EXPECT_EQ (knob.valueLabel.getText(), "12.5 kHz");

    knob.slider.setValue (999.6, juce::sendNotificationSync);
    EXPECT_EQ (knob.valueLabel.getText(), "1000 Hz");
}

//==============================================================================
struct LayoutCase
{
    int w, h;
    juce::Rectangle<int> captionBounds, valueBounds, sliderBounds;
};

TEST (KnobLayout, CaptionDialAndValueRows)
{
    // Worked by hand from: caption min (h, 17); value min (rest, 15); side
    // min (middle − 4, w − 8) raised to 18; slider centred with truncating halves.
    const LayoutCase cases[] = {
        { 116, 144, { 0, 0, 116, 17 }, { 0, 129, 116, 15 }, { 4, 19, 108, 108 } },
        { 80, 100, { 0, 0, 80, 17 }, { 0, 85, 80, 15 }, { 8, 19, 64, 64 } },
        { 100, 60, { 0, 0, 100, 17 }, { 0, 45, 100, 15 }, { 38, 19, 24, 24 } },
        { 75, 91, { 0, 0, 75, 17 }, { 0, 76, 75, 15 }, { 10, 19, 55, 55 } },
        // Even middle (68), odd side (53): 17 + 34 − 26 = 25, each half truncated alone.
        { 61, 100, { 0, 0, 61, 17 }, { 0, 85, 61, 15 }, { 4, 25, 53, 53 } },
        // A side of 17 from the width is raised to 18.
        { 25, 100, { 0, 0, 25, 17 }, { 0, 85, 25, 15 }, { 3, 42, 18, 18 } },
        // The minimum: an 18 × 18 dial although there is no room for it.
        { 18, 18, { 0, 0, 18, 17 }, { 0, 17, 18, 1 }, { 0, 8, 18, 18 } },
        { 10, 40, { 0, 0, 10, 17 }, { 0, 25, 10, 15 }, { -4, 12, 18, 18 } },
    };

    for (const auto& c : cases)
    {
        Knob knob ("X", juce::Colours::white, Kind::percent);
        knob.setSize (c.w, c.h);
        const auto label = juce::String (c.w) + " x " + juce::String (c.h);
        EXPECT_EQ (knob.captionLabel.getBounds(), c.captionBounds) << label;
        EXPECT_EQ (knob.valueLabel.getBounds(), c.valueBounds) << label;
        EXPECT_EQ (knob.slider.getBounds(), c.sliderBounds) << label;
    }
}

//==============================================================================
TEST_F (KnobDial, BodyShadowRimAndCap)
{
    const auto drawing = paintKnob (knob);

    // The solid layers, one shape each. Body square: side 2 × 46 = 92 around
    // (58, 73), so (12, 27, 92, 92); the shadow is that square 2 lower, the rim
    // the square less 1.5 stroked 1.0 wide. The cap, radius 25 so
    // (33, 48, 50, 50), is outlined just outside its edge.
    struct Layer
    {
        const char* what;
        juce::uint32 argb;
        float x, y, w, h;
    };
    const Layer layers[] = {
        { "shadow", 0x61000000, 12.0f, 29.0f, 92.0f, 92.0f },
        { "rim", 0x12ffffff, 13.0f, 28.0f, 90.0f, 90.0f },
        { "cap outline", 0x7a000000, 32.2f, 47.2f, 51.6f, 51.6f },
    };

    for (const auto& layer : layers)
    {
        const auto paths = drawing.pathsInColour (layer.argb);
        ASSERT_EQ (paths.size(), 1u) << layer.what;
        expectRectNear (flatBounds (paths[0]), layer.x, layer.y, layer.w, layer.h, 0.01f, layer.what);
    }

    // Body and cap are filled with gradients: the body along its diagonal, the
    // cap top to bottom.
    const auto* body = drawing.firstGradient();
    ASSERT_NE (body, nullptr);
    expectRectNear (flatBounds (body->path), 12.0f, 27.0f, 92.0f, 92.0f, 0.01f, "body");
    expectGradient (body->fill, { 12.0f, 27.0f, 104.0f, 119.0f, { { 0.0, 0x1affffff }, { 0.42, 0xe610141d }, { 1.0, 0xb2000000 } } },
                    "body gradient");

    const RecordingRenderer::Shape* cap = nullptr;
    for (const auto& shape : drawing.shapes)
        if (shape.fill.isGradient() && &shape != body)
            cap = &shape;
    ASSERT_NE (cap, nullptr);
    expectRectNear (flatBounds (cap->path), 33.0f, 48.0f, 50.0f, 50.0f, 0.01f, "cap");
    expectGradient (cap->fill, { 58.0f, 48.0f, 58.0f, 98.0f, { { 0.0, 0x38ffffff }, { 0.52, 0xf510141d }, { 1.0, 0xfa090c12 } } },
                    "cap gradient");
}

TEST_F (KnobDial, TrackRunsTheWholeTravel)
{
    const auto drawing = paintKnob (knob);

    // Radius 37 from 132° over the top to 48°: left, top and right extremes at
    // 180°, 270° and 360°; the rounded ends at 37 · sin 48° = 27.496 below the
    // centre.
    const auto bottom = 73.0f + 37.0f * (float) std::sin (48.0 * degreesToRadians);

    const auto dark = drawing.pathsInColour (0x94000000);
    ASSERT_EQ (dark.size(), 1u);
    const auto outer = flatBounds (dark[0]);
    EXPECT_NEAR (outer.getX(), 58.0f - 37.0f - 3.4f, 0.05f);
    EXPECT_NEAR (outer.getY(), 73.0f - 37.0f - 3.4f, 0.05f);
    EXPECT_NEAR (outer.getRight(), 58.0f + 37.0f + 3.4f, 0.05f);
    EXPECT_NEAR (outer.getBottom(), bottom + 3.4f, 0.05f);

    const auto light = drawing.pathsInColour (0x0fffffff);
    ASSERT_EQ (light.size(), 1u);
    const auto inner = flatBounds (light[0]);
    EXPECT_NEAR (inner.getX(), 58.0f - 37.0f - 1.7f, 0.05f);
    EXPECT_NEAR (inner.getBottom(), bottom + 1.7f, 0.05f);
}

TEST_F (KnobDial, NoValueArcAtTheMinimumAndPointerToTheLowerLeft)
{
    knob.slider.setValue (0.0);
    const auto drawing = paintKnob (knob);

    EXPECT_TRUE (drawing.pathsInColour (0x2e00ff00).empty());
    EXPECT_TRUE (drawing.pathsInColour (0xe600ff00).empty());

    const auto pointer = drawing.pathsInColour (0xe0ffffff);
    ASSERT_EQ (pointer.size(), 1u);
    const auto line = measureRadialLine (pointer[0], dialCentre);
    EXPECT_NEAR (line.angleDegrees, 132.0, 0.01);
    // 0.18 · 25 = 4.5 to 0.78 · 25 = 19.5, thickness 1.8.
    EXPECT_NEAR (line.innerRadius, std::hypot (4.5, 0.9), 0.001);
    EXPECT_NEAR (line.outerRadius, std::hypot (19.5, 0.9), 0.001);

    // Where the arc would begin (132° on radius 37), the pixel shows no green.
    const auto start = drawing.image.getPixelAt (33, 100);
    EXPECT_LE (start.getGreen(), std::max (start.getRed(), start.getBlue()) + 2);

    knob.slider.setValue (0.5);
    const auto half = paintKnob (knob).image.getPixelAt (33, 100);
    EXPECT_GT (half.getGreen(), 200);
    EXPECT_LT (half.getRed(), 40);
}

TEST_F (KnobDial, ValueArcEndsAtTheValue)
{
    knob.slider.setValue (0.5);
    const auto drawing = paintKnob (knob);

    // p = 0.5 ends at 270°, straight up: the rounded end reaches half the
    // stroke width past the centre line and above the radius.
    const auto startY = 73.0f + 37.0f * (float) std::sin (132.0 * degreesToRadians);
    const auto check = [&] (juce::uint32 argb, float halfWidth)
    {
        const auto paths = drawing.pathsInColour (argb);
        ASSERT_EQ (paths.size(), 1u);
        const auto bounds = flatBounds (paths[0]);
        EXPECT_NEAR (bounds.getX(), 58.0f - 37.0f - halfWidth, 0.05f);
        EXPECT_NEAR (bounds.getY(), 73.0f - 37.0f - halfWidth, 0.05f);
        EXPECT_NEAR (bounds.getRight(), 58.0f + halfWidth, 0.05f);
        EXPECT_NEAR (bounds.getBottom(), startY + halfWidth, 0.05f);
    };
    check (0x2e00ff00, 3.9f);
    check (0xe600ff00, 1.8f);

    const auto pointer = drawing.pathsInColour (0xe0ffffff);
    ASSERT_EQ (pointer.size(), 1u);
    expectRectNear (flatBounds (pointer[0]), 57.1f, 53.5f, 1.8f, 15.0f, 0.01f, "pointer");
}

TEST_F (KnobDial, ProportionFollowsTheSliderSkew)
{
    // With skew 0.25, 1268.75 is 1/16 of the way linearly and exactly half-way
    // in the slider's own mapping, so the arc ends at the top as for p = 0.5.
    knob.slider.setNormalisableRange ({ 20.0, 20000.0, 0.0, 0.25 });
    knob.slider.setValue (1268.75);
    ASSERT_EQ (knob.slider.valueToProportionOfLength (1268.75), 0.5);

    const auto paths = paintKnob (knob).pathsInColour (0xe600ff00);
    ASSERT_EQ (paths.size(), 1u);
    EXPECT_NEAR (flatBounds (paths[0]).getRight(), 58.0f + 1.8f, 0.05f);
    EXPECT_NEAR (flatBounds (paths[0]).getY(), 73.0f - 37.0f - 1.8f, 0.05f);
}

TEST_F (KnobDial, FullArcPixelComposesGlowThenArc)
{
    // Straight above the centre, (58, 35) lies fully inside the track, the glow
    // and the arc. The arc layers go over what p = 0 shows there: glow at
    // alpha 0x2E, then the arc at 0xE6 (0x4C when disabled).
    knob.slider.setValue (0.0);
    const auto base = paintKnob (knob).image.getPixelAt (58, 35);

    const auto over = [] (double below, double source, int alpha) { return below + (source - below) * alpha / 255.0; };

    for (const bool enabled : { true, false })
    {
        knob.setEnabled (enabled);
        knob.slider.setValue (1.0);
        const auto pixel = paintKnob (knob).image.getPixelAt (58, 35);
        const auto arcAlpha = enabled ? 0xe6 : 0x4c;

        EXPECT_NEAR (pixel.getRed(), over (over (base.getRed(), 0, 0x2e), 0, arcAlpha), 3.0) << enabled;
        EXPECT_NEAR (pixel.getGreen(), over (over (base.getGreen(), 255, 0x2e), 255, arcAlpha), 3.0) << enabled;
        EXPECT_NEAR (pixel.getBlue(), over (over (base.getBlue(), 0, 0x2e), 0, arcAlpha), 3.0) << enabled;
    }
}

TEST_F (KnobDial, DisabledDimsArcPointerAndTicks)
{
    knob.stepped = true;
    knob.stepCount = 5;
    knob.slider.setValue (0.5);

    // Disabled through a parent counts as disabled.
    juce::Component parent;
    parent.addAndMakeVisible (knob);
    parent.setEnabled (false);
    ASSERT_FALSE (knob.isEnabled());

    const auto drawing = paintKnob (knob);
    EXPECT_TRUE (drawing.pathsInColour (0xe600ff00).empty());
    EXPECT_EQ (drawing.pathsInColour (0x4c00ff00).size(), 1u);
    EXPECT_EQ (drawing.pathsInColour (0x2e00ff00).size(), 1u);
    EXPECT_TRUE (drawing.pathsInColour (0xe0ffffff).empty());
    EXPECT_EQ (drawing.pathsInColour (0x47ffffff).size(), 1u);
    // Five positions, every one marked, plus the closing mark.
    EXPECT_EQ (drawing.pathsInColour (0x1a00ff00).size(), 6u);

    parent.removeChildComponent (&knob);
}

//==============================================================================
struct ExpectedTick
{
    double t;
    bool isLong;
};

void expectTicks (const Drawing& drawing, const std::vector<ExpectedTick>& expected)
{
    const auto ticks = drawing.pathsInColour (0x4c00ff00);
    ASSERT_EQ (ticks.size(), expected.size());

    for (size_t k = 0; k < ticks.size(); ++k)
    {
        const auto line = measureRadialLine (ticks[k], dialCentre);
        EXPECT_NEAR (line.angleDegrees, 132.0 + 276.0 * expected[k].t, 0.01) << "tick " << k;
        // From 37 + 5.5 to 37 + 10 (long) or 37 + 8 (short).
        EXPECT_NEAR (line.innerRadius, std::hypot (42.5, 0.5), 0.002) << "tick " << k;
        EXPECT_NEAR (line.outerRadius, std::hypot (expected[k].isLong ? 47.0 : 45.0, 0.5), 0.002) << "tick " << k;
    }
}

// The marks for `positions` stepped positions, one every `stride`: from
// 0 to positions − 1, long every fourth mark, then a long closing mark at the end.
std::vector<ExpectedTick> marksEvery (int positions, int stride)
{
    std::vector<ExpectedTick> expected;
    for (int i = 0; i <= positions - 1; i += stride)
        expected.push_back ({ i / static_cast<double> (positions - 1), i % (4 * stride) == 0 });
    expected.push_back ({ 1.0, true });
    return expected;
}

TEST_F (KnobTicks, SixtyOnePositionsMarkEverySecond)
{
    // "steps" 4..64: C = 61, D = ceil (60 / 32) = 2; long every 4D = 8
    // positions; the loop ends with a short mark at 60, then the closing long one.
    knob.stepped = true;
    knob.stepCount = 61;

    const auto expected = marksEvery (61, 2);
    ASSERT_EQ (expected.size(), 32u);
    EXPECT_FALSE (expected[30].isLong);

    expectTicks (paintKnob (knob), expected);
}

TEST_F (KnobTicks, StrideGrowsPastThirtyThreePositions)
{
    knob.stepped = true;

    struct Case
    {
        int positions, stride;
    };
    const Case cases[] = {
        // C = 33: D = 1, every position, long every 4th.
        { 33, 1 },
        // C = 34: D = ceil (33 / 32) = 2; i = 0, 2, ..., 32 never reaches 33.
        { 34, 2 },
        // C = 2: both ends; 1 is not a multiple of 4, so short, then the closing mark.
        { 2, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.positions);
        knob.stepCount = c.positions;
        expectTicks (paintKnob (knob), marksEvery (c.positions, c.stride));
    }

    EXPECT_EQ (marksEvery (34, 2).size(), 18u);
    EXPECT_EQ (marksEvery (2, 1).size(), 3u);
}

TEST_F (KnobTicks, NoTicksUnlessSteppedWithTwoPositions)
{
    knob.stepCount = 61;
    EXPECT_TRUE (paintKnob (knob).pathsInColour (0x4c00ff00).empty());

    knob.stepped = true;
    knob.stepCount = 1;
    EXPECT_TRUE (paintKnob (knob).pathsInColour (0x4c00ff00).empty());
}

TEST_F (KnobTicks, MarksShowInThePixels)
{
    // Long marks reach radius 47, short ones stop at 45: at radius 46.5 only the
    // long marks leave green. Position 8 of 61 is long, 4 is short, 1 unmarked.
    knob.stepped = true;
    knob.stepCount = 61;
    const auto drawing = paintKnob (knob);

    const auto greenExcessNear = [&] (double t, double radius)
    {
        const auto angle = (132.0 + 276.0 * t) * degreesToRadians;
        const auto x = 58.0 + radius * std::cos (angle), y = 73.0 + radius * std::sin (angle);
        int best = -255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const auto c = drawing.image.getPixelAt ((int) std::floor (x) + dx, (int) std::floor (y) + dy);
                best = std::max (best, (int) c.getGreen() - std::max ((int) c.getRed(), (int) c.getBlue()));
            }
        return best;
    };
    const auto greenExcessAt = [&] (double t, double radius)
    {
        const auto angle = (132.0 + 276.0 * t) * degreesToRadians;
        const auto c = drawing.image.getPixelAt ((int) std::floor (58.0 + radius * std::cos (angle)),
                                                 (int) std::floor (73.0 + radius * std::sin (angle)));
        return (int) c.getGreen() - std::max ((int) c.getRed(), (int) c.getBlue());
    };

    EXPECT_GT (greenExcessNear (8.0 / 60.0, 46.5), 15);
    EXPECT_GT (greenExcessNear (1.0, 46.5), 15);
    EXPECT_LE (greenExcessAt (4.0 / 60.0, 46.8), 2);
    EXPECT_GT (greenExcessNear (4.0 / 60.0, 43.75), 15);
    EXPECT_LE (greenExcessAt (1.0 / 60.0, 43.75), 2);
}
} // namespace
