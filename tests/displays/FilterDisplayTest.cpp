#include "support/ProcessorFixture.h"

#include "editor/PluginEditor.h"
#include "support/GestureLog.h"
#include "support/Glyphs.h"
#include "support/MouseEvents.h"
#include "support/PaintView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The filter page's response view: the two-dimensional drag (cutoff across,
// resonance up) inside one host gesture per parameter, the drawn response
// shape, marker, grid, axis and read-out. Worked numbers are for the view's
// size on the filter page, 856 × 332: plot (40, 54), pw = 776, ph = 224,
// plot right 816, plot bottom 278. The "filterCutoff" skew is
// ln 0.5 / ln(1780 / 19980) = 0.2866473, so normalised 0.25 is
// 20 + 19980 × 0.25^(1 / 0.2866473) = 178.5786 Hz.

namespace
{
using FilterDisplay = QuillmereAudioProcessorEditor::FilterDisplay;

constexpr float plotBottom = 278.0f;

// Centre of the bright curve line in one pixel column, weighted by how
// far each pixel's red channel rises above the dark panel, searched
// between two rows.
float curveRowInColumn (const Drawing& drawing, int x, int fromRow, int toRow)
{
    double weight = 0.0, sum = 0.0;
    for (int y = fromRow; y < toRow; ++y)
    {
        const auto red = static_cast<double> (drawing.image.getPixelAt (x, y).getRed());
        if (red > 100.0)
        {
            weight += red - 100.0;
            sum += (red - 100.0) * (y + 0.5);
        }
    }
    return weight > 0.0 ? static_cast<float> (sum / weight) : -1.0f;
}

bool containsCircle (const std::vector<juce::Rectangle<float>>& boxes, juce::Point<float> centre, float diameter)
{
    for (const auto& box : boxes)
        if (box.getCentre().getDistanceFrom (centre) < 0.01f && std::abs (box.getWidth() - diameter) < 0.01f
            && std::abs (box.getHeight() - diameter) < 0.01f)
            return true;
    return false;
}

} // namespace

struct FilterDisplayTest : ProcessorFixture
{
    FilterDisplay view { processor };
    GestureLog log { processor };

    void SetUp() override { view.setSize (856, 332); }

    void click (juce::Point<float> p)
    {
        view.mouseDown (mouseEventAt (view, p, p));
        view.mouseUp (mouseEventAt (view, p, p));
    }

    // Cutoff in the middle of the plot (1800 Hz), and a given shape.
    void setShape (int mode, int slope, float resonance)
    {
        parameter ("filterCutoff").setValueNotifyingHost (0.5f);
        setValue ("filterMode", static_cast<float> (mode));
        setValue ("filterSlope", static_cast<float> (slope));
        setValue ("filterResonance", resonance);
    }
};

//==============================================================================
TEST_F (FilterDisplayTest, DragSetsCutoffAcrossAndResonanceUpInOneGestureEach)
{
    EXPECT_TRUE (view.getMouseCursor() == juce::MouseCursor::DraggingHandCursor);

    // x = 40 + 0.25 × 776 = 234: normalised cutoff 0.25 (178.58 Hz);
    // y = 278 - 0.5 × 0.76 × 224 = 192.88: resonance 0.5.
    const juce::Point<float> start (234.0f, 192.88f);
    view.mouseDown (mouseEventAt (view, start, start));
    EXPECT_NEAR (parameter ("filterCutoff").getValue(), 0.25f, 1.0e-5f);
    EXPECT_NEAR (plainValue ("filterCutoff"), 178.5786f, 0.01f);
    EXPECT_NEAR (plainValue ("filterResonance"), 0.5f, 1.0e-4f);

    // x = 40 + 0.5 × 776 = 428: 1800 Hz, the skew's centre; y = 278 - 0.25 × 0.76 × 224.
    view.mouseDrag (mouseEventAt (view, { 428.0f, 278.0f - 42.56f }, start));
    EXPECT_NEAR (plainValue ("filterCutoff"), 1800.0f, 0.05f);
    EXPECT_NEAR (plainValue ("filterResonance"), 0.25f, 1.0e-4f);

    view.mouseDrag (mouseEventAt (view, { 622.0f, 100.0f }, start));
    view.mouseUp (mouseEventAt (view, { 622.0f, 100.0f }, start));

    const auto cutoff = indexOf ("filterCutoff");
    const auto resonance = indexOf ("filterResonance");

    ASSERT_GE (log.events.size(), 4u);
    EXPECT_EQ (log.events[0].kind, 'b');
    EXPECT_EQ (log.events[0].index, cutoff);
    EXPECT_EQ (log.events[1].kind, 'b');
    EXPECT_EQ (log.events[1].index, resonance);
    EXPECT_EQ (log.events[log.events.size() - 2].kind, 'e');
    EXPECT_EQ (log.events[log.events.size() - 2].index, cutoff);
    EXPECT_EQ (log.events.back().kind, 'e');
    EXPECT_EQ (log.events.back().index, resonance);

    int begins = 0, ends = 0, changes = 0;
    for (size_t i = 0; i < log.events.size(); ++i)
    {
        const auto& e = log.events[i];
        begins += e.kind == 'b' ? 1 : 0;
        ends += e.kind == 'e' ? 1 : 0;
        if (e.kind == 'c')
        {
            ++changes;
            EXPECT_TRUE (e.index == cutoff || e.index == resonance);
            EXPECT_GT (i, 1u);
            EXPECT_LT (i, log.events.size() - 2);
        }
    }
    EXPECT_EQ (begins, 2);
    EXPECT_EQ (ends, 2);
    EXPECT_EQ (changes, 6);  // both parameters at the press and at each of two drags; none at the release
}

