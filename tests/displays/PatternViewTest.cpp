#include "editor/PluginEditor.h"
#include "support/ScopedTemporaryFolder.h"
#include "export/MidiExport.h"
#include "support/Drawing.h"
#include "support/Glyphs.h"
#include "support/MouseEvents.h"
#include "support/PaintView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// The math display view: its layout, colours and texts (recorded from a
// software renderer that remembers every filled shape and glyph with its fill,
// plus a few pixels), and the export button's mouse handling with the drag
// start replaced, so a drag can be followed without a window system.
//
// Hand-worked layout of the 586 x 252 view (its CORE page bounds): card
// (10, 10, 566, 232); content (28, 20, 530, 212); notes section from
// 232 - 0.36 * 232 = 148.48 to 232; plot section 42 ... 141.48 reduced by 4 to
// 46 ... 137.48 (91.48 high); bar strip 0.18 * 91.48 = 16.4664 high, from
// 121.0136 to 137.48; curve area 46 ... 118.0136 (72.0136 high, middle
// 82.0068), from x = 34, PW = 518; export button (474, 211, 102, 25); step grid
// from x = 28, 466 - 28 = 438 wide, from y = 148.48 + 4 + 14 = 166.48 to 232.

namespace
{

using Snapshot = PatternSnapshot;

constexpr float curveLeft = 34.0f, curveWidth = 518.0f, curveTop = 46.0f, curveHeight = 72.0136f, curveMiddle = 82.0068f;
constexpr float stripBottom = 137.48f, stripHeight = 16.4664f;
constexpr float gridLeft = 28.0f, gridTop = 166.48f, gridWidth = 438.0f, gridHeight = 65.52f;

void expectBoundsNear (juce::Rectangle<float> actual, float x, float y, float w, float h, float tolerance, const char* what)
{
    EXPECT_NEAR (actual.getX(), x, tolerance) << what;
    EXPECT_NEAR (actual.getY(), y, tolerance) << what;
    EXPECT_NEAR (actual.getWidth(), w, tolerance) << what;
    EXPECT_NEAR (actual.getHeight(), h, tolerance) << what;
}

std::vector<int> repeated (const std::vector<int>& glyphs, int times)
{
    std::vector<int> result;
    for (int i = 0; i < times; ++i)
        result.insert (result.end(), glyphs.begin(), glyphs.end());
    return result;
}


int countMidiFiles (const juce::File& folder)
{
    return folder.getNumberOfChildFiles (juce::File::findFiles, "*.mid");
}
} // namespace

//==============================================================================
struct PatternViewCard : ::testing::Test
{
    ScopedTemporaryFolder temporary;  // before the view, whose construction cleans its folder
    QuillmereAudioProcessor processor;
    std::unique_ptr<PatternView> view;

    struct DragStart
    {
        juce::StringArray files;
        std::function<void()> onFinished;
    };
    std::vector<DragStart> dragStarts;
    bool dragStartResult = true;

    void SetUp() override
    {
        view = std::make_unique<PatternView> (processor);
        view->setBounds (0, 0, 586, 252);
        view->startFileDrag = [this] (const juce::StringArray& files, std::function<void()> onFinished)
        {
            dragStarts.push_back ({ files, std::move (onFinished) });
            return dragStartResult;
        };
    }

    // The pattern the view shows, as the audio thread would have published
    // it: `notes` per step, a flat curve. setPattern hands it to the view.
    PatternSnapshot pattern;

    void setPattern (const std::vector<int>& notes, bool complete = true, int root = 60, int family = 0, int formula = 0)
    {
        pattern = {};
        const auto stepCount = static_cast<int> (notes.size());
        pattern.stepCount = stepCount;
        pattern.complete = complete && stepCount > 0;
        pattern.rootNote = root;
        pattern.family = family;
        pattern.formula = formula;
        pattern.stepNotes.fill (-1);
        pattern.stepVelocities.fill (1.0f);
        for (size_t i = 0; i < notes.size(); ++i)
            pattern.stepNotes[i] = notes[i];
        pattern.curveValues.fill (0.0f);
        pattern.curveGates.fill (1.0f);
        pattern.curveVelocities.fill (1.0f);
        setLive (-1, -1, -1);
        view->setSnapshotSource ([this] { return pattern; });
    }

    void setLive (int step, int note, int playhead)
    {
        pattern.liveStep = step;
        pattern.liveNote = note;
        pattern.playheadCurveIndex = playhead;
    }

    // The view paints the pattern its timer tick took last.
    Drawing paint()
    {
        view->followSource();
        return paintView (*view, juce::Colours::black);
    }

    void press (juce::Point<float> p) { view->mouseDown (mouseEventAt (*view, p)); }
    void dragTo (juce::Point<float> p, juce::Point<float> from) { view->mouseDrag (mouseEventAt (*view, p, from)); }
    void release (juce::Point<float> p, juce::Point<float> from) { view->mouseUp (mouseEventAt (*view, p, from)); }

