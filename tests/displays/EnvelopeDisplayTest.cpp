#include "support/ProcessorFixture.h"

#include "editor/PluginEditor.h"
#include "support/GestureLog.h"
#include "support/Glyphs.h"
#include "support/MouseEvents.h"
#include "support/PaintView.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

// The amplitude envelope view: its log-weighted geometry, what a press grabs,
// what a drag writes (inside one host gesture), the drawing of handles, curve
// and caption, and the markers of sounding voices, read under the processor's
// callback lock. Expected numbers are worked out from the view's rules for a
// 610 × 254 view (its size on the envelope page) with the default envelope
// (attack 0.01 s, decay 0.35 s, sustain 0.68, release 0.45 s):
//   bounds (0.5, 0.5, 609, 253); area width 573, h0 223, label height 18
//   graph (18.5, 15.5, 573, 202); label area (18.5, 225.5, 573, 18)
//   weights: wa = log1p(0.018) + 0.18 = 0.1978399, wd = log1p(0.63) + 0.18 = 0.6685800,
//            wr = log1p(0.81) + 0.18 = 0.7733268; total with 1.15 = 2.7897468
//   attackX = 18.5 + 573 wa / total = 59.1353, decayX = 196.4583,
//   sustainEndX = 432.6625, endX = 591.5, bottomY = 217.5, topY = 15.5,
//   sustainY = 217.5 - 0.68 × 202 = 80.14

namespace
{
using EnvelopeDisplay = QuillmereAudioProcessorEditor::EnvelopeDisplay;
using DragTarget = EnvelopeDisplay::DragTarget;

constexpr float attackX = 59.1353f;
constexpr float decayX = 196.4583f;
constexpr float sustainEndX = 432.6625f;
constexpr float endX = 591.5f;
constexpr float bottomY = 217.5f;
constexpr float topY = 15.5f;
constexpr float sustainY = 80.14f;

constexpr juce::uint32 accent = 0xffdce2f0;

juce::uint32 withAlpha (juce::uint32 rgb, juce::uint32 alpha) { return (alpha << 24) | (rgb & 0x00ffffffu); }

bool containsBox (const std::vector<juce::Rectangle<float>>& boxes, juce::Point<float> centre, float diameter, float tolerance = 0.01f)
{
    for (const auto& box : boxes)
        if (std::abs (box.getCentreX() - centre.x) < tolerance && std::abs (box.getCentreY() - centre.y) < tolerance
            && std::abs (box.getWidth() - diameter) < tolerance && std::abs (box.getHeight() - diameter) < tolerance)
            return true;
    return false;
}

} // namespace

struct EnvelopeDisplayTest : ProcessorFixture
{
    EnvelopeDisplay view { processor };
    GestureLog log { processor };

    void SetUp() override { view.setSize (610, 254); }

    float defaultValue (const char* id)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    }

    // Press at one point, drag through the others, release at the last.
    void drag (juce::Point<float> from, std::initializer_list<juce::Point<float>> path)
    {
        view.mouseDown (mouseEventAt (view, from, from));
        auto last = from;
        for (auto p : path)
        {
            view.mouseDrag (mouseEventAt (view, p, from));
            last = p;
        }
        view.mouseUp (mouseEventAt (view, last, from));
    }

    // The events of the drag, once any set-up changes are forgotten.
    void forgetEvents() { log.events.clear(); }
};

