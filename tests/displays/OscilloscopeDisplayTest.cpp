#include "support/BlockRunner.h"

#include "editor/PluginEditor.h"
#include "support/ComponentSearch.h"
#include "support/Drawing.h"
#include "support/Glyphs.h"
#include "support/PaintView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

// The math scope: bezel, screen, grid, the trail in its three styles, the
// beam spot, the head-up display and the disabled look, painted from
// hand-built trails and snapshots; then the trail rules as the editor's timer
// drives them while the processor plays.
//
// The view is checked at the size its page gives it, 472 × 554. By hand:
// circle area (8, 85, 456, 461), bezel B = (8, 87.5, 456, 456), screen
// S = B reduced by 19 = (27, 106.5, 418, 418), centre c = (floor (27 + 209) + 0.5,
// floor (106.5 + 209) + 0.5) = (236.5, 315.5), grid side G = floor (418 − 94) = 324,
// half = 162, grid square (74.5, 153.5, 324, 324). A coordinate (x, y) lands at
// (236.5 + 162 x, 315.5 − 162 y) at scale 1.

namespace
{
using Scope = QuillmereAudioProcessorEditor::OscilloscopeDisplay;
using TrailPoint = Scope::TrailPoint;
using Page = QuillmereAudioProcessorEditor::Page;

constexpr int viewWidth = 472;
constexpr int viewHeight = 554;
constexpr float cx = 236.5f, cy = 315.5f, half = 162.0f;

// Trail segments are the green shapes drawn as 3-unit-thick lines; dots
// and the beam are circles, which are never that shape.
std::vector<juce::Rectangle<float>> middleSegmentLines (const Drawing& drawing)
{
    std::vector<juce::Rectangle<float>> result;
    for (const auto& path : drawing.pathsInRgb (0x84ff8c))
        if (const auto b = path.getBounds(); std::abs (b.getHeight() - 3.0f) < 0.01f && b.getWidth() > 20.0f)
            result.push_back (b);
    return result;
}

// The glyphs of texts drawn one after another.
std::vector<int> glyphsOf (std::initializer_list<const char*> texts, float height)
{
    std::vector<int> result;
    for (const auto* text : texts)
        for (const int glyph : ::glyphsOf (juce::String (text), height))
            result.push_back (glyph);
    return result;
}

::testing::AssertionResult hasBounds (const juce::Path& path, juce::Rectangle<float> expected, float tolerance = 0.01f)
{
    const auto b = path.getBounds();
    if (std::abs (b.getX() - expected.getX()) < tolerance && std::abs (b.getY() - expected.getY()) < tolerance
        && std::abs (b.getWidth() - expected.getWidth()) < tolerance && std::abs (b.getHeight() - expected.getHeight()) < tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "bounds " << b.toString() << ", expected " << expected.toString();
}

juce::Rectangle<float> circle (float x, float y, float diameter)
{
    return juce::Rectangle<float> (diameter, diameter).withCentre ({ x, y });
}

// Only the colours whose shapes sit at the given bounds.
std::vector<juce::uint32> coloursAt (const Drawing& drawing, juce::Rectangle<float> bounds)
{
    std::vector<juce::uint32> result;
    for (const auto& shape : drawing.shapes)
        if (shape.fill.isColour() && hasBounds (shape.path, bounds))
            result.push_back (shape.fill.colour.getARGB());
    return result;
}

bool containsAll (const std::vector<juce::uint32>& colours, std::initializer_list<juce::uint32> wanted)
{
    return std::all_of (wanted.begin(), wanted.end(), [&] (auto c) { return std::find (colours.begin(), colours.end(), c) != colours.end(); });
}
} // namespace

//==============================================================================
struct OscilloscopeDisplayTest : ProcessorFixture
{
    Scope view { processor };
    Scope::Snapshot snapshot {};  // what the view is shown at every paint

    void SetUp() override
    {
        view.setSize (viewWidth, viewHeight);
        snapshot.stepCount = 16;
        snapshot.stepNotes.fill (60);
    }

    Drawing paint (int width = viewWidth, int height = viewHeight)
    {
        view.showSnapshot (snapshot);
        return paintView (view, width, height);
    }

    // Writes consecutive ring entries from `first` on; the last becomes the
    // head. Entries before `first` are filled with invalid points, so the
    // ring's count then covers them too.
    void setTrail (std::vector<TrailPoint> points, int first = 0)
    {
        view.clearTrail();
        for (int index = 0; index < first; ++index)
            view.addPoint ({});
        for (const auto& point : points)
            view.addPoint (point);
    }