    std::vector<int> labelGlyphs (const juce::String& text) const { return glyphsOf (text, juce::Font (8.5f, juce::Font::bold)); }
};

static std::vector<int> sixteenNotes()
{
    std::vector<int> notes;
    for (int i = 0; i < 16; ++i)
        notes.push_back (i % 4 == 1 ? -1 : 60 + i);
    return notes;
}

//==============================================================================
TEST_F (PatternViewCard, DrawsTheCardInsetByTenWithItsGradientAndBorder)
{
    setPattern (sixteenNotes());
    const auto drawing = paint();

    // Outside the card only the background shows.
    EXPECT_EQ (drawing.pixel (3, 3).getARGB(), 0xff000000u);
    EXPECT_EQ (drawing.pixel (582, 248).getARGB(), 0xff000000u);

    // Card gradient at pixel (20, 100), in the margin left of the content:
    // t = (10.5 * 566 + 90.5 * 232) / (566^2 + 232^2) = 0.072, that is 0.15 of
    // the way from 0xFA090D17 to 0xFA0C121D: (9.45, 13.75, 23.9) at alpha 250,
    // over black (9.26, 13.48, 23.43).
    const auto card = drawing.pixel (20, 100);
    EXPECT_NEAR (card.getRed(), 9.26, 1.5);
    EXPECT_NEAR (card.getGreen(), 13.48, 1.5);
    EXPECT_NEAR (card.getBlue(), 23.43, 1.5);

    const auto gradients = drawing.gradients();
    ASSERT_FALSE (gradients.empty());
    const auto& cardFill = *gradients.front()->fill.gradient;
    EXPECT_EQ (cardFill.getNumColours(), 3);
    EXPECT_EQ (cardFill.getColour (0).getARGB(), 0xfa090d17u);
    EXPECT_NEAR (cardFill.getColourPosition (1), 0.48, 1.0e-6);
    EXPECT_EQ (cardFill.getColour (1).getARGB(), 0xfa0c121du);
    EXPECT_EQ (cardFill.getColour (2).getARGB(), 0xf5120c19u);
    EXPECT_EQ (cardFill.point1, juce::Point<float> (10.0f, 10.0f));
    EXPECT_EQ (cardFill.point2, juce::Point<float> (576.0f, 242.0f));
    expectBoundsNear (flatBounds (gradients.front()->path), 10.0f, 10.0f, 566.0f, 232.0f, 0.01f, "card");

    // The border, stroked 1.2 wide on the card's outline, is the last shape.
    const auto& border = drawing.shapes.back();
    EXPECT_EQ (border.fill.colour.getARGB(), 0x1affffffu);
    expectBoundsNear (flatBounds (border.path), 9.4f, 9.4f, 567.2f, 233.2f, 0.05f, "border");
}

TEST_F (PatternViewCard, DrawsTheCurveGridAtEighthsAndFifths)
{
    setPattern (sixteenNotes());
    const auto drawing = paint();

    // Verticals at round(34 + 64.75 k); the middle one brighter.
    const auto middle = drawing.flatBoundsInColour (0x17ffffffu);
    ASSERT_EQ (middle.size(), 1u);
    expectBoundsNear (middle[0], 293.0f, curveTop, 1.0f, curveHeight, 0.001f, "middle vertical");

    // Horizontals at round(46 + 72.0136 k / 5): 60, 75, 89, 104; 75 brighter.
    // The separator of the notes section shares the colour, at y = 148.48.
    const auto bright = drawing.flatBoundsInColour (0x1affffffu);
    ASSERT_GE (bright.size(), 2u);
    expectBoundsNear (bright[0], curveLeft, 75.0f, curveWidth, 1.0f, 0.001f, "line at 2/5");
    expectBoundsNear (bright[1], 28.0f, 148.48f, 530.0f, 1.0f, 0.001f, "separator");

    const auto faint = drawing.flatBoundsInColour (0x09ffffffu);
    ASSERT_EQ (faint.size(), 9u);
    const float verticals[] = { 99.0f, 163.5f, 228.0f, 358.0f, 422.5f, 487.0f };  // 163.5 and 422.5: halves, either way
    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_NEAR (faint[i].getX(), verticals[i], i == 1 || i == 4 ? 0.5f : 0.0f) << i;
        EXPECT_EQ (faint[i].getX(), std::round (faint[i].getX())) << "whole pixels";
        EXPECT_EQ (faint[i].getWidth(), 1.0f);
        EXPECT_NEAR (faint[i].getY(), curveTop, 0.001f);
    }
    const float horizontals[] = { 60.0f, 89.0f, 104.0f };
    for (size_t i = 0; i < 3; ++i)
    {
        expectBoundsNear (faint[6 + i], curveLeft, horizontals[i], curveWidth, 1.0f, 0.001f, "horizontal");
    }
}