TEST_F (FilterDisplayTest, PositionsBeyondThePlotClampToTheRangeEnds)
{
    click ({ 10.0f, 300.0f });  // left of the plot, below its bottom
    EXPECT_FLOAT_EQ (plainValue ("filterCutoff"), 20.0f);
    EXPECT_FLOAT_EQ (plainValue ("filterResonance"), 0.0f);

    click ({ 840.0f, 0.0f });   // right of the plot, above its top
    EXPECT_FLOAT_EQ (plainValue ("filterCutoff"), 20000.0f);
    EXPECT_FLOAT_EQ (plainValue ("filterResonance"), 1.0f);

    click ({ 428.0f, plotBottom });  // exactly at the bottom: 0
    EXPECT_FLOAT_EQ (plainValue ("filterResonance"), 0.0f);

    click ({ 428.0f, plotBottom - 0.76f * 224.0f });  // 76 % up: 1
    EXPECT_NEAR (plainValue ("filterResonance"), 1.0f, 1.0e-4f);
}

TEST_F (FilterDisplayTest, TooSmallAPlotIgnoresTheMouse)
{
    view.setSize (80, 300);
    click ({ 10.0f, 10.0f });
    EXPECT_FLOAT_EQ (plainValue ("filterCutoff"), 7600.0f);
    EXPECT_FLOAT_EQ (plainValue ("filterResonance"), 0.12f);
}

//==============================================================================
TEST_F (FilterDisplayTest, ResponseShapesAtTheCutoffAndAround)
{
    // Low pass, 24 dB (k = 18): 1 / (e^0 + 1) = 0.5 at the cutoff, drawn at 0.5 / 1.2.
    EXPECT_NEAR (FilterDisplay::responseHeight (0.5f, 0.5f, 0.0f, 0, 1), 0.5f / 1.2f, 1.0e-6f);
    // z = 0.1: 1 / (e^1.8 + 1) = 0.141851, / 1.2 = 0.118209.
    EXPECT_NEAR (FilterDisplay::responseHeight (0.6f, 0.5f, 0.0f, 0, 1), 0.118209f, 1.0e-5f);
    // High pass mirrors it: 1 - 0.141851 = 0.858149, / 1.2 = 0.715124.
    EXPECT_NEAR (FilterDisplay::responseHeight (0.6f, 0.5f, 0.0f, 2, 1), 0.715124f, 1.0e-5f);
    // Notch: 1 - 0.85 = 0.15 at the cutoff, drawn at 0.125.
    EXPECT_NEAR (FilterDisplay::responseHeight (0.3f, 0.3f, 0.0f, 3, 1), 0.125f, 1.0e-6f);
    // Any other mode is the notch.
    EXPECT_NEAR (FilterDisplay::responseHeight (0.3f, 0.3f, 0.0f, 7, 1), 0.125f, 1.0e-6f);
    // Band pass at full resonance: 1 + 0.42 is clipped to 1.2, the top.
    EXPECT_FLOAT_EQ (FilterDisplay::responseHeight (0.5f, 0.5f, 1.0f, 1, 1), 1.0f);
    // Low pass at full resonance: 0.5 + 0.42 = 0.92, / 1.2 = 0.766667.
    EXPECT_NEAR (FilterDisplay::responseHeight (0.5f, 0.5f, 1.0f, 0, 1), 0.766667f, 1.0e-5f);
    // Band pass 12 dB (width 7), z = 0.05, resonance 0.5:
    // exp(-0.35²) + 0.21 × exp(-1.4²) = 0.884706 + 0.029580 = 0.914286, / 1.2 = 0.761905.
    EXPECT_NEAR (FilterDisplay::responseHeight (0.55f, 0.5f, 0.5f, 1, 0), 0.761905f, 1.0e-5f);
    // Low pass 12 dB (k = 10), z = 0.2: 1 / (e^2 + 1) = 0.119203, / 1.2 = 0.099336.
    EXPECT_NEAR (FilterDisplay::responseHeight (0.7f, 0.5f, 0.0f, 0, 0), 0.099336f, 1.0e-5f);
}