//==============================================================================
TEST_F (EnvelopeDisplayTest, GeometryGivesEachStageALogWeightedShare)
{
    const auto g = view.createGeometry();

    EXPECT_EQ (g.bounds, juce::Rectangle<float> (0.5f, 0.5f, 609.0f, 253.0f));
    EXPECT_EQ (g.graph, juce::Rectangle<float> (18.5f, 15.5f, 573.0f, 202.0f));
    EXPECT_EQ (g.labelArea, juce::Rectangle<float> (18.5f, 225.5f, 573.0f, 18.0f));

    EXPECT_NEAR (g.startX, 18.5f, 1.0e-4f);
    EXPECT_NEAR (g.attackX, attackX, 2.0e-3f);
    EXPECT_NEAR (g.decayX, decayX, 2.0e-3f);
    EXPECT_NEAR (g.sustainEndX, sustainEndX, 2.0e-3f);
    EXPECT_NEAR (g.endX, endX, 1.0e-4f);
    EXPECT_NEAR (g.bottomY, bottomY, 1.0e-4f);
    EXPECT_NEAR (g.topY, topY, 1.0e-4f);
    EXPECT_NEAR (g.sustainY, sustainY, 2.0e-3f);

    EXPECT_EQ (g.peak, juce::Point<float> (g.attackX, g.topY));
    EXPECT_EQ (g.decayEnd, juce::Point<float> (g.decayX, g.sustainY));
    EXPECT_EQ (g.sustainEnd, juce::Point<float> (g.sustainEndX, g.sustainY));
    EXPECT_EQ (g.end, juce::Point<float> (g.endX, g.bottomY));
}

TEST_F (EnvelopeDisplayTest, ShortestStagesStayVisible)
{
    // Attack 0.001 s: wa = 0.18 + log1p(0.0018) = 0.1817984; with wd, wr of the
    // defaults the total is 2.7737052, so the attack spans 573 wa / total = 37.556 px.
    setValue ("attack", 0.001f);
    auto g = view.createGeometry();
    EXPECT_NEAR (g.attackX - g.startX, 37.556f, 0.01f);

    // Release 0.02 s: wr = 0.18 + log1p(0.036) = 0.2153671, total 2.2317871,
    // with attack back at 0.01 s: 573 wr / total = 55.294 px.
    setValue ("attack", 0.01f);
    setValue ("release", 0.02f);
    g = view.createGeometry();
    EXPECT_NEAR (g.endX - g.sustainEndX, 55.294f, 0.01f);
}

TEST_F (EnvelopeDisplayTest, EmptyViewHasNoGeometryAndGrabsNothing)
{
    view.setSize (1, 40);
    const auto g = view.createGeometry();
    EXPECT_EQ (g.bounds.getWidth(), 0.0f);
    EXPECT_EQ (g.graph, juce::Rectangle<float>());
    EXPECT_EQ (view.findDragTarget ({ 0.5f, 10.0f }, g), DragTarget::none);

    // Painting an empty view draws nothing.
    const auto drawing = paintView (view);
    EXPECT_TRUE (drawing.shapes.empty());
}

TEST_F (EnvelopeDisplayTest, PressesGrabHandlesFirstThenSegments)
{
    const auto g = view.createGeometry();

    EXPECT_EQ (view.findDragTarget ({ attackX + 10.0f, topY + 10.0f }, g), DragTarget::attack);    // 14.1 px from the peak
    EXPECT_EQ (view.findDragTarget ({ decayX, sustainY - 14.0f }, g), DragTarget::decay);
    EXPECT_EQ (view.findDragTarget ({ sustainEndX + 3.0f, sustainY + 3.0f }, g), DragTarget::sustain);
    EXPECT_EQ (view.findDragTarget ({ endX - 5.0f, bottomY - 5.0f }, g), DragTarget::release);

    // Between the handles: the flat sustain segment, 10 px below it.
    EXPECT_EQ (view.findDragTarget ({ 314.56f, sustainY + 10.0f }, g), DragTarget::sustain);
    // Within 12 px of the decay segment's middle, far from both its ends.
    const juce::Point<float> decayMiddle ((attackX + decayX) / 2.0f, (topY + sustainY) / 2.0f);
    EXPECT_EQ (view.findDragTarget (decayMiddle + juce::Point<float> (5.0f, -5.0f), g), DragTarget::decay);
    // Below the release segment's middle, 11 px away along its normal.
    const juce::Point<float> releaseMiddle ((sustainEndX + endX) / 2.0f, (sustainY + bottomY) / 2.0f);
    const juce::Point<float> along (endX - sustainEndX, bottomY - sustainY);
    const juce::Point<float> normal (along.y / along.getDistanceFromOrigin(), -along.x / along.getDistanceFromOrigin());
    EXPECT_EQ (view.findDragTarget (releaseMiddle + normal * 11.0f, g), DragTarget::release);
    EXPECT_EQ (view.findDragTarget (releaseMiddle + normal * 13.0f, g), DragTarget::none);

    // More than 15 px from every handle and 12 px from every segment.
    EXPECT_EQ (view.findDragTarget ({ 314.56f, sustainY + 30.0f }, g), DragTarget::none);
    EXPECT_EQ (view.findDragTarget ({ 300.0f, 200.0f }, g), DragTarget::none);
}