    // Four points in a row at y = 0.5: on screen x = 115, 196, 277, 358 and y = 234.5.
    void setRowOfFour (std::array<int, 4> steps, std::array<int, 4> notes)
    {
        std::vector<TrailPoint> points;
        for (int k = 0; k < 4; ++k)
            points.push_back ({ steps[static_cast<size_t> (k)], notes[static_cast<size_t> (k)], -0.75f + 0.5f * static_cast<float> (k), 0.5f, true });
        setTrail (points);
    }
};

TEST_F (OscilloscopeDisplayTest, DoesNotTakeClicksAndStartsWithTheProcessorsPattern)
{
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    Scope fresh { processor };
    bool self = true, children = true;
    fresh.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    const auto expected = processor.getEngine().patternSnapshot();
    EXPECT_EQ (fresh.getSnapshot().version, expected.version);
    EXPECT_NE (fresh.getSnapshot().version, 0u);
    EXPECT_EQ (fresh.getSnapshot().stepCount, 16);
    EXPECT_EQ (fresh.getTrailHead(), -1);
    EXPECT_EQ (fresh.getTrailCount(), 0);
    EXPECT_EQ (fresh.getLastTrailStep(), -1);
    EXPECT_TRUE (std::none_of (fresh.getTrail().begin(), fresh.getTrail().end(), [] (const TrailPoint& p) { return p.valid; }));
}

TEST_F (OscilloscopeDisplayTest, BezelAndRoundScreen)
{
    const auto drawing = paint();

    // Shadow: the bezel 4 lower, black at 0xC2.
    const auto shadow = drawing.pathsInColour (0xc2000000);
    ASSERT_EQ (shadow.size(), 1u);
    EXPECT_TRUE (hasBounds (shadow[0], { 8.0f, 91.5f, 456.0f, 456.0f }));

    // The two gradient fills: bezel and screen.
    const auto gradients = drawing.gradientBounds();
    ASSERT_EQ (gradients.size(), 2u);
    EXPECT_NEAR (gradients[0].getX(), 8.0f, 0.01f);
    EXPECT_NEAR (gradients[0].getY(), 87.5f, 0.01f);
    EXPECT_NEAR (gradients[0].getWidth(), 456.0f, 0.01f);
    EXPECT_NEAR (gradients[1].getX(), 27.0f, 0.01f);
    EXPECT_NEAR (gradients[1].getY(), 106.5f, 0.01f);
    EXPECT_NEAR (gradients[1].getWidth(), 418.0f, 0.01f);

    // Rings: a circle outline of width w covers its ellipse ± w / 2.
    const auto ringBounds = [] (float x, float y, float side, float inset, float line)
    {
        return juce::Rectangle<float> (x, y, side, side).reduced (inset).expanded (line / 2.0f);
    };
    ASSERT_EQ (drawing.pathsInColour (0x13ffffff).size(), 1u);
    EXPECT_TRUE (hasBounds (drawing.pathsInColour (0x13ffffff)[0], ringBounds (8, 87.5f, 456, 1, 1.2f)));
    ASSERT_EQ (drawing.pathsInColour (0x2e5c7660).size(), 1u);
    EXPECT_TRUE (hasBounds (drawing.pathsInColour (0x2e5c7660)[0], ringBounds (8, 87.5f, 456, 9, 2.2f)));
    ASSERT_EQ (drawing.pathsInColour (0x4c6ad678).size(), 1u);
    EXPECT_TRUE (hasBounds (drawing.pathsInColour (0x4c6ad678)[0], ringBounds (27, 106.5f, 418, 0, 1.3f)));
    ASSERT_EQ (drawing.pathsInColour (0x8f000000).size(), 1u);
    EXPECT_TRUE (hasBounds (drawing.pathsInColour (0x8f000000)[0], ringBounds (27, 106.5f, 418, 2, 3.0f)));
    ASSERT_EQ (drawing.pathsInColour (0x09ffffff).size(), 1u);
    EXPECT_TRUE (hasBounds (drawing.pathsInColour (0x09ffffff)[0], ringBounds (27, 106.5f, 418, 5, 1.0f)));

    // Pixels. Outside the bezel nothing is drawn.
    EXPECT_EQ (drawing.pixel (2, 300).getAlpha(), 0);

    // Below the bezel (bottom 543.5) the shadow shows (bottom 547.5).
    const auto belowBezel = drawing.pixel (236, 545);
    EXPECT_NEAR (belowBezel.getAlpha(), 0xc2, 3);
    EXPECT_LE (belowBezel.getRed() + belowBezel.getGreen() + belowBezel.getBlue(), 3);

    // Bezel at (13, 315): gradient position ((13.5 − 8) + (315.5 − 87.5)) / 912
    // = 0.256, i.e. 0.853 of the way from 0xFF323A34 to 0xFF181E1A.
    const auto bezel = drawing.pixel (13, 315);
    EXPECT_EQ (bezel.getAlpha(), 255);
    EXPECT_NEAR (bezel.getRed(), 28, 2);
    EXPECT_NEAR (bezel.getGreen(), 34, 2);
    EXPECT_NEAR (bezel.getBlue(), 30, 2);

    // Screen at (261, 300), between grid and scan lines: position
    // (234.5 + 194) / 836 = 0.513, just past the 0.48 stop 0xFF041008 towards 0xFF010602.
    const auto screen = drawing.pixel (261, 300);
    EXPECT_NEAR (screen.getRed(), 4, 1);
    EXPECT_NEAR (screen.getGreen(), 15, 1);
    EXPECT_NEAR (screen.getBlue(), 8, 1);
}

TEST_F (OscilloscopeDisplayTest, GridCentreMarkAndScanLines)
{
    const auto drawing = paint();

    // Axes (j = 0): x = round (236.5) = 236 and y = round (315.5) = 316 (exact
    // halves go to the even neighbour).
    const auto axes = drawing.pathsInColour (0x4c5ab268);
    ASSERT_EQ (axes.size(), 2u);
    EXPECT_TRUE (hasBounds (axes[0], { 236.0f, 153.5f, 1.0f, 324.0f }));
    EXPECT_TRUE (hasBounds (axes[1], { 74.5f, 316.0f, 324.0f, 1.0f }));

    // Every fifth line, j = −10, −5, 5, 10: 236.5 + 16.2 j and 315.5 + 16.2 j rounded.
    const auto fifths = drawing.pathsInColour (0x205ab268);
    ASSERT_EQ (fifths.size(), 8u);
    const float columns[] = { 74.0f, 156.0f, 318.0f, 398.0f };
    const float rows[] = { 154.0f, 234.0f, 396.0f, 478.0f };
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (hasBounds (fifths[i], { columns[i], 153.5f, 1.0f, 324.0f }));
        EXPECT_TRUE (hasBounds (fifths[i + 4], { 74.5f, rows[i], 324.0f, 1.0f }));
    }

    // The rest: sixteen each way, in j order (−9 … −6, −4 … −1, 1 … 4, 6 … 9);
    // j = −1 and 1 sit at round (220.3) = 220 and round (252.7) = 253, and the
    // row j = 1 at round (331.7) = 332.
    const auto fine = drawing.pathsInColour (0x095ab268);
    ASSERT_EQ (fine.size(), 32u);
    EXPECT_TRUE (hasBounds (fine[7], { 220.0f, 153.5f, 1.0f, 324.0f }));
    EXPECT_TRUE (hasBounds (fine[8], { 253.0f, 153.5f, 1.0f, 324.0f }));
    EXPECT_TRUE (hasBounds (fine[16 + 8], { 74.5f, 332.0f, 324.0f, 1.0f }));

    // Centre mark: a 5-unit circle around c, 1 wide.
    ASSERT_EQ (drawing.pathsInColour (0x5284ff8c).size(), 1u);
    EXPECT_TRUE (hasBounds (drawing.pathsInColour (0x5284ff8c)[0], circle (cx, cy, 6.0f)));

    // Scan lines every 3 units from S.y = 106.5 while below 524.5: 140 lines,
    // the first at round (106.5) = 106, the second at round (109.5) = 110.
    const auto scan = drawing.pathsInColour (0x0e000000);
    ASSERT_EQ (scan.size(), 140u);
    EXPECT_TRUE (hasBounds (scan[0], { 27.0f, 106.0f, 418.0f, 1.0f }));
    EXPECT_TRUE (hasBounds (scan[1], { 27.0f, 110.0f, 418.0f, 1.0f }));
    EXPECT_TRUE (hasBounds (scan[139], { 27.0f, 524.0f, 418.0f, 1.0f }));
}