TEST_F (PatternViewCard, StrokesTheCurveTwiceThroughTheValues)
{
    setPattern (sixteenNotes());
    pattern.curveValues[64] = 1.0f;    // highest point
    pattern.curveValues[100] = -1.0f;  // lowest point
    const auto drawing = paint();

    // ±1 spans 0.43 * 72.0136 = 30.9658 above and below the middle; the glow
    // is 7 wide with round ends and joints, so 3.5 beyond every point.
    const auto glow = drawing.flatBoundsInColour (0x2e4e7effu);
    ASSERT_EQ (glow.size(), 1u);
    expectBoundsNear (glow[0], curveLeft - 3.5f, curveMiddle - 30.9658f - 3.5f, curveWidth + 7.0f, 2.0f * 30.9658f + 7.0f, 0.05f,
                      "glow");

    const RecordingRenderer::Shape* line = nullptr;
    for (const auto* shape : drawing.gradients())
        if (shape->fill.gradient->getColour (0).getARGB() == 0xff4eccffu)
            line = shape;
    ASSERT_NE (line, nullptr);
    const auto& gradient = *line->fill.gradient;
    EXPECT_EQ (gradient.getColour (gradient.getNumColours() - 1).getARGB(), 0xfff654c4u);
    EXPECT_FALSE (gradient.isRadial);
    EXPECT_NEAR (gradient.point1.x, curveLeft, 0.001f);
    EXPECT_NEAR (gradient.point2.x, curveLeft + curveWidth, 0.001f);
    EXPECT_NEAR (gradient.point1.y, gradient.point2.y, 0.001f);
    expectBoundsNear (flatBounds (line->path), curveLeft - 1.05f, curveMiddle - 30.9658f - 1.05f, curveWidth + 2.1f,
                      2.0f * 30.9658f + 2.1f, 0.05f, "line");
}

TEST_F (PatternViewCard, DrawsEverySecondPointAsAGateAndVelocityBar)
{
    setPattern (sixteenNotes());
    for (size_t i = 0; i < 128; ++i)
    {
        pattern.curveGates[i] = (i % 8) < 4 ? 1.0f : 0.0f;  // of the even points 0, 2 open; 4, 6 closed
        pattern.curveVelocities[i] = i < 64 ? 1.0f : 0.08f;
    }
    const auto drawing = paint();

    // Open gates: 0x5CDCBE at round(255 * (0.28 + 0.5 v)): 199 (0xC7) at v = 1,
    // 82 (0x52) at v = 0.08. Closed gates: 0x21FF6896.
    const auto loud = drawing.flatBoundsInColour (0xc75cdcbeu);
    const auto soft = drawing.flatBoundsInColour (0x525cdcbeu);
    const auto closed = drawing.flatBoundsInColour (0x21ff6896u);
    EXPECT_EQ (loud.size(), 16u);
    EXPECT_EQ (soft.size(), 16u);
    EXPECT_EQ (closed.size(), 32u);

    // Bar width max(1, 1.7 * 518 / 128) = 6.8797; height strip * v + 1.
    ASSERT_FALSE (loud.empty());
    expectBoundsNear (loud[0], curveLeft, stripBottom - stripHeight - 1.0f, 6.8797f, stripHeight + 1.0f, 0.01f, "bar 0");
    ASSERT_EQ (loud.size(), 16u);
    const float x2 = curveLeft + 2.0f * curveWidth / 127.0f;
    expectBoundsNear (loud[1], x2, stripBottom - stripHeight - 1.0f, 6.8797f, stripHeight + 1.0f, 0.01f, "bar 2");

    ASSERT_FALSE (soft.empty());
    const float soft0 = curveLeft + 64.0f * curveWidth / 127.0f;  // the first soft point, 64, is open
    expectBoundsNear (soft[0], soft0, stripBottom - (stripHeight * 0.08f + 1.0f), 6.8797f, stripHeight * 0.08f + 1.0f, 0.01f,
                      "bar 64");

    ASSERT_FALSE (closed.empty());
    const float x4 = curveLeft + 4.0f * curveWidth / 127.0f;
    EXPECT_NEAR (closed[0].getX(), x4, 0.01f);
}