//==============================================================================
TEST_F (EnvelopeDisplayTest, DraggingSustainWritesTheLevelInsideOneGesture)
{
    forgetEvents();
    const auto sustain = indexOf ("sustain");

    // y = 100: 1 - (100 - 15.5) / 202 = 0.58168, then the parameter's 0.0001 step.
    drag ({ sustainEndX, sustainY }, { { sustainEndX + 40.0f, 90.0f }, { sustainEndX, 100.0f } });
    EXPECT_NEAR (plainValue ("sustain"), 0.5817f, 1.0e-5f);

    ASSERT_FALSE (log.events.empty());
    EXPECT_EQ (log.events.front().kind, 'b');
    EXPECT_EQ (log.events.front().index, sustain);
    EXPECT_EQ (log.events.back().kind, 'e');
    EXPECT_EQ (log.events.back().index, sustain);
    EXPECT_EQ (log.count ('b'), 1);
    EXPECT_EQ (log.count ('e'), 1);
    for (const auto& e : log.events)
        EXPECT_EQ (e.index, sustain) << "only the sustain parameter moves";
    EXPECT_GE (log.count ('c'), 2);

    // Above the graph top: 1; below the bottom: 0.
    drag ({ sustainEndX, view.createGeometry().sustainY }, { { sustainEndX, -40.0f } });
    EXPECT_FLOAT_EQ (plainValue ("sustain"), 1.0f);
    drag ({ sustainEndX, view.createGeometry().sustainY }, { { sustainEndX, 300.0f } });
    EXPECT_FLOAT_EQ (plainValue ("sustain"), 0.0f);
    EXPECT_EQ (log.count ('b'), 3);
    EXPECT_EQ (log.count ('e'), 3);
}

TEST_F (EnvelopeDisplayTest, AttackPeakStopsAGapBeforeTheDecayEnd)
{
    forgetEvents();

    // gap = max(0.018 × 573, 7) = 10.314; X = decayX - gap = 186.1443;
    // f = (X - 18.5) / 573 = 0.292573; weight = (wd + 1.15 + wr) f / (1 - f) = 1.071944;
    // time = (exp(weight - 0.18) - 1) / 1.8 = 0.799926 s.
    drag ({ attackX, topY }, { { attackX + 100.0f, topY }, { attackX + 400.0f, topY + 30.0f } });
    EXPECT_NEAR (plainValue ("attack"), 0.799926f, 2.0e-4f);

    EXPECT_EQ (log.count ('b'), 1);
    EXPECT_EQ (log.count ('e'), 1);
    for (const auto& e : log.events)
        EXPECT_EQ (e.index, indexOf ("attack"));
}

TEST_F (EnvelopeDisplayTest, DecayDragDependsOnlyOnTheTotalMovement)
{
    // X = decayX + 40 = 236.4583; f = 0.380381; weight = (1.15 + wr) f / (1 - f) - wa
    // = 0.982881; time = 0.684423 s.
    drag ({ decayX, sustainY }, { { decayX + 200.0f, sustainY }, { decayX - 80.0f, sustainY + 20.0f }, { decayX + 40.0f, sustainY } });
    EXPECT_NEAR (plainValue ("decay"), 0.684423f, 2.0e-4f);
    EXPECT_EQ (plainValue ("attack"), defaultValue ("attack"));
    EXPECT_EQ (plainValue ("release"), defaultValue ("release"));
}