TEST_F (OscilloscopeDisplayTest, DotsStyleFadesOlderPointsAndLeavesTheNewestToTheBeam)
{
    setValue ("scopeTriggerMode", 2.0f);  // dots
    setValue ("scopePersistence", 0.5f);
    setTrail ({ { 0, 60, 0.0f, 0.0f, true }, { 1, 62, 0.5f, 0.5f, true }, { 2, 64, -0.5f, 0.25f, true } });
    const auto drawing = paint();

    // Ages 0, 0.5, 1. e2 = 2.5 × 0.5 + 1.2 = 2.45, strength 0.46, size 4:
    // the middle point has b = 0.5^2.45 × 0.46 = 0.0842, alphas round (21.47) = 0x15
    // for the 4-unit dot and round (2.15) = 0x02 for its 16-unit halo, at (317.5, 234.5).
    EXPECT_EQ (coloursAt (drawing, circle (317.5f, 234.5f, 4.0f)), (std::vector<juce::uint32> { 0x1584ff8c }));
    EXPECT_EQ (coloursAt (drawing, circle (317.5f, 234.5f, 16.0f)), (std::vector<juce::uint32> { 0x0284ff8c }));

    // The oldest (age 0, so b ≈ 0) is drawn fully transparent at the centre.
    EXPECT_EQ (coloursAt (drawing, circle (cx, cy, 4.0f)), (std::vector<juce::uint32> { 0x0084ff8c }));

    // The newest, at (155.5, 275), gets no dot, and dots join nothing.
    EXPECT_TRUE (coloursAt (drawing, circle (155.5f, 275.0f, 4.0f)).empty());
    EXPECT_TRUE (coloursAt (drawing, circle (155.5f, 275.0f, 16.0f)).empty());
    EXPECT_TRUE (middleSegmentLines (drawing).empty());

    // Four dot circles plus the centre mark; no beam, as no note is live.
    EXPECT_EQ (drawing.pathsInRgb (0x84ff8c).size(), 5u);
}

TEST_F (OscilloscopeDisplayTest, LineStyleJoinsPointsWithFadingThinLines)
{
    setValue ("scopeTriggerMode", 0.0f);  // line
    setValue ("scopePersistence", 1.0f);
    setRowOfFour ({ 0, 1, 2, 3 }, { 60, 62, 64, 65 });
    const auto drawing = paint();

    // p = 1: e = 1.35, fade = 0.58; ages 1/3, 2/3, 1 for the three segments:
    // a = 0.1316, 0.3355, 0.58. Alphas 0.045 a, 0.14 a, 0.52 a, times 255, rounded.
    struct Segment { float left, right; juce::uint32 glow, middle, core; };
    const Segment segments[] = {
        { 115.0f, 196.0f, 0x0284ff8c, 0x0584ff8c, 0x1184ff8c },
        { 196.0f, 277.0f, 0x0484ff8c, 0x0c84ff8c, 0x2c84ff8c },
        { 277.0f, 358.0f, 0x0784ff8c, 0x1584ff8c, 0x4d84ff8c },
    };

    for (const auto& s : segments)
    {
        const float width = s.right - s.left;
        // Line thicknesses 6, 3 and 1.15, centred on y = 234.5.
        EXPECT_TRUE (containsAll (coloursAt (drawing, { s.left, 231.5f, width, 6.0f }), { s.glow })) << s.left;
        EXPECT_TRUE (containsAll (coloursAt (drawing, { s.left, 233.0f, width, 3.0f }), { s.middle })) << s.left;
        EXPECT_TRUE (containsAll (coloursAt (drawing, { s.left, 234.5f - 0.575f, width, 1.15f }), { s.core })) << s.left;
    }
    EXPECT_EQ (middleSegmentLines (drawing).size(), 3u);

    // Line-style dots: e2 = 1.2, strength 0.22, size 2.6. The point of age 2/3
    // at x = 277 has b = (2/3)^1.2 × 0.22 = 0.1352: alpha 0x22, halo 0x03.
    EXPECT_EQ (coloursAt (drawing, circle (277.0f, 234.5f, 2.6f)), (std::vector<juce::uint32> { 0x2284ff8c }));
    EXPECT_EQ (coloursAt (drawing, circle (277.0f, 234.5f, 10.4f)), (std::vector<juce::uint32> { 0x0384ff8c }));
    EXPECT_EQ (coloursAt (drawing, circle (196.0f, 234.5f, 2.6f)), (std::vector<juce::uint32> { 0x0f84ff8c }));
    EXPECT_TRUE (coloursAt (drawing, circle (358.0f, 234.5f, 2.6f)).empty());

    // On screen the newest segment's core shows green on the dark screen.
    const auto onLine = drawing.pixel (330, 234);
    EXPECT_GT (onLine.getGreen(), onLine.getRed() + 10);
    EXPECT_GT (onLine.getGreen(), drawing.pixel (330, 240).getGreen() + 10);
}

TEST_F (OscilloscopeDisplayTest, CometStyleHasAWiderGlowAndCore)
{
    setValue ("scopeTriggerMode", 1.0f);
    setValue ("scopePersistence", 1.0f);
    setRowOfFour ({ 0, 1, 2, 3 }, { 60, 62, 64, 65 });
    const auto drawing = paint();

    // Same alphas as the line style; thicknesses 10, 3, 1.65.
    EXPECT_TRUE (containsAll (coloursAt (drawing, { 277.0f, 229.5f, 81.0f, 10.0f }), { 0x0784ff8c }));
    EXPECT_TRUE (containsAll (coloursAt (drawing, { 277.0f, 233.0f, 81.0f, 3.0f }), { 0x1584ff8c }));
    EXPECT_TRUE (containsAll (coloursAt (drawing, { 277.0f, 234.5f - 0.825f, 81.0f, 1.65f }), { 0x4d84ff8c }));
    EXPECT_EQ (coloursAt (drawing, circle (277.0f, 234.5f, 2.6f)), (std::vector<juce::uint32> { 0x2284ff8c }));
}