TEST_F (FilterDisplayTest, CurveIsDrawnWhereTheShapePutsIt)
{
    // Each column's pixel centre is at t = (x + 0.5 - 40) / 776 with the
    // cutoff at t = 0.5.
    setShape (0, 1, 0.0f);
    auto drawing = paintView (view);
    // Column 505: z = 0.099871, 1 / (e^(18 z) + 1) / 1.2 = 0.118445, y = 278 - 26.532 = 251.468.
    EXPECT_NEAR (curveRowInColumn (drawing, 505, 230, 277), 251.468f, 0.75f);

    setShape (2, 1, 0.0f);
    drawing = paintView (view);
    // Column 400: z = -0.035438, (1 - 1 / (e^(18 z) + 1)) / 1.2 = 0.288104, y = 213.465.
    EXPECT_NEAR (curveRowInColumn (drawing, 400, 190, 240), 213.465f, 0.75f);

    // "filterMode" beyond the list, as a host may store it: the notch.
    setShape (0, 1, 0.0f);
    processor.getValueTreeState().getRawParameterValue ("filterMode")->store (7.0f);
    drawing = paintView (view);
    // Column 430: z = 0.003222, (1 - 0.85 exp(-(9.6 z)²)) / 1.2 = 0.125677, y = 249.848.
    EXPECT_NEAR (curveRowInColumn (drawing, 430, 230, 270), 249.848f, 0.75f);

    // The line's gradient runs across the plot at mid-height; the glow is under it.
    bool lineFound = false;
    for (const auto& shape : drawing.shapes)
        if (shape.fill.isGradient() && shape.fill.gradient->getColour (0).getARGB() == 0xff4cd2ffu)
        {
            lineFound = true;
            EXPECT_EQ (shape.fill.gradient->point1, juce::Point<float> (40.0f, 166.0f));
            EXPECT_EQ (shape.fill.gradient->point2, juce::Point<float> (816.0f, 166.0f));
            EXPECT_EQ (shape.fill.gradient->getColour (1).getARGB(), 0xfff560beu);
            // 2.4 wide with round caps: the curve spans 40 - 1.2 to 816 + 1.2.
            EXPECT_NEAR (shape.path.getBounds().getX(), 38.8f, 0.3f);
            EXPECT_NEAR (shape.path.getBounds().getRight(), 817.2f, 0.3f);
        }
    EXPECT_TRUE (lineFound);
    ASSERT_EQ (drawing.boundsInColour (0x294ec2ff).size(), 1u);
    EXPECT_NEAR (drawing.boundsInColour (0x294ec2ff)[0].getX(), 36.0f, 0.5f);
}