TEST_F (PatternViewCard, MarksThePlayheadWithAHaloAndACore)
{
    setPattern (sixteenNotes());
    pattern.curveValues[127] = 0.5f;
    setLive (15, 75, 127);
    const auto drawing = paint();

    // Point 127 lies at the right end, x = 34 + 518 = 552, and a half above
    // the middle: y = 82.0068 - 0.43 * 72.0136 * 0.5 = 66.5239.
    const auto halo = drawing.flatBoundsInColour (0x2bffb65cu);
    const auto core = drawing.flatBoundsInColour (0xffffce80u);
    ASSERT_EQ (halo.size(), 1u);
    ASSERT_EQ (core.size(), 1u);
    expectBoundsNear (halo[0], 552.0f - 13.5f, 66.5239f - 13.5f, 27.0f, 27.0f, 0.01f, "halo");
    expectBoundsNear (core[0], 552.0f - 4.0f, 66.5239f - 4.0f, 8.0f, 8.0f, 0.01f, "core");

    // The core is opaque and lands on the image.
    EXPECT_EQ (drawing.pixel (551, 66).getARGB(), 0xffffce80u);
}

TEST_F (PatternViewCard, AStoppedSequencerShowsNoPlayheadAndNoHighlightedCell)
{
    setPattern (sixteenNotes());
    const auto drawing = paint();

    EXPECT_TRUE (drawing.flatBoundsInColour (0x2bffb65cu).empty());
    EXPECT_TRUE (drawing.flatBoundsInColour (0xffffce80u).empty());
    EXPECT_TRUE (drawing.flatBoundsInColour (0x24ffbe66u).empty());
    EXPECT_TRUE (drawing.flatBoundsInColour (0x52ffcd7cu).empty());
    EXPECT_TRUE (drawing.flatBoundsInColour (0x3dff7094u).empty());
    EXPECT_TRUE (drawing.glyphIndicesInColour (0xffffda98u).empty());
}

TEST_F (PatternViewCard, WritesTheTitleAndTheRootInUpperCase)
{
    setPattern (sixteenNotes(), true, 61, 0, 3);
    const auto drawing = paint();

    EXPECT_EQ (drawing.glyphIndicesInColour (0xebc6d0e6u), glyphsOf ("WAVES  /  DAMPED SINE", juce::Font (13.0f)));
    EXPECT_EQ (drawing.glyphIndicesInColour (0xb2aebedcu), glyphsOf ("SEQUENCE NOTES  /  ROOT C#3", juce::Font (8.8f)));

    const auto* title = drawing.firstGlyphInColour (0xebc6d0e6u);
    ASSERT_NE (title, nullptr);
    EXPECT_NEAR (title->position.x, 28.0f, 1.0f);  // left-aligned in the title row
    EXPECT_EQ (title->height, 13.0f);
    EXPECT_FALSE (title->bold);

    const auto* header = drawing.firstGlyphInColour (0xb2aebedcu);
    ASSERT_NE (header, nullptr);
    EXPECT_NEAR (header->position.x, 28.0f, 1.0f);
    EXPECT_GT (header->position.y, 148.48f + 4.0f);   // baseline inside the header row
    EXPECT_LT (header->position.y, 148.48f + 18.0f + 0.5f);
}

TEST_F (PatternViewCard, SixteenStepsFillOneRowAndThePlayingNoteIsHighlighted)
{
    const auto notes = sixteenNotes();
    setPattern (notes);
    setLive (3, 63, 25);
    const auto drawing = paint();

    // 438 / 24 = 18.25 allows 18 columns: one row of 16 cells 27.375 wide,
    // 65.52 high, each inset by 1. Cell 3 starts at 28 + 3 * 27.375.
    const float cellX = gridLeft + 3.0f * 27.375f + 1.0f, cellY = gridTop + 1.0f;
    const float cellW = 27.375f - 2.0f, cellH = gridHeight - 2.0f;

    const auto fill = drawing.flatBoundsInColour (0x24ffbe66u);
    ASSERT_EQ (fill.size(), 1u);
    expectBoundsNear (fill[0], cellX - 2.0f, cellY - 1.0f, cellW + 4.0f, cellH + 2.0f, 0.01f, "highlight");

    const auto outline = drawing.flatBoundsInColour (0x52ffcd7cu);
    ASSERT_EQ (outline.size(), 1u);
    expectBoundsNear (outline[0], cellX - 0.6f, cellY - 0.6f, cellW + 1.2f, cellH + 1.2f, 0.02f, "outline");

    // Texts: the playing note D#3 (63) in its own colour, the other notes in
    // white at 0xB8, the four rests as "--".
    const juce::Font cellFont (8.8f);  // 0.58 * 65.52 clamped to 8.8
    EXPECT_EQ (drawing.glyphIndicesInColour (0xffffda98u), glyphsOf ("D#3", cellFont));
    EXPECT_EQ (drawing.glyphIndicesInColour (0x6bff7094u), repeated (glyphsOf ("--", cellFont), 4));

    std::vector<int> others;
    for (int i = 0; i < 16; ++i)
        if (i != 3 && notes[static_cast<size_t> (i)] >= 0)
        {
            const auto name = juce::MidiMessage::getMidiNoteName (notes[static_cast<size_t> (i)], true, true, 3);
            const auto g = glyphsOf (name, cellFont);
            others.insert (others.end(), g.begin(), g.end());
        }
    EXPECT_EQ (drawing.glyphIndicesInColour (0xb8ffffffu), others);

    // The first cell's text is centred in its cell (28 + 1 ... 28 + 26.375).
    const auto* first = drawing.firstGlyphInColour (0xb8ffffffu);
    ASSERT_NE (first, nullptr);
    EXPECT_GT (first->position.x, gridLeft + 1.0f);
    EXPECT_LT (first->position.x, gridLeft + 27.375f / 2.0f);
    EXPECT_EQ (first->height, 8.8f);
}