TEST_F (OscilloscopeDisplayTest, PersistenceShapesTheFade)
{
    setValue ("scopeTriggerMode", 0.0f);
    setValue ("scopePersistence", 0.0f);
    setRowOfFour ({ 0, 1, 2, 3 }, { 60, 62, 64, 65 });
    const auto drawing = paint();

    // p = 0: e = 4.35, fade = 0.16. Newest segment a = 0.16: core 0.52 × 0.16 × 255
    // = 21.2 → 0x15; the middle one a = (2/3)^4.35 × 0.16 = 0.0272: core 0x04.
    EXPECT_TRUE (containsAll (coloursAt (drawing, { 277.0f, 234.5f - 0.575f, 81.0f, 1.15f }), { 0x1584ff8c }));
    EXPECT_TRUE (containsAll (coloursAt (drawing, { 196.0f, 234.5f - 0.575f, 81.0f, 1.15f }), { 0x0484ff8c }));
}

TEST_F (OscilloscopeDisplayTest, ARestBreaksTheLineOnBothSidesAndHasNoDot)
{
    setValue ("scopeTriggerMode", 0.0f);
    setValue ("scopePersistence", 1.0f);
    setRowOfFour ({ 0, 1, 2, 3 }, { 60, 62, -1, 65 });
    const auto drawing = paint();

    const auto lines = middleSegmentLines (drawing);
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_NEAR (lines[0].getX(), 115.0f, 0.01f);
    EXPECT_NEAR (lines[0].getRight(), 196.0f, 0.01f);

    // The rest at x = 277 still ages as the third of four, but shows no dot.
    EXPECT_TRUE (coloursAt (drawing, circle (277.0f, 234.5f, 2.6f)).empty());
    EXPECT_EQ (coloursAt (drawing, circle (196.0f, 234.5f, 2.6f)), (std::vector<juce::uint32> { 0x0f84ff8c }));
}

TEST_F (OscilloscopeDisplayTest, AWrapBreaksTheLineExceptForClosedGeometryCurves)
{
    setValue ("scopeTriggerMode", 0.0f);
    setRowOfFour ({ 14, 15, 0, 1 }, { 60, 62, 64, 65 });

    const auto segmentsFor = [this] (int family, int formula)
    {
        snapshot.family = family;
        snapshot.formula = formula;
        std::vector<float> lefts;
        for (const auto& line : middleSegmentLines (paint()))
            lefts.push_back (line.getX());
        return lefts;
    };

    // Waves Sine: 15 → 0 is a wrap, so the middle segment is missing.
    EXPECT_EQ (segmentsFor (0, 0), (std::vector<float> { 115.0f, 277.0f }));
    // Geometry Parabola is open.
    EXPECT_EQ (segmentsFor (1, 2), (std::vector<float> { 115.0f, 277.0f }));
    // Circle, Lissajous, Rose Curve and Torus Knot close on themselves.
    for (const int closed : { 0, 1, 4, 8, 9, 10, 11, 12, 13, 14, 16, 18, 19 })
        EXPECT_EQ (segmentsFor (1, closed), (std::vector<float> { 115.0f, 196.0f, 277.0f })) << closed;
    for (const int open : { 3, 5, 6, 7, 15, 17 })
        EXPECT_EQ (segmentsFor (1, open), (std::vector<float> { 115.0f, 277.0f })) << open;
    // The same formula index in another family is not a closed curve.
    EXPECT_EQ (segmentsFor (3, 0), (std::vector<float> { 115.0f, 277.0f }));
}

TEST_F (OscilloscopeDisplayTest, TrailLengthConsidersOnlyTheNewestEntriesAcrossTheRingsEnd)
{
    setValue ("scopeTimebase", 0.0f);  // 4 points
    setValue ("scopeTriggerMode", 2.0f);
    setValue ("scopePersistence", 1.0f);

    // Six steps at x = −0.75 + 0.25 k, y = 0, written at ring indices 124 … 127, 0, 1.
    std::vector<TrailPoint> points;
    for (int k = 0; k < 6; ++k)
        points.push_back ({ k, 60 + k, -0.75f + 0.25f * static_cast<float> (k), 0.0f, true });
    setTrail (points, 124);
    ASSERT_EQ (view.getTrailHead(), 1);
    const auto drawing = paint();

    // Steps 2 … 5 are considered with ages 0, 1/3, 2/3, 1; the newest has no dot.
    // Dots style, p = 1: e2 = 1.2, strength 0.46: age 1/3 → 0x1F, age 2/3 → 0x48.
    EXPECT_EQ (coloursAt (drawing, circle (196.0f, cy, 4.0f)), (std::vector<juce::uint32> { 0x0084ff8c }));
    EXPECT_EQ (coloursAt (drawing, circle (cx, cy, 4.0f)), (std::vector<juce::uint32> { 0x1f84ff8c }));
    EXPECT_EQ (coloursAt (drawing, circle (277.0f, cy, 4.0f)), (std::vector<juce::uint32> { 0x4884ff8c }));
    for (const float x : { 115.0f, 155.5f, 317.5f })
        EXPECT_TRUE (coloursAt (drawing, circle (x, cy, 4.0f)).empty()) << x;
}

TEST_F (OscilloscopeDisplayTest, InvalidEntriesKeepTheirPlaceInTheFade)
{
    setValue ("scopeTriggerMode", 2.0f);
    setValue ("scopePersistence", 1.0f);
    setTrail ({ { 0, 60, -0.75f, 0.0f, true }, {}, { 2, 62, -0.25f, 0.0f, true }, { 3, 63, 0.0f, 0.0f, true } });
    const auto drawing = paint();

    // Still four positions: the second valid point is at age 2/3, not 1/2.
    EXPECT_EQ (coloursAt (drawing, circle (196.0f, cy, 4.0f)), (std::vector<juce::uint32> { 0x4884ff8c }));
}