TEST_F (FilterDisplayTest, MarkerSitsAtCutoffAndResonanceAndGrowsWhileDragging)
{
    setShape (0, 1, 0.5f);
    // M = (40 + 0.5 × 776, 278 - 0.76 × 0.5 × 224) = (428, 192.88).
    const juce::Point<float> marker (428.0f, 192.88f);

    auto drawing = paintView (view);
    EXPECT_TRUE (containsCircle (drawing.boundsInColour (0x29ff8ecc), marker, 24.0f));
    EXPECT_TRUE (containsCircle (drawing.boundsInColour (0xffffb8e0), marker, 9.0f));
    EXPECT_TRUE (drawing.boundsInColour (0x47ff8ecc).empty());

    // The core is opaque; two columns right of the cutoff line nothing covers it.
    EXPECT_EQ (drawing.image.getPixelAt (430, 192).getARGB(), 0xffffb8e0u);

    // The cutoff line is drawn over the marker, full plot height.
    const auto lines = drawing.boundsInColour (0x6bffffff);
    ASSERT_EQ (lines.size(), 1u);
    EXPECT_EQ (lines[0], juce::Rectangle<float> (428.0f, 54.0f, 1.0f, 224.0f));

    // A press at the marker keeps it in place and enlarges the halo until release.
    view.mouseDown (mouseEventAt (view, marker, marker));
    drawing = paintView (view);
    EXPECT_TRUE (containsCircle (drawing.boundsInColour (0x47ff8ecc), marker, 30.0f));
    EXPECT_TRUE (drawing.boundsInColour (0x29ff8ecc).empty());

    view.mouseUp (mouseEventAt (view, marker, marker));
    drawing = paintView (view);
    EXPECT_TRUE (containsCircle (drawing.boundsInColour (0x29ff8ecc), marker, 24.0f));
}

TEST_F (FilterDisplayTest, PanelAndGrid)
{
    const auto drawing = paintView (view);

    // Panel (12, 12, 832, 308), gradient from (12, 12) to (844, 320).
    const auto& panel = drawing.shapes.front();
    ASSERT_TRUE (panel.fill.isGradient());
    EXPECT_EQ (panel.path.getBounds(), juce::Rectangle<float> (12.0f, 12.0f, 832.0f, 308.0f));
    EXPECT_EQ (panel.fill.gradient->point1, juce::Point<float> (12.0f, 12.0f));
    EXPECT_EQ (panel.fill.gradient->point2, juce::Point<float> (844.0f, 320.0f));
    ASSERT_EQ (panel.fill.gradient->getNumColours(), 3);
    EXPECT_EQ (panel.fill.gradient->getColour (0).getARGB(), 0xff0a0e17u);
    EXPECT_EQ (panel.fill.gradient->getColour (1).getARGB(), 0xff0c121du);
    EXPECT_EQ (panel.fill.gradient->getColour (2).getARGB(), 0xff120b17u);

    // Vertical lines every 97 px from 40; the outer two brighter.
    const auto outer = drawing.boundsInColour (0x17ffffff);
    ASSERT_EQ (outer.size(), 2u);
    EXPECT_EQ (outer[0], juce::Rectangle<float> (40.0f, 54.0f, 1.0f, 224.0f));
    EXPECT_EQ (outer[1], juce::Rectangle<float> (816.0f, 54.0f, 1.0f, 224.0f));
    const auto inner = drawing.boundsInColour (0x0affffff);
    ASSERT_EQ (inner.size(), 7u);
    for (size_t k = 0; k < 7; ++k)
        EXPECT_EQ (inner[k], juce::Rectangle<float> (40.0f + 97.0f * static_cast<float> (k + 1), 54.0f, 1.0f, 224.0f));

    // Horizontal lines every 56 px from 54; the bottom one brighter.
    const auto rows = drawing.boundsInColour (0x09ffffff);
    ASSERT_EQ (rows.size(), 4u);
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ (rows[k], juce::Rectangle<float> (40.0f, 54.0f + 56.0f * static_cast<float> (k), 776.0f, 1.0f));
    const auto bright = drawing.boundsInColour (0x1affffff);
    ASSERT_EQ (bright.size(), 2u);  // the bottom line, and the border drawn last
    EXPECT_EQ (bright[0], juce::Rectangle<float> (40.0f, 278.0f, 776.0f, 1.0f));
    EXPECT_NEAR (bright[1].getX(), 12.0f - 0.6f, 0.01f);
    EXPECT_NEAR (bright[1].getBottom(), 320.0f + 0.6f, 0.01f);
}