TEST_F (EnvelopeDisplayTest, ReleaseDragRightShortensAndLeftLengthens)
{
    // Drag moves the release stage's start: X = sustainEndX + dx.
    // dx = +60: f = 0.827509, weight = (wa + wd + 1.15)(1 - f) / f = 0.420315, time 0.150917 s.
    drag ({ endX, bottomY }, { { endX + 60.0f, bottomY } });
    EXPECT_NEAR (plainValue ("release"), 0.150917f, 2.0e-4f);

    setValue ("release", 0.45f);
    // dx = -100: f = 0.548277, weight = 1.661322, time 1.888197 s.
    drag ({ endX, bottomY }, { { endX - 100.0f, bottomY } });
    EXPECT_NEAR (plainValue ("release"), 1.888197f, 5.0e-4f);
}

TEST_F (EnvelopeDisplayTest, PressAwayFromTheCurveBeginsNoGesture)
{
    forgetEvents();
    drag ({ 300.0f, 200.0f }, { { 350.0f, 150.0f } });

    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (view.getActiveTarget(), DragTarget::none);
    EXPECT_EQ (plainValue ("attack"), defaultValue ("attack"));
    EXPECT_EQ (plainValue ("decay"), defaultValue ("decay"));
    EXPECT_EQ (plainValue ("sustain"), defaultValue ("sustain"));
    EXPECT_EQ (plainValue ("release"), defaultValue ("release"));
}

TEST_F (EnvelopeDisplayTest, DestroyingTheViewMidDragEndsTheGesture)
{
    forgetEvents();
    {
        EnvelopeDisplay other (processor);
        other.setSize (610, 254);
        other.mouseDown (mouseEventAt (other, { sustainEndX, sustainY }, { sustainEndX, sustainY }));
        other.mouseDrag (mouseEventAt (other, { sustainEndX, 120.0f }, { sustainEndX, sustainY }));
        EXPECT_EQ (log.count ('b'), 1);
        EXPECT_EQ (log.count ('e'), 0);
    }
    EXPECT_EQ (log.count ('e'), 1);
}

TEST_F (EnvelopeDisplayTest, HoverHighlightsTheHandleAndSetsTheCursor)
{
    view.mouseMove (mouseEventAt (view, { sustainEndX, sustainY + 4.0f }, { sustainEndX, sustainY + 4.0f }));
    EXPECT_EQ (view.getHoverTarget(), DragTarget::sustain);
    EXPECT_TRUE (view.getMouseCursor() == juce::MouseCursor::UpDownResizeCursor);

    view.mouseMove (mouseEventAt (view, { attackX, topY + 2.0f }, { attackX, topY + 2.0f }));
    EXPECT_EQ (view.getHoverTarget(), DragTarget::attack);
    EXPECT_TRUE (view.getMouseCursor() == juce::MouseCursor::LeftRightResizeCursor);

    // Highlighted: glow 22 at alpha 0x3D, core 9 opaque; the others 16 at 0x24 and 7 at 0.92 (0xEB).
    auto drawing = paintView (view);
    const auto g = view.createGeometry();
    EXPECT_TRUE (containsBox (drawing.boundsInColour (withAlpha (accent, 0x3d)), g.peak, 22.0f));
    EXPECT_TRUE (containsBox (drawing.boundsInColour (withAlpha (accent, 0xff)), g.peak, 9.0f));
    EXPECT_TRUE (containsBox (drawing.boundsInColour (withAlpha (accent, 0x24)), g.decayEnd, 16.0f));
    EXPECT_TRUE (containsBox (drawing.boundsInColour (withAlpha (accent, 0xeb)), g.decayEnd, 7.0f));
    EXPECT_FALSE (containsBox (drawing.boundsInColour (withAlpha (accent, 0x24)), g.peak, 16.0f));

    // The opaque core covers the peak's pixel exactly in the accent colour.
    EXPECT_EQ (drawing.image.getPixelAt (59, 15).getARGB(), accent);

    view.mouseExit (mouseEventAt (view, { 700.0f, 10.0f }, { 700.0f, 10.0f }));
    EXPECT_EQ (view.getHoverTarget(), DragTarget::none);
    EXPECT_TRUE (view.getMouseCursor() == juce::MouseCursor::NormalCursor);
}