TEST_F (OscilloscopeDisplayTest, BeamSpotAndCoordinateScale)
{
    setValue ("scopeGain", 2.0f);
    snapshot.liveNote = 60;
    snapshot.liveX = 0.8f;    // × 2 = 1.6: held at the grid's right edge
    snapshot.liveY = -0.25f;  // × 2 = −0.5: 81 below the centre
    setTrail ({ { 0, 60, -3.0f, 0.0f, true }, { 1, 62, 0.0f, 3.0f, true } });
    const auto drawing = paint();

    // Default point size 0.35: d = 5 + 1.75 = 6.75, at (398.5, 396.5).
    const float bx = 398.5f, by = 396.5f;
    EXPECT_EQ (coloursAt (drawing, circle (bx, by, 5.2f * 6.75f)), (std::vector<juce::uint32> { 0x0b84ff8c }));
    EXPECT_EQ (coloursAt (drawing, circle (bx, by, 2.8f * 6.75f)), (std::vector<juce::uint32> { 0x2484ff8c }));
    EXPECT_EQ (coloursAt (drawing, circle (bx, by, 6.75f)), (std::vector<juce::uint32> { 0xfa84ff8c }));
    EXPECT_EQ (coloursAt (drawing, circle (bx, by, 2.0f)), (std::vector<juce::uint32> { 0xd1ffffff }));

    // Trail coordinates stick to the grid's edge too: (−3, 0) → (74.5, 315.5),
    // and the comet line runs from there to (0, 3) → (236.5, 153.5).
    EXPECT_FALSE (coloursAt (drawing, circle (74.5f, cy, 2.6f)).empty());
    bool joined = false;
    // Comet style, p = 0.72: the newest segment has a = 0.42 × 0.72 + 0.16 = 0.4624,
    // so its core is 0.52 × 0.4624 × 255 = 61.3 → 0x3D.
    for (const auto& path : drawing.pathsInColour (0x3d84ff8c))
        joined = joined || (path.contains (155.5f, 234.5f) && path.getBounds().getX() < 75.0f && path.getBounds().getY() < 154.0f);
    EXPECT_TRUE (joined);

    // On screen: the beam's white core.
    const auto core = drawing.pixel (398, 396);
    EXPECT_GT (core.getGreen(), 230);
    EXPECT_GT (core.getRed(), 150);
}

TEST_F (OscilloscopeDisplayTest, PointSizeAndScaleLimits)
{
    snapshot.liveNote = 60;
    snapshot.liveX = 1.0f;
    snapshot.liveY = 0.0f;

    const auto beamAt = [this] (float x, float d)
    {
        const auto drawing = paint();
        return coloursAt (drawing, circle (x, cy, d)) == std::vector<juce::uint32> { 0xfa84ff8c };
    };

    writeRaw ("scopeTriggerLevel", 1.7f);  // above 1 counts as 1: d = 10
    EXPECT_TRUE (beamAt (398.5f, 10.0f));
    writeRaw ("scopeTriggerLevel", -0.2f);  // negative: d = 5
    EXPECT_TRUE (beamAt (398.5f, 5.0f));
    writeRaw ("scopeTriggerLevel", 0.0f);
    EXPECT_TRUE (beamAt (398.5f, 5.0f));

    // A scale below 0.5 counts as 0.5: x = 1 lands half-way out, at 317.5.
    writeRaw ("scopeGain", 0.2f);
    EXPECT_TRUE (beamAt (317.5f, 5.0f));
    // Above 4 counts as 4.
    snapshot.liveX = 0.2f;
    writeRaw ("scopeGain", 9.0f);
    EXPECT_TRUE (beamAt (cx + 0.8f * half, 5.0f));
}

TEST_F (OscilloscopeDisplayTest, NoBeamForARest)
{
    snapshot.liveNote = -1;
    snapshot.liveX = 0.3f;
    const auto drawing = paint();
    EXPECT_TRUE (drawing.pathsInColour (0xfa84ff8c).empty());
    EXPECT_TRUE (drawing.pathsInColour (0xd1ffffff).empty());
}

TEST_F (OscilloscopeDisplayTest, HeadUpDisplayPanelAndDividers)
{
    const auto drawing = paint();

    // Wh = 456 − 20 = 436.
    ASSERT_EQ (drawing.pathsInColour (0x57000000).size(), 1u);
    EXPECT_TRUE (hasBounds (drawing.pathsInColour (0x57000000)[0], { 18.0f, 21.5f, 436.0f, 58.0f }));
    ASSERT_EQ (drawing.pathsInColour (0x21489e58).size(), 1u);
    EXPECT_TRUE (hasBounds (drawing.pathsInColour (0x21489e58)[0], { 18.0f, 20.0f, 436.0f, 58.0f }));
    ASSERT_EQ (drawing.pathsInColour (0x3874e884).size(), 1u);
    EXPECT_TRUE (hasBounds (drawing.pathsInColour (0x3874e884)[0], { 18.0f, 20.0f, 436.0f, 58.0f }, 0.05f));

    const auto dividers = drawing.pathsInColour (0x1f74e884);
    ASSERT_EQ (dividers.size(), 2u);
    EXPECT_TRUE (hasBounds (dividers[0], { 236.0f, 26.0f, 1.0f, 46.0f }));
    EXPECT_TRUE (hasBounds (dividers[1], { 26.0f, 49.0f, 420.0f, 1.0f }));
}

TEST_F (OscilloscopeDisplayTest, NarrowViewsKeepThePanelWithEmptyCells)
{
    // 56 wide: Wh = 20, cells of zero width; the horizontal divider is 4 long.
    {
        const auto drawing = paint (56, viewHeight);
        ASSERT_EQ (drawing.pathsInColour (0x21489e58).size(), 1u);
        EXPECT_TRUE (hasBounds (drawing.pathsInColour (0x21489e58)[0], { 18.0f, 20.0f, 20.0f, 58.0f }));
        const auto dividers = drawing.pathsInColour (0x1f74e884);
        ASSERT_EQ (dividers.size(), 2u);
        EXPECT_TRUE (hasBounds (dividers[0], { 28.0f, 26.0f, 1.0f, 46.0f }));
        EXPECT_TRUE (hasBounds (dividers[1], { 26.0f, 49.0f, 4.0f, 1.0f }));
        EXPECT_TRUE (drawing.glyphIndicesInColour (0xeb92f89c).empty());
    }

    // 52 wide: Wh = 16, and 18 + 16 − 8 is not beyond 26, so no horizontal divider.
    {
        const auto drawing = paint (52, viewHeight);
        ASSERT_EQ (drawing.pathsInColour (0x21489e58).size(), 1u);
        const auto dividers = drawing.pathsInColour (0x1f74e884);
        ASSERT_EQ (dividers.size(), 1u);
        EXPECT_TRUE (hasBounds (dividers[0], { 26.0f, 26.0f, 1.0f, 46.0f }));
    }

    // Nothing to draw into at all.
    paint (0, 0);
    paint (10, 10);
}