TEST_F (PatternViewCard, APlayingRestGetsAThinRedOutline)
{
    setPattern (sixteenNotes());
    setLive (5, -1, 40);  // step 5 is a rest
    const auto drawing = paint();

    const float cellX = gridLeft + 5.0f * 27.375f + 1.0f, cellY = gridTop + 1.0f;
    const auto outline = drawing.flatBoundsInColour (0x3dff7094u);
    ASSERT_EQ (outline.size(), 1u);
    expectBoundsNear (outline[0], cellX - 0.5f, cellY - 0.5f, 27.375f - 2.0f + 1.0f, gridHeight - 2.0f + 1.0f, 0.02f, "rest");
    EXPECT_TRUE (drawing.flatBoundsInColour (0x24ffbe66u).empty());
    // Its "--" keeps the rest colour.
    EXPECT_EQ (drawing.glyphIndicesInColour (0x6bff7094u), repeated (glyphsOf ("--", juce::Font (8.8f)), 4));
}

TEST_F (PatternViewCard, SixtyFourStepsWithRoomForTwentyColumnsMakeFourRowsOfSixteen)
{
    // Width 628: the grid is 628 - 112 - 8 - 28 = 480 wide, round(480 / 24) = 20
    // columns at most; rows = ceil(64 / 20) = 4, columns = ceil(64 / 4) = 16.
    view->setBounds (0, 0, 628, 252);
    std::vector<int> notes (64, 72);
    setPattern (notes);
    setLive (37, 72, 70);  // row 2, column 5
    const auto drawing = paint();

    const float cellW = 480.0f / 16.0f, cellH = gridHeight / 4.0f;  // 30 x 16.38
    const auto fill = drawing.flatBoundsInColour (0x24ffbe66u);
    ASSERT_EQ (fill.size(), 1u);
    expectBoundsNear (fill[0], gridLeft + 5.0f * cellW + 1.0f - 2.0f, gridTop + 2.0f * cellH + 1.0f - 1.0f, cellW - 2.0f + 4.0f,
                      cellH - 2.0f + 2.0f, 0.01f, "highlight");

    // 63 other cells with "C4"; font height clamp(0.58 * 16.38 = 9.5) = 8.8.
    EXPECT_EQ (drawing.glyphIndicesInColour (0xb8ffffffu), repeated (glyphsOf ("C4", juce::Font (8.8f)), 63));
}

TEST_F (PatternViewCard, ACellFontShrinksWithTheRowsDownToItsMinimum)
{
    // 128 steps at width 628: rows = ceil(128 / 20) = 7, cells 65.52 / 7 = 9.36
    // high: font 0.58 * 9.36 = 5.43, raised to 6.2.
    view->setBounds (0, 0, 628, 252);
    setPattern (std::vector<int> (128, 60));
    const auto drawing = paint();

    const auto* cell = drawing.firstGlyphInColour (0xb8ffffffu);
    ASSERT_NE (cell, nullptr);
    EXPECT_NEAR (cell->height, 6.2f, 1.0e-5f);
    EXPECT_EQ (drawing.glyphIndicesInColour (0xb8ffffffu).size(), 128u * glyphsOf ("C3", juce::Font (6.2f)).size());
}