TEST_F (EnvelopeDisplayTest, HoverIsIgnoredWhileDragging)
{
    view.mouseDown (mouseEventAt (view, { sustainEndX, sustainY }, { sustainEndX, sustainY }));
    EXPECT_EQ (view.getActiveTarget(), DragTarget::sustain);

    view.mouseMove (mouseEventAt (view, { attackX, topY }, { attackX, topY }));
    view.mouseExit (mouseEventAt (view, { attackX, topY }, { attackX, topY }));
    EXPECT_EQ (view.getHoverTarget(), DragTarget::sustain);

    // Released right of the graph: the level follows the height (1 - (120 - 15.5) / 202
    // = 0.4827), and nothing is within reach there, so the hover clears.
    view.mouseUp (mouseEventAt (view, { 700.0f, 120.0f }, { sustainEndX, sustainY }));
    EXPECT_EQ (view.getActiveTarget(), DragTarget::none);
    EXPECT_EQ (view.getHoverTarget(), DragTarget::none);
    EXPECT_NEAR (plainValue ("sustain"), 0.4827f, 1.0e-5f);
}

//==============================================================================
TEST_F (EnvelopeDisplayTest, PaintsPanelGridCurveAndCaption)
{
    const auto drawing = paintView (view);

    // Shadow: bounds moved 2 down, black at 0x61.
    const auto shadow = drawing.boundsInColour (0x61000000);
    ASSERT_EQ (shadow.size(), 1u);
    EXPECT_EQ (shadow[0], juce::Rectangle<float> (0.5f, 2.5f, 609.0f, 253.0f));

    // Grid at alpha 0x09: rows 66, 116 or 117 (116.5 rounded), 167; columns
    // roundToInt(18.5 + k × 71.625): 90, 162, 233, 305, 377, 448, 520.
    const auto grid = drawing.boundsInColour (0x09ffffff);
    ASSERT_EQ (grid.size(), 10u);
    EXPECT_EQ (grid[0], juce::Rectangle<float> (18.5f, 66.0f, 573.0f, 1.0f));
    EXPECT_EQ (grid[2], juce::Rectangle<float> (18.5f, 167.0f, 573.0f, 1.0f));
    const float columns[] = { 90, 162, 233, 305, 377, 448, 520 };
    for (size_t k = 0; k < 7; ++k)
        EXPECT_EQ (grid[3 + k], juce::Rectangle<float> (columns[k], 15.5f, 1.0f, 202.0f)) << k;

    // Curve strokes: the wide one at 0x29 and the thin one at 0xEB, both
    // spanning start to end and top to bottom (plus half their width).
    const auto glow = drawing.boundsInColour (withAlpha (accent, 0x29));
    ASSERT_EQ (glow.size(), 1u);
    EXPECT_NEAR (glow[0].getX(), 18.5f - 3.5f, 0.6f);
    EXPECT_NEAR (glow[0].getRight(), endX + 3.5f, 0.6f);
    EXPECT_NEAR (glow[0].getY(), topY - 3.5f, 0.6f);
    const auto line = drawing.boundsInColour (withAlpha (accent, 0xeb));
    ASSERT_FALSE (line.empty());
    EXPECT_NEAR (line[0].getX(), 18.5f - 0.9f, 0.3f);
    EXPECT_NEAR (line[0].getBottom(), bottomY + 0.9f, 0.3f);

    // The area fill is a vertical gradient from accent at 0x2E to 0x03.
    bool areaFound = false;
    for (const auto& shape : drawing.shapes)
        if (shape.fill.isGradient() && shape.fill.gradient->getNumColours() == 2
            && shape.fill.gradient->getColour (0).getARGB() == withAlpha (accent, 0x2e)
            && shape.fill.gradient->getColour (1).getARGB() == withAlpha (accent, 0x03))
        {
            areaFound = true;
            EXPECT_FLOAT_EQ (shape.fill.gradient->point1.y, 15.5f);
            EXPECT_FLOAT_EQ (shape.fill.gradient->point2.y, 217.5f);
            EXPECT_FLOAT_EQ (shape.fill.gradient->point1.x, 305.0f);
            EXPECT_NEAR (shape.path.getBounds().getX(), 18.5f, 1.0e-3f);
            EXPECT_NEAR (shape.path.getBounds().getBottom(), bottomY, 1.0e-3f);
        }
    EXPECT_TRUE (areaFound);

    // Body gradient from the top-left to the bottom-right of the bounds.
    const auto& body = drawing.shapes[1];
    ASSERT_TRUE (body.fill.isGradient());
    EXPECT_EQ (body.fill.gradient->point1, juce::Point<float> (0.5f, 0.5f));
    EXPECT_EQ (body.fill.gradient->point2, juce::Point<float> (609.5f, 253.5f));
    ASSERT_EQ (body.fill.gradient->getNumColours(), 3);
    EXPECT_EQ (body.fill.gradient->getColour (0).getARGB(), withAlpha (accent, 0x17));
    EXPECT_NEAR (body.fill.gradient->getColourPosition (1), 0.48, 1.0e-6);
    EXPECT_EQ (body.fill.gradient->getColour (1).getARGB(), 0xf20c0f16u);
    EXPECT_EQ (body.fill.gradient->getColour (2).getARGB(), 0xf7090c12u);

    // Caption and handle letters, by their glyphs and colours.
    EXPECT_EQ (drawing.glyphIndicesInColour (0x6bffffff), glyphsOf ("MASTER AMP", 10.2f));
    const auto letters = drawing.glyphIndicesInColour (0x85ffffff);
    std::vector<int> expected;
    for (auto* letter : { "A", "D", "S", "R" })
        expected.push_back (glyphsOf (letter, 9.8f).front());
    EXPECT_EQ (letters, expected);

    // The letters sit in 24-wide boxes centred under their handles, 2 px below the graph.
    for (const auto& glyph : drawing.glyphs)
        if (glyph.colour.getARGB() == 0x85ffffff)
        {
            EXPECT_FLOAT_EQ (glyph.height, 9.8f);
            EXPECT_GT (glyph.position.y, 219.5f);
            EXPECT_LT (glyph.position.y, 219.5f + 13.0f);
        }
}