TEST_F (OscilloscopeDisplayTest, HeadUpDisplayCells)
{
    snapshot.family = 1;
    snapshot.formula = 12;
    snapshot.liveNote = 61;
    const auto drawing = paint();

    EXPECT_EQ (drawing.glyphIndicesInColour (0x9e68cc76), glyphsOf ({ "PLANE", "TRAIL", "STYLE", "ACTIVE" }, 9.5f));
    EXPECT_EQ (drawing.glyphIndicesInColour (0xeb92f89c), glyphsOf ({ "GEOMETRY / ROSE CURVE", "16 POINTS", "COMET", "61" }, 12.0f));

    // Columns: Wc = 416, left 241.28 wide at x = 28, right at x = 269.28. A value
    // starts 4 + 52 + 3 units into its cell.
    const auto values = drawing.glyphsInColour (0xeb92f89c);
    ASSERT_FALSE (values.empty());
    EXPECT_NEAR (values.front().position.x, 87.0f, 1.5f);
    EXPECT_GT (values.front().position.y, 25.0f);
    EXPECT_LT (values.front().position.y, 47.0f);
    const auto active = std::find_if (values.begin(), values.end(), [] (const auto& glyph) { return glyph.position.y > 49.0f && glyph.position.x > 300.0f; });
    ASSERT_NE (active, values.end());
    EXPECT_NEAR (active->position.x, 328.0f, 1.5f);
    EXPECT_LT (active->position.y, 71.0f);
    const auto labels = drawing.glyphsInColour (0x9e68cc76);
    EXPECT_NEAR (labels.front().position.x, 32.0f, 1.5f);
}

TEST_F (OscilloscopeDisplayTest, NoteReadOutFollowsTheFormat)
{
    const auto activeValue = [this] (int note)
    {
        snapshot.liveNote = note;
        const auto all = paint().glyphIndicesInColour (0xeb92f89c);
        // Skip the other three values ("WAVES / SINE", "16 POINTS", "COMET").
        const auto skip = glyphsOf ({ "WAVES / SINE", "16 POINTS", "COMET" }, 12.0f).size();
        return std::vector<int> (all.begin() + static_cast<long> (std::min (skip, all.size())), all.end());
    };

    EXPECT_EQ (activeValue (61), glyphsOf ("61", 12.0f));
    setValue ("scopeChannel", 1.0f);
    EXPECT_EQ (activeValue (61), glyphsOf ("C#3", 12.0f));
    EXPECT_EQ (activeValue (60), glyphsOf ("C3", 12.0f));  // middle C is C3
    setValue ("scopeChannel", 2.0f);
    EXPECT_EQ (activeValue (61), glyphsOf ("61 C#3", 12.0f));
    setValue ("scopeChannel", 3.0f);
    EXPECT_EQ (activeValue (61), glyphsOf ("HIDDEN", 12.0f));
    EXPECT_EQ (activeValue (-1), glyphsOf ("--", 12.0f));  // a rest is "--", even when hidden
    setValue ("scopeChannel", 0.0f);
    EXPECT_EQ (activeValue (-1), glyphsOf ("--", 12.0f));
    EXPECT_EQ (activeValue (0), glyphsOf ("0", 12.0f));
    EXPECT_EQ (activeValue (128), glyphsOf ("--", 12.0f));

    // On hold the read-out says so.
    setValue ("scopeFreeze", 1.0f);
    EXPECT_EQ (activeValue (61), glyphsOf ("61  HOLD", 12.0f));
}

TEST_F (OscilloscopeDisplayTest, TrailAndStyleNamesFollowTheirParameters)
{
    setValue ("scopeTimebase", 4.0f);
    setValue ("scopeTriggerMode", 0.0f);
    EXPECT_EQ (paint().glyphIndicesInColour (0xeb92f89c), glyphsOf ({ "WAVES / SINE", "64 POINTS", "LINE", "--" }, 12.0f));

    setValue ("scopeTimebase", 0.0f);
    setValue ("scopeTriggerMode", 2.0f);
    EXPECT_EQ (paint().glyphIndicesInColour (0xeb92f89c), glyphsOf ({ "WAVES / SINE", "4 POINTS", "DOTS", "--" }, 12.0f));
}

TEST_F (OscilloscopeDisplayTest, AxisLabels)
{
    const auto drawing = paint();
    EXPECT_EQ (drawing.glyphIndicesInColour (0x9470d87c), glyphsOf ({ "-1 X", "+1 X", "+1 Y", "-1 Y" }, 8.2f));
    EXPECT_EQ (drawing.glyphIndicesInColour (0xad94f29e), glyphsOf ("0,0", 8.2f));

    const auto labels = drawing.glyphsInColour (0x9470d87c);
    ASSERT_FALSE (labels.empty());
    // "-1 X" from the grid's left edge, in the row below the centre (320.5 … 334.5).
    EXPECT_NEAR (labels.front().position.x, 74.5f, 1.5f);
    EXPECT_GT (labels.front().position.y, 320.5f);
    EXPECT_LT (labels.front().position.y, 334.5f);
    // "-1 Y" ends the list, just above the grid's bottom (463.5 … 477.5), right of the centre.
    EXPECT_GT (labels.back().position.x, 241.5f);
    EXPECT_GT (labels.back().position.y, 463.5f);
    EXPECT_LT (labels.back().position.y, 477.5f);

    const auto origin = drawing.glyphsInColour (0xad94f29e);
    ASSERT_FALSE (origin.empty());
    EXPECT_NEAR (origin.front().position.x, 242.5f, 1.5f);
}

TEST_F (OscilloscopeDisplayTest, WaitsForNotesOfTheCurrentSequenceOnly)
{
    const auto waiting = [this]
    {
        const auto drawing = paint();
        return drawing.glyphIndicesInColour (0x6b84f090) == glyphsOf ("WAITING FOR SEQUENCE NOTES", 13.0f);
    };

    EXPECT_FALSE (waiting());  // every step has a note

    snapshot.stepNotes.fill (-1);
    EXPECT_TRUE (waiting());

    // A note beyond the sequence's 16 steps does not count; one inside does.
    snapshot.stepNotes[20] = 60;
    EXPECT_TRUE (waiting());
    snapshot.stepNotes[15] = 60;
    EXPECT_FALSE (waiting());

    // Centred in the grid square.
    snapshot.stepNotes.fill (-1);
    const auto glyphs = paint().glyphsInColour (0x6b84f090);
    ASSERT_FALSE (glyphs.empty());
    EXPECT_NEAR ((glyphs.front().position.x + glyphs.back().position.x) / 2.0f, cx, 12.0f);
    EXPECT_NEAR (glyphs.front().position.y, cy + 4.0f, 6.0f);
}