TEST_F (PatternViewCard, APatternBeingComputedShowsPreparingAndRestsEverywhere)
{
    // Just after an invalidation: every note reset to -1, nothing valid yet.
    setPattern (std::vector<int> (16, -1), false);
    const auto drawing = paint();

    EXPECT_EQ (drawing.glyphIndicesInColour (0x6bff7094u), repeated (glyphsOf ("--", juce::Font (8.8f)), 16));
    EXPECT_EQ (drawing.glyphIndicesInColour (0x47ffffffu), labelGlyphs ("PREPARING"));

    const auto* label = drawing.firstGlyphInColour (0x47ffffffu);
    ASSERT_NE (label, nullptr);
    EXPECT_TRUE (label->bold);
    EXPECT_EQ (label->height, 8.5f);
    // Centred in the box 474 + 24 ... 474 + 98.
    EXPECT_GT (label->position.x, 498.0f);
    EXPECT_LT (label->position.x, 535.0f);

    // Unavailable: faint outline (white at 0x1A, like the card border) and icon.
    const auto faint = drawing.flatBoundsInColour (0x1affffffu);
    EXPECT_TRUE (std::any_of (faint.begin(), faint.end(), [] (juce::Rectangle<float> r)
                              { return std::abs (r.getX() - 474.0f) < 0.02f && std::abs (r.getY() - 211.0f) < 0.02f
                                       && std::abs (r.getWidth() - 102.0f) < 0.02f && std::abs (r.getHeight() - 25.0f) < 0.02f; }));
    const auto icon = drawing.flatBoundsInColour (0x33ffffffu);
    ASSERT_FALSE (icon.empty());
    expectBoundsNear (icon[0], 480.5f, 216.5f, 11.0f, 14.0f, 0.02f, "icon page");

    // Even with notes arriving, an incomplete table stays "PREPARING".
    setPattern (sixteenNotes(), false);
    EXPECT_EQ (PatternView::getExportButtonText (processor.getEngine().patternSnapshot(), false), "PREPARING");
    EXPECT_EQ (PatternView::getExportButtonText (processor.getEngine().patternSnapshot(), true), "PREPARING");
}

TEST_F (PatternViewCard, DrawsTheExportButtonForEachState)
{
    const auto bodyStart = [] (const Drawing& drawing)
    {
        // The button body is the last gradient (after card and curve line).
        const auto gradients = drawing.gradients();
        return gradients.empty() ? juce::Colour() : gradients.back()->fill.gradient->getColour (0);
    };

    // No notes: complete but every step a rest.
    setPattern (std::vector<int> (16, -1));
    auto drawing = paint();
    EXPECT_EQ (bodyStart (drawing).getARGB(), 0x06ffffffu);
    EXPECT_EQ (drawing.glyphIndicesInColour (0x47ffffffu), labelGlyphs ("NO NOTES"));

    // Available, idle.
    setPattern (sixteenNotes());
    drawing = paint();
    EXPECT_EQ (bodyStart (drawing).getARGB(), 0x215fcde2u);
    EXPECT_EQ (drawing.glyphIndicesInColour (0xc7ffffffu), labelGlyphs ("DRAG ME"));
    EXPECT_EQ (drawing.flatBoundsInColour (0x855fcde2u).size(), 1u);  // outline
    EXPECT_FALSE (drawing.flatBoundsInColour (0xad5fcde2u).empty());  // icon

    const auto shadow = drawing.flatBoundsInColour (0x6b000000u);
    ASSERT_EQ (shadow.size(), 1u);
    expectBoundsNear (shadow[0], 474.0f, 212.5f, 102.0f, 25.0f, 0.01f, "shadow");

    const auto gradients = drawing.gradients();
    const auto& body = *gradients.back();
    expectBoundsNear (flatBounds (body.path), 474.0f, 211.0f, 102.0f, 25.0f, 0.01f, "body");
    EXPECT_EQ (body.fill.gradient->point1, juce::Point<float> (474.0f, 211.0f));
    EXPECT_EQ (body.fill.gradient->point2, juce::Point<float> (576.0f, 236.0f));
    EXPECT_NEAR (body.fill.gradient->getColourPosition (1), 0.5, 1.0e-6);
    EXPECT_EQ (body.fill.gradient->getColour (1).getARGB(), 0xfa0e161eu);
    EXPECT_EQ (body.fill.gradient->getColour (2).getARGB(), 0xfa070b12u);

    // Outline 1 wide on the button inset by 0.5: bounds 474 ... 576 exactly.
    const auto outline = drawing.flatBoundsInColour (0x855fcde2u);
    expectBoundsNear (outline[0], 474.0f, 211.0f, 102.0f, 25.0f, 0.02f, "outline");

    // Icon: a 10 x 13 page at (481, 217), stroked 1 wide.
    const auto icon = drawing.flatBoundsInColour (0xad5fcde2u);
    expectBoundsNear (icon[0], 480.5f, 216.5f, 11.0f, 14.0f, 0.02f, "icon page");
    EXPECT_GE (icon.size(), 3u);  // the page and its two lines
    for (const auto& part : icon)
        EXPECT_TRUE (icon[0].contains (part));

    // Hovered: active.
    view->mouseMove (mouseEventAt (*view, { 500.0f, 220.0f }));
    drawing = paint();
    EXPECT_EQ (bodyStart (drawing).getARGB(), 0x405fcde2u);
    EXPECT_EQ (drawing.glyphIndicesInColour (0xf5ffffffu), labelGlyphs ("DRAG ME"));
    const auto activeOutline = drawing.flatBoundsInColour (0xe65fcde2u);
    ASSERT_EQ (activeOutline.size(), 1u);
    expectBoundsNear (activeOutline[0], 473.8f, 210.8f, 102.4f, 25.4f, 0.02f, "outline 1.4 wide");
    EXPECT_FALSE (drawing.flatBoundsInColour (0xf25fcde2u).empty());
}