//==============================================================================
struct EnvelopeDisplayMarkers : EnvelopeDisplayTest
{
    // The voices as the engine would have published them, with the default
    // envelope times (attack 0.01 s, decay 0.35 s, release 0.45 s).
    VoiceActivity activity = []
    {
        const RuntimeParameters defaults;
        VoiceActivity a;
        a.attack = defaults.attack;
        a.decay = defaults.decay;
        a.release = defaults.release;
        return a;
    }();

    void SetUp() override
    {
        EnvelopeDisplayTest::SetUp();
        view.setVoiceActivitySource ([this] (VoiceActivity& copy) { copy = activity; return true; });
    }

    void sound (int slot, int note, float level, double sinceStart, bool released = false, double sinceRelease = 0.0)
    {
        auto& v = activity.voices[(size_t) slot];
        v.active = true;
        v.note = note;
        v.level = level;
        v.secondsSinceStart = sinceStart;
        v.released = released;
        v.secondsSinceRelease = sinceRelease;
    }

    // The view shows the voices its timer tick read last.
    Drawing paintAfterTick()
    {
        view.followProcessor();
        return paintView (view);
    }

    static std::vector<juce::Rectangle<float>> markerCores (const Drawing& drawing)
    {
        std::vector<juce::Rectangle<float>> result;
        for (const auto& shape : drawing.shapes)
        {
            const auto b = shape.path.getBounds();
            if (shape.fill.isColour() && std::abs (b.getWidth() - 6.0f) < 1.0e-3f && std::abs (b.getHeight() - 6.0f) < 1.0e-3f)
                result.push_back (b);
        }
        return result;
    }
};

TEST_F (EnvelopeDisplayMarkers, NoVoiceNoMarker)
{
    EXPECT_TRUE (markerCores (paintAfterTick()).empty());
}