TEST_F (OscilloscopeDisplayTest, DisabledScopeShowsOnlyTheEmptyScreen)
{
    setValue ("scopeEnabled", 0.0f);
    snapshot.liveNote = 60;
    snapshot.liveX = 0.0f;
    snapshot.liveY = 0.0f;
    snapshot.stepNotes.fill (-1);
    setRowOfFour ({ 0, 1, 2, 3 }, { 60, 62, 64, 65 });
    const auto drawing = paint();

    // No trail and no beam: the only green shape is the centre mark.
    const auto green = drawing.pathsInRgb (0x84ff8c);
    ASSERT_EQ (green.size(), 1u);
    EXPECT_EQ (drawing.pathsInColour (0x5284ff8c).size(), 1u);
    EXPECT_TRUE (drawing.pathsInColour (0xd1ffffff).empty());

    // The message replaces the waiting hint, and the plane reads OFF.
    EXPECT_EQ (drawing.glyphIndicesInColour (0x7584f090), glyphsOf ("MATH SCOPE OFF", 14.0f));
    EXPECT_TRUE (drawing.glyphIndicesInColour (0x6b84f090).empty());
    EXPECT_EQ (drawing.glyphIndicesInColour (0xeb92f89c), glyphsOf ({ "OFF", "16 POINTS", "COMET", "60" }, 12.0f));

    // The grid and rings are still there.
    EXPECT_EQ (drawing.pathsInColour (0x4c5ab268).size(), 2u);
    EXPECT_EQ (drawing.pathsInColour (0x4c6ad678).size(), 1u);

    // On screen the centre is dark where the beam's white core would be.
    EXPECT_LT (drawing.pixel (237, 314).getGreen(), 130);
}

TEST_F (OscilloscopeDisplayTest, AnEmptyStoredSnapshotGivesWayToTheProcessors)
{
    // The processor's own pattern is Waves / Sine.
    snapshot.family = 3;
    snapshot.formula = 0;
    snapshot.stepCount = 0;
    EXPECT_EQ (paint().glyphIndicesInColour (0xeb92f89c), glyphsOf ({ "WAVES / SINE", "16 POINTS", "COMET", "--" }, 12.0f));

    snapshot.stepCount = 1;
    EXPECT_EQ (paint().glyphIndicesInColour (0xeb92f89c), glyphsOf ({ "CHAOS / LOGISTIC", "16 POINTS", "COMET", "--" }, 12.0f));

    // Indices out of range are clamped: family 9 is Bitwise, formula 99 its last.
    snapshot.family = 9;
    snapshot.formula = 99;
    EXPECT_EQ (paint().glyphIndicesInColour (0xeb92f89c), glyphsOf ({ "BITWISE / DRAGON TURN", "16 POINTS", "COMET", "--" }, 12.0f));
}

//==============================================================================
// The trail as the editor's timer feeds it while the processor plays: one
// tick after every block, as a 33 ms timer would see 512-sample blocks at
// 48 kHz. At 120 BPM and sixteenths a step lasts 6000 samples, so every step
// is seen by several ticks.
struct OscilloscopeDisplayInEditor : BlockRunner
{
    std::unique_ptr<QuillmereAudioProcessorEditor> editor;
    Scope* scope = nullptr;

    struct Seen
    {
        int step, note;
        float x, y;
    };
    std::vector<Seen> seen;  // the live steps the ticks saw, each once

    void SetUp() override
    {
        prepare (48000.0, 512);
        editor = std::make_unique<QuillmereAudioProcessorEditor> (processor);
        scope = findDescendant<Scope> (*editor);
        ASSERT_NE (scope, nullptr);
        editor->switchToPage (Page::oscilloscope);
    }

    void TearDown() override { editor.reset(); }

    void tick()
    {
        const auto live = processor.getEngine().patternSnapshot();
        if (live.liveStep >= 0 && (seen.empty() || seen.back().step != live.liveStep))
            seen.push_back ({ live.liveStep, live.liveNote, live.liveX, live.liveY });
        editor->refreshFromProcessor();
    }

    void playBlocks (int count, std::initializer_list<std::pair<int, juce::MidiMessage>> firstEvents = {})
    {
        for (int i = 0; i < count; ++i)
        {
            if (i == 0)
                run (512, firstEvents);
            else
                run (512);
            tick();
        }
    }

    std::vector<TrailPoint> trailOldestFirst() const
    {
        std::vector<TrailPoint> result;
        for (int k = 0; k < scope->getTrailCount(); ++k)
            result.push_back (scope->getTrail()[static_cast<size_t> ((scope->getTrailHead() - scope->getTrailCount() + 1 + k + Scope::trailCapacity) % Scope::trailCapacity)]);
        return result;
    }
};

TEST_F (OscilloscopeDisplayInEditor, AppendsOnePointPerPlayedStep)
{
    tick();  // the first tick adopts the pattern's signature
    EXPECT_EQ (scope->getTrailCount(), 0);
    EXPECT_EQ (scope->getTrailHead(), -1);
    seen.clear();

    // 47 blocks = 24064 samples: steps start at 0, 6000, 12000, 18000 and 24000.
    playBlocks (47, { { 0, on (60) } });

    ASSERT_EQ (seen.size(), 5u);
    EXPECT_EQ (scope->getTrailCount(), 5);
    EXPECT_EQ (scope->getTrailHead(), 4);
    EXPECT_EQ (scope->getLastTrailStep(), 4);

    const auto trail = trailOldestFirst();
    for (size_t k = 0; k < 5; ++k)
    {
        EXPECT_TRUE (trail[k].valid);
        EXPECT_EQ (trail[k].step, static_cast<int> (k));
        EXPECT_EQ (trail[k].note, seen[k].note);
        EXPECT_EQ (trail[k].x, seen[k].x);
        EXPECT_EQ (trail[k].y, seen[k].y);
    }
    EXPECT_FALSE (scope->getTrail()[5].valid);

    // The scope paints from the snapshot the timer stored last.
    EXPECT_EQ (scope->getSnapshot().liveStep, 4);
    EXPECT_EQ (scope->getSnapshot().version, processor.getEngine().patternSnapshot().version);
}