//==============================================================================
TEST_F (PatternViewCard, HoveringTheButtonShowsAPointingHand)
{
    setPattern (sixteenNotes());

    view->mouseMove (mouseEventAt (*view, { 473.9f, 220.0f }));
    EXPECT_FALSE (view->isExportHovered());

    view->mouseMove (mouseEventAt (*view, { 474.0f, 211.0f }));  // left and top edges belong to the button
    EXPECT_TRUE (view->isExportHovered());
    EXPECT_TRUE (view->getMouseCursor() == juce::MouseCursor::PointingHandCursor);

    view->mouseMove (mouseEventAt (*view, { 575.9f, 235.9f }));
    EXPECT_TRUE (view->isExportHovered());

    view->mouseMove (mouseEventAt (*view, { 576.0f, 220.0f }));  // right and bottom do not
    EXPECT_FALSE (view->isExportHovered());
    EXPECT_TRUE (view->getMouseCursor() == juce::MouseCursor::NormalCursor);

    view->mouseMove (mouseEventAt (*view, { 500.0f, 236.0f }));
    EXPECT_FALSE (view->isExportHovered());

    view->mouseMove (mouseEventAt (*view, { 500.0f, 220.0f }));
    EXPECT_TRUE (view->isExportHovered());
    view->mouseExit (mouseEventAt (*view, { 500.0f, 260.0f }));
    EXPECT_FALSE (view->isExportHovered());
    EXPECT_TRUE (view->getMouseCursor() == juce::MouseCursor::NormalCursor);
}

TEST_F (PatternViewCard, AFivePixelMoveStartsNoDragASixPixelMoveDoes)
{
    setPattern (sixteenNotes(), true, 60, 0, 3);
    const juce::Point<float> at (500.0f, 220.0f);

    press (at);
    EXPECT_TRUE (view->isExportArmed());
    dragTo ({ 505.0f, 220.0f }, at);
    dragTo ({ 504.0f, 223.0f }, at);  // 5 px diagonally
    EXPECT_TRUE (dragStarts.empty());
    release ({ 504.0f, 223.0f }, at);
    EXPECT_FALSE (view->isExportArmed());
    EXPECT_FALSE (view->isExportDragging());
    EXPECT_EQ (countMidiFiles (temporary.exportFolder()), 0);

    // A drag after the release does nothing either.
    dragTo ({ 520.0f, 220.0f }, at);
    EXPECT_TRUE (dragStarts.empty());

    press (at);
    dragTo ({ 506.0f, 220.0f }, at);
    ASSERT_EQ (dragStarts.size(), 1u);
    EXPECT_FALSE (view->isExportArmed());
    EXPECT_TRUE (view->isExportDragging());

    // The file handed over is the pattern's export, in the export folder.
    ASSERT_EQ (dragStarts[0].files.size(), 1);
    const juce::File file (dragStarts[0].files[0]);
    EXPECT_EQ (file, temporary.exportFolder().getChildFile ("Quillmere_Waves_Damped_Sine_C3_16steps.mid"));
    juce::MemoryBlock written;
    ASSERT_TRUE (file.loadFileAsData (written));
    EXPECT_EQ (written, MidiExport::createMidiFileData (pattern));

    // Further moves during the drag start nothing new.
    dragTo ({ 540.0f, 220.0f }, at);
    EXPECT_EQ (dragStarts.size(), 1u);
}

TEST_F (PatternViewCard, TheLabelSaysDropInDawWhileDraggingWhateverTheHover)
{
    setPattern (sixteenNotes());
    const juce::Point<float> at (500.0f, 220.0f);

    view->mouseMove (mouseEventAt (*view, at));
    press (at);
    dragTo ({ 500.0f, 200.0f }, at);
    ASSERT_EQ (dragStarts.size(), 1u);

    EXPECT_EQ (paint().glyphIndicesInColour (0xf5ffffffu), labelGlyphs ("DROP IN DAW"));
    view->mouseMove (mouseEventAt (*view, { 100.0f, 100.0f }));
    EXPECT_FALSE (view->isExportHovered());
    EXPECT_EQ (paint().glyphIndicesInColour (0xf5ffffffu), labelGlyphs ("DROP IN DAW"));
    view->mouseMove (mouseEventAt (*view, at));
    EXPECT_EQ (paint().glyphIndicesInColour (0xf5ffffffu), labelGlyphs ("DROP IN DAW"));

    // The end of the drag returns the button to rest; the dropped file stays.
    view->mouseMove (mouseEventAt (*view, { 100.0f, 100.0f }));
    dragStarts[0].onFinished();
    EXPECT_FALSE (view->isExportDragging());
    EXPECT_EQ (paint().glyphIndicesInColour (0xc7ffffffu), labelGlyphs ("DRAG ME"));
    EXPECT_TRUE (juce::File (dragStarts[0].files[0]).existsAsFile());

    // Every drag writes a new, numbered file.
    press (at);
    dragTo ({ 500.0f, 240.0f }, at);
    ASSERT_EQ (dragStarts.size(), 2u);
    EXPECT_EQ (juce::File (dragStarts[1].files[0]).getFileName(), "Quillmere_Waves_Sine_C3_16steps2.mid");
    EXPECT_EQ (countMidiFiles (temporary.exportFolder()), 2);
}