TEST_F (EnvelopeDisplayMarkers, SustainingVoiceSitsMidSustainInItsColour)
{
    // Slot 0, note 60: hue = 0.08 + 0.007 × 60 = 0.5, so fromHSV(0.5, 0.48, 1)
    // is (133, 255, 255): 0.52 × 255 = 132.6. Level 0.5 gives strength
    // 0.5 × 0.72 + 0.42 = 0.78; alphas 0.12 × 0.78 × 255 = 23.87 → 0x18,
    // 0.3 × 0.78 × 255 = 59.67 → 0x3C, 0.98 × 0.78 × 255 = 194.92 → 0xC3,
    // outline 0.76 × 0.78 × 255 = 151.16 → 0x97.
    sound (0, 60, 0.5f, 2.0);
    const auto drawing = paintAfterTick();

    const juce::Point<float> expected ((decayX + sustainEndX) / 2.0f, sustainY);
    EXPECT_TRUE (containsBox (drawing.boundsInColour (0x1885ffff), expected, 20.0f, 0.01f));
    EXPECT_TRUE (containsBox (drawing.boundsInColour (0x3c85ffff), expected, 11.0f, 0.01f));
    EXPECT_TRUE (containsBox (drawing.boundsInColour (0xc385ffff), expected, 6.0f, 0.01f));
    // The outline of the 5.2 circle, 0.9 wide: its outer edge spans 6.1.
    EXPECT_TRUE (containsBox (drawing.boundsInColour (0x97ffffff), expected, 6.1f, 0.01f));
}

TEST_F (EnvelopeDisplayMarkers, StagesFollowTheVoiceClocks)
{
    // Attack 0.01 s: 0.005 s in is half-way up the attack segment. Decay 0.35 s:
    // 0.01 + 0.0875 s is a quarter along the decay. Released for 0.225 of 0.45 s:
    // half-way down the release segment. A full-level voice in slot 3.
    sound (0, 60, 0.2f, 0.005);
    sound (1, 62, 0.9f, 0.0975);
    sound (2, 64, 0.4f, 3.0, true, 0.225);
    sound (3, 67, 1.0f, 1.0, true, 5.0);  // past its release: clamped to the end point

    const auto cores = markerCores (paintAfterTick());
    ASSERT_EQ (cores.size(), 4u);

    EXPECT_NEAR (cores[0].getCentreX(), (18.5f + attackX) / 2.0f, 0.01f);
    EXPECT_NEAR (cores[0].getCentreY(), (bottomY + topY) / 2.0f, 0.01f);
    EXPECT_NEAR (cores[1].getCentreX(), attackX + 0.25f * (decayX - attackX), 0.01f);
    EXPECT_NEAR (cores[1].getCentreY(), topY + 0.25f * (sustainY - topY), 0.01f);
    EXPECT_NEAR (cores[2].getCentreX(), (sustainEndX + endX) / 2.0f, 0.01f);
    EXPECT_NEAR (cores[2].getCentreY(), (sustainY + bottomY) / 2.0f, 0.01f);
    EXPECT_NEAR (cores[3].getCentreX(), endX, 0.01f);
    EXPECT_NEAR (cores[3].getCentreY(), bottomY, 0.01f);
}

TEST (EnvelopeDisplayVoices, PaintsWithoutWaitingForTheAudioThread)
{
    // The view reads what the engine published after its last block: a paint
    // while the audio thread is busy (here: holding the callback lock, as a
    // host does around a block) neither waits for it nor misses the voice
    // that block left sounding.
    QuillmereAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0);
    processor.processBlock (buffer, midi);

    EnvelopeDisplay view (processor);
    view.setSize (610, 254);

    std::atomic<bool> holding { false }, released { false };
    std::thread audio ([&]
    {
        const juce::ScopedLock lock (processor.getCallbackLock());
        holding = true;
        std::this_thread::sleep_for (std::chrono::milliseconds (500));
        released = true;
    });

    while (! holding)
        std::this_thread::yield();

    // A tick of the editor's timer and the paint after it.
    view.followProcessor();
    const auto drawing = paintView (view);
    const bool paintedWhileHeld = ! released;
    audio.join();

    EXPECT_TRUE (paintedWhileHeld);
    EXPECT_EQ (EnvelopeDisplayMarkers::markerCores (drawing).size(), 1u);
}