TEST_F (OscilloscopeDisplayInEditor, TheRingWrapsAfter128Steps)
{
    setValue ("steps", 64.0f);
    run (512);  // the new step count takes effect before the trail adopts the pattern
    tick();
    playBlocks (1, { { 0, on (60) } });

    // 140 steps at 6000 samples each.
    playBlocks (140 * 6000 / 512 + 2);
    EXPECT_EQ (scope->getTrailCount(), 128);
    EXPECT_GE (seen.size(), 140u);

    // The newest entry is the step last seen, at the head; the one before it
    // the step seen before.
    const auto& newest = scope->getTrail()[static_cast<size_t> (scope->getTrailHead())];
    EXPECT_EQ (newest.step, seen.back().step);
    const auto& previous = scope->getTrail()[static_cast<size_t> ((scope->getTrailHead() + 127) % 128)];
    EXPECT_EQ (previous.step, seen[seen.size() - 2].step);
    EXPECT_EQ (scope->getTrailHead(), static_cast<int> ((seen.size() - 1) % 128));
}

TEST_F (OscilloscopeDisplayInEditor, ANewPatternEmptiesTheTrailBeforeTheNextPoint)
{
    tick();
    playBlocks (30, { { 0, on (60) } });
    ASSERT_GE (scope->getTrailCount(), 2);
    const auto oldSignature = scope->getTrailSignature();
    const auto oldVersion = scope->getSnapshot().version;

    // A new step count invalidates the pattern in the next block.
    setValue ("steps", 8.0f);
    run (512);
    tick();

    EXPECT_EQ (scope->getTrailHead(), -1);
    EXPECT_EQ (scope->getTrailCount(), 0);
    EXPECT_EQ (scope->getLastTrailStep(), -1);
    for (const auto& entry : scope->getTrail())
    {
        EXPECT_FALSE (entry.valid);
        EXPECT_EQ (entry.step, -1);
        EXPECT_EQ (entry.note, -1);
        EXPECT_EQ (entry.x, 0.0f);
        EXPECT_EQ (entry.y, 0.0f);
    }
    EXPECT_NE (scope->getTrailSignature(), oldSignature);
    EXPECT_NE (scope->getSnapshot().version, oldVersion);
    EXPECT_EQ (scope->getSnapshot().stepCount, 8);

    // The following tick, with the same pattern, appends again.
    run (512);
    tick();
    EXPECT_EQ (scope->getTrailCount(), 1);
    EXPECT_EQ (scope->getTrailHead(), 0);
    EXPECT_TRUE (scope->getTrail()[0].valid);
}

TEST_F (OscilloscopeDisplayInEditor, AChangeOfFamilyAlsoEmptiesTheTrail)
{
    tick();
    playBlocks (20, { { 0, on (60) } });
    ASSERT_GE (scope->getTrailCount(), 1);

    setValue ("mathFamily", 3.0f);
    run (512);
    tick();
    EXPECT_EQ (scope->getTrailCount(), 0);
    EXPECT_EQ (scope->getSnapshot().family, 3);
}

TEST_F (OscilloscopeDisplayInEditor, FreezeHoldsTrailAndSnapshot)
{
    tick();
    playBlocks (20, { { 0, on (60) } });
    const auto heldTrail = trailOldestFirst();
    const int heldHead = scope->getTrailHead();
    const int heldStep = scope->getSnapshot().liveStep;
    ASSERT_GE (heldTrail.size(), 2u);

    setValue ("scopeFreeze", 1.0f);
    playBlocks (40);  // about four more steps play
    ASSERT_NE (processor.getEngine().patternSnapshot().liveStep, heldStep);

    EXPECT_EQ (scope->getTrailHead(), heldHead);
    EXPECT_EQ (static_cast<size_t> (scope->getTrailCount()), heldTrail.size());
    EXPECT_EQ (scope->getSnapshot().liveStep, heldStep);
    const auto now = trailOldestFirst();
    for (size_t k = 0; k < heldTrail.size(); ++k)
        EXPECT_EQ (now[k].step, heldTrail[k].step);

    // Even a new pattern does not clear a frozen trail.
    setValue ("steps", 8.0f);
    run (512);
    tick();
    EXPECT_EQ (static_cast<size_t> (scope->getTrailCount()), heldTrail.size());

    // Released, the scope catches up: the new pattern resets the trail.
    setValue ("scopeFreeze", 0.0f);
    tick();
    EXPECT_EQ (scope->getTrailCount(), 0);
    EXPECT_EQ (scope->getSnapshot().stepCount, 8);
}

TEST_F (OscilloscopeDisplayInEditor, TurningTheScopeOffEmptiesTheCountButKeepsTheEntries)
{
    tick();
    playBlocks (20, { { 0, on (60) } });
    ASSERT_GE (scope->getTrailCount(), 2);
    const auto firstEntry = scope->getTrail()[0];

    setValue ("scopeEnabled", 0.0f);
    playBlocks (15);
    EXPECT_EQ (scope->getTrailHead(), -1);
    EXPECT_EQ (scope->getTrailCount(), 0);
    EXPECT_EQ (scope->getLastTrailStep(), -1);
    EXPECT_TRUE (scope->getTrail()[0].valid);
    EXPECT_EQ (scope->getTrail()[0].step, firstEntry.step);
    EXPECT_TRUE (scope->getTrail()[1].valid);

    // Back on with the same pattern: the newest step starts the trail at index 0.
    setValue ("scopeEnabled", 1.0f);
    tick();
    EXPECT_EQ (scope->getTrailHead(), 0);
    EXPECT_EQ (scope->getTrailCount(), 1);
    EXPECT_EQ (scope->getTrail()[0].step, processor.getEngine().patternSnapshot().liveStep);
}

TEST_F (OscilloscopeDisplayInEditor, OnlyTheScopePageFeedsTheTrail)
{
    tick();
    playBlocks (15, { { 0, on (60) } });
    const int count = scope->getTrailCount();
    ASSERT_GE (count, 1);

    editor->switchToPage (Page::core);
    playBlocks (30);
    EXPECT_EQ (scope->getTrailCount(), count);
}

TEST_F (OscilloscopeDisplayInEditor, PaintsTheLiveStepAsTheBeam)
{
    tick();
    playBlocks (20, { { 0, on (60) } });
    const auto& live = scope->getSnapshot();
    ASSERT_GE (live.liveStep, 0);

    scope->setSize (viewWidth, viewHeight);
    const auto drawing = paintView (*scope);
    const bool sounding = live.liveNote >= 0;
    const auto beam = circle (cx + std::clamp (live.liveX, -1.0f, 1.0f) * half, cy - std::clamp (live.liveY, -1.0f, 1.0f) * half, 6.75f);
    EXPECT_EQ (coloursAt (drawing, beam) == std::vector<juce::uint32> { 0xfa84ff8c }, sounding);
}