TEST_F (PatternViewCard, ADragThatCannotStartDeletesItsFileAtOnce)
{
    setPattern (sixteenNotes());
    dragStartResult = false;
    const juce::Point<float> at (500.0f, 220.0f);

    press (at);
    dragTo ({ 510.0f, 220.0f }, at);
    ASSERT_EQ (dragStarts.size(), 1u);
    EXPECT_FALSE (view->isExportDragging());
    EXPECT_FALSE (juce::File (dragStarts[0].files[0]).exists());
    EXPECT_EQ (countMidiFiles (temporary.exportFolder()), 0);
}

TEST_F (PatternViewCard, OnlyAPressOnTheButtonOfAReadyPatternArmsIt)
{
    const juce::Point<float> at (500.0f, 220.0f);

    // Outside the button.
    setPattern (sixteenNotes());
    press ({ 300.0f, 220.0f });
    EXPECT_FALSE (view->isExportArmed());
    dragTo ({ 400.0f, 220.0f }, { 300.0f, 220.0f });

    // Still computing.
    setPattern (sixteenNotes(), false);
    press (at);
    EXPECT_FALSE (view->isExportArmed());
    dragTo ({ 520.0f, 220.0f }, at);

    // Nothing but rests.
    setPattern (std::vector<int> (16, -1));
    press (at);
    EXPECT_FALSE (view->isExportArmed());
    dragTo ({ 520.0f, 220.0f }, at);

    // A note beyond the cycle does not count.
    setPattern (std::vector<int> (4, -1));
    pattern.stepNotes[6] = 60;
    press (at);
    EXPECT_FALSE (view->isExportArmed());
    dragTo ({ 520.0f, 220.0f }, at);

    EXPECT_TRUE (dragStarts.empty());
    EXPECT_FALSE (temporary.exportFolder().exists());
}

TEST_F (PatternViewCard, TheEndOfADragAfterTheViewIsGoneIsHarmless)
{
    setPattern (sixteenNotes());
    const juce::Point<float> at (500.0f, 220.0f);
    press (at);
    dragTo ({ 500.0f, 230.0f }, at);
    ASSERT_EQ (dragStarts.size(), 1u);

    view.reset();
    dragStarts[0].onFinished();  // must not touch the destroyed view
    EXPECT_TRUE (juce::File (dragStarts[0].files[0]).existsAsFile());
}

TEST_F (PatternViewCard, ADragEndingBeforeItsStartReturnsIsNotLeftRunning)
{
    setPattern (sixteenNotes());
    view->startFileDrag = [] (const juce::StringArray&, std::function<void()> onFinished)
    {
        onFinished();  // a platform that runs the drag modally
        return true;
    };

    const juce::Point<float> at (500.0f, 220.0f);
    press (at);
    dragTo ({ 500.0f, 210.0f }, at);
    EXPECT_FALSE (view->isExportDragging());
    EXPECT_EQ (countMidiFiles (temporary.exportFolder()), 1);
}

TEST_F (PatternViewCard, ConstructionRemovesExportsOlderThanADay)
{
    const auto folder = temporary.exportFolder();
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto now = juce::Time::currentTimeMillis();
    const juce::int64 hour = 3600 * 1000;

    const auto old = folder.getChildFile ("Quillmere_Waves_Sine_C3_16steps.mid");
    const auto recent = folder.getChildFile ("Quillmere_Waves_Sine_C3_16steps2.mid");
    const auto other = folder.getChildFile ("readme.txt");
    for (const auto& f : { old, recent, other })
        ASSERT_TRUE (f.replaceWithText ("x"));
    ASSERT_TRUE (old.setLastModificationTime (juce::Time (now - 25 * hour)));
    ASSERT_TRUE (recent.setLastModificationTime (juce::Time (now - 23 * hour)));
    ASSERT_TRUE (other.setLastModificationTime (juce::Time (now - 25 * hour)));

    PatternView another (processor);

    EXPECT_FALSE (old.exists());
    EXPECT_TRUE (recent.existsAsFile());
    EXPECT_TRUE (other.existsAsFile());
    EXPECT_EQ (PatternView::getMidiExportDirectory(), folder);
}