//==============================================================================
TEST_F (FilterDisplayTest, ReadOutFormatsCutoffAndResonance)
{
    EXPECT_EQ (FilterDisplay::formatCutoff (999.6f), "1000 Hz");
    EXPECT_EQ (FilterDisplay::formatCutoff (20.0f), "20 Hz");
    EXPECT_EQ (FilterDisplay::formatCutoff (1000.0f), "1.00 kHz");
    EXPECT_EQ (FilterDisplay::formatCutoff (12500.0f), "12.50 kHz");
    EXPECT_EQ (FilterDisplay::formatCutoff (20000.0f), "20.00 kHz");
    EXPECT_EQ (FilterDisplay::readoutText (7600.0f, 0.12f), "CUTOFF  7.60 kHz    RESONANCE  12%");
    EXPECT_EQ (FilterDisplay::readoutText (440.0f, 0.0f), "CUTOFF  440 Hz    RESONANCE  0%");
    EXPECT_EQ (FilterDisplay::readoutText (440.0f, 1.0f), "CUTOFF  440 Hz    RESONANCE  100%");
}

TEST_F (FilterDisplayTest, PaintsReadOutHintAndAxisInTheirFontsAndColours)
{
    auto drawing = paintView (view);

    // Defaults: 7600 Hz, resonance 0.12.
    const auto readOut = drawing.glyphsInColour (0xffcad4e8);
    EXPECT_EQ (indicesOf (readOut), glyphsOf ("CUTOFF  7.60 kHz    RESONANCE  12%", 11.0f));
    ASSERT_FALSE (readOut.empty());
    EXPECT_FLOAT_EQ (readOut.front().height, 11.0f);
    EXPECT_NEAR (readOut.front().position.x, 36.0f, 0.01f);  // centred-left from the strip's left edge
    EXPECT_GT (readOut.front().position.y, 24.0f);
    EXPECT_LT (readOut.front().position.y, 43.0f);

    const auto hint = drawing.glyphsInColour (0x61ffffff);
    EXPECT_EQ (indicesOf (hint), glyphsOf ("DRAG HORIZONTALLY FOR CUTOFF AND VERTICALLY FOR RESONANCE", 11.0f));
    ASSERT_FALSE (hint.empty());
    EXPECT_GT (hint.front().position.y, 332.0f - 24.0f - 19.0f);
    EXPECT_LT (hint.front().position.y, 332.0f - 24.0f);

    const auto axis = drawing.glyphsInColour (0x57ffffff);
    std::vector<int> expected;
    for (auto* label : { "20 Hz", "200 Hz", "2 kHz", "20 kHz" })
        for (auto glyph : glyphsOf (label, 9.5f))
            expected.push_back (glyph);
    EXPECT_EQ (indicesOf (axis), expected);
    ASSERT_FALSE (axis.empty());
    EXPECT_FLOAT_EQ (axis.front().height, 9.5f);
    EXPECT_NEAR (axis.front().position.x, 28.0f, 0.01f);  // "20 Hz" starts at plot left - 12
    for (const auto& glyph : axis)
    {
        EXPECT_GT (glyph.position.y, plotBottom + 5.0f);
        EXPECT_LT (glyph.position.y, plotBottom + 19.0f);
    }

    // A cutoff set elsewhere shows in the next paint, with two decimals above 10 kHz.
    setValue ("filterCutoff", 12500.0f);
    setValue ("filterResonance", 1.0f);
    drawing = paintView (view);
    EXPECT_EQ (indicesOf (drawing.glyphsInColour (0xffcad4e8)), glyphsOf ("CUTOFF  12.50 kHz    RESONANCE  100%", 11.0f));
}

TEST_F (FilterDisplayTest, ParameterValuesReadAsTheyAreStored)
{
    // Resonance 0.006 (the parameter's 0.0001 step keeps it): 0.6 % rounds to 1 %;
    // 0.004 rounds to 0 %.
    setValue ("filterResonance", 0.006f);
    EXPECT_EQ (FilterDisplay::readoutText (7600.0f, plainValue ("filterResonance")), "CUTOFF  7.60 kHz    RESONANCE  1%");
    setValue ("filterResonance", 0.004f);
    EXPECT_EQ (FilterDisplay::readoutText (7600.0f, plainValue ("filterResonance")), "CUTOFF  7.60 kHz    RESONANCE  0%");
    setValue ("filterCutoff", 999.6f);
    EXPECT_EQ (FilterDisplay::formatCutoff (plainValue ("filterCutoff")), "1000 Hz");
    setValue ("filterCutoff", 999.4f);
    EXPECT_EQ (FilterDisplay::formatCutoff (plainValue ("filterCutoff")), "999 Hz");
}
