#include "support/ProcessorFixture.h"

#include "editor/PluginEditor.h"
#include "support/ComponentSearch.h"
#include "support/Drawing.h"
#include "support/Glyphs.h"
#include "support/PaintView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

// The oscillator view: panel, grid, the two traces for a given phase and the
// read-outs, painted into an image through a software renderer that also
// remembers every filled shape and every glyph with its colour, so positions
// and alphas can be checked exactly and a few pixels confirm the layers land.
//
// The view is checked at the size the synth/effects page gives it, 618 × 252:
// plot = (54, 66, 510, 120), so the zero line is at y = 126 and a trace's
// amplitude is 0.42 × 120 = 50.4.

namespace
{
using SineDisplay = QuillmereAudioProcessorEditor::SineDisplay;

constexpr int viewWidth = 618;
constexpr int viewHeight = 252;
constexpr double pi = 3.141592653589793;

bool isRectangle (const juce::Path& path, juce::Rectangle<float> expected)
{
    const auto bounds = path.getBounds();
    return std::abs (bounds.getX() - expected.getX()) < 0.01f && std::abs (bounds.getY() - expected.getY()) < 0.01f
           && std::abs (bounds.getWidth() - expected.getWidth()) < 0.01f && std::abs (bounds.getHeight() - expected.getHeight()) < 0.01f;
}

std::vector<float> leftEdges (const std::vector<juce::Path>& paths)
{
    std::vector<float> result;
    for (const auto& path : paths)
        result.push_back (path.getBounds().getX());
    return result;
}

std::vector<float> topEdges (const std::vector<juce::Path>& paths)
{
    std::vector<float> result;
    for (const auto& path : paths)
        result.push_back (path.getBounds().getY());
    return result;
}

// The trace's height for a plot position t in 0..1, straight from the drawing rule.
float traceY (double t, double frequency, double phase, double phaseRate)
{
    return static_cast<float> (126.0 - 50.4 * std::sin (4.0 * pi * t * frequency + phase * phaseRate));
}

// A pixel is `alpha` of `top` laid over `under`.
void expectBlend (juce::Colour actual, juce::Colour under, juce::Colour top, float alpha, int tolerance = 2)
{
    const auto mix = [alpha] (int below, int above) { return static_cast<int> (std::lround (below + (above - below) * alpha)); };
    EXPECT_NEAR (actual.getRed(), mix (under.getRed(), top.getRed()), tolerance);
    EXPECT_NEAR (actual.getGreen(), mix (under.getGreen(), top.getGreen()), tolerance);
    EXPECT_NEAR (actual.getBlue(), mix (under.getBlue(), top.getBlue()), tolerance);
}
} // namespace

struct SineDisplayTest : ProcessorFixture
{
    SineDisplay view { processor };

    void SetUp() override { view.setSize (viewWidth, viewHeight); }
};

TEST_F (SineDisplayTest, PanelIsARoundedGradientInsideAClearMargin)
{
    const auto drawing = paintView (view);

    // The 12-unit margin stays transparent.
    EXPECT_EQ (drawing.pixel (5, 100).getAlpha(), 0);
    EXPECT_EQ (drawing.pixel (300, 5).getAlpha(), 0);
    EXPECT_EQ (drawing.pixel (612, 100).getAlpha(), 0);

    // Gradient from (12, 12) to (606, 240). At pixel (30, 100) the position
    // along it is ((18.5 × 594) + (88.5 × 228)) / (594² + 228²) = 0.077, so
    // 0.154 of the way from 0xFF0A0E18 to the middle stop 0xFF0C121D.
    const auto nearTop = drawing.pixel (30, 100);
    EXPECT_EQ (nearTop.getAlpha(), 255);
    EXPECT_NEAR (nearTop.getRed(), 10, 1);
    EXPECT_NEAR (nearTop.getGreen(), 15, 1);
    EXPECT_NEAR (nearTop.getBlue(), 25, 1);

    // At (590, 225) the position is 0.969: 0.938 of the way from the middle
    // stop to 0xFF120B17.
    const auto nearBottom = drawing.pixel (590, 225);
    EXPECT_NEAR (nearBottom.getRed(), 18, 1);
    EXPECT_NEAR (nearBottom.getGreen(), 11, 1);
    EXPECT_NEAR (nearBottom.getBlue(), 23, 1);

    // The corners are rounded with radius 18: the panel's very corner pixel is empty.
    EXPECT_LT (drawing.pixel (12, 12).getAlpha(), 40);

    // The border: the panel's outline, 1.2 wide in white at alpha 0x1A.
    const auto border = drawing.pathsInColour (0x1affffff);
    ASSERT_EQ (border.size(), 1u);
    EXPECT_NEAR (border[0].getBounds().getX(), 12.0f - 0.6f, 0.05f);
    EXPECT_NEAR (border[0].getBounds().getRight(), 606.0f + 0.6f, 0.05f);
    EXPECT_NEAR (border[0].getBounds().getBottom(), 240.0f + 0.6f, 0.05f);
}

TEST_F (SineDisplayTest, GridDividesThePlotIntoEighthsAndQuarters)
{
    const auto drawing = paintView (view);

    // Vertical lines at round (54 + k × 63.75), 1 wide over the plot height;
    // roundToInt takes exact halves to the even neighbour (181.5 → 182,
    // 436.5 → 436).
    const auto strong = drawing.pathsInColour (0x1fffffff);
    ASSERT_EQ (strong.size(), 3u);
    EXPECT_TRUE (isRectangle (strong[0], { 54.0f, 66.0f, 1.0f, 120.0f }));
    EXPECT_TRUE (isRectangle (strong[1], { 309.0f, 66.0f, 1.0f, 120.0f }));
    EXPECT_TRUE (isRectangle (strong[2], { 564.0f, 66.0f, 1.0f, 120.0f }));

    const auto weak = drawing.pathsInColour (0x0bffffff);
    EXPECT_EQ (leftEdges (weak), (std::vector<float> { 118.0f, 182.0f, 245.0f, 373.0f, 436.0f, 500.0f }));
    for (const auto& line : weak)
        EXPECT_TRUE (isRectangle (line, { line.getBounds().getX(), 66.0f, 1.0f, 120.0f }));

    // Horizontal lines every 30 units; the zero line (k = 2) is the brightest.
    const auto zero = drawing.pathsInColour (0x29ffffff);
    ASSERT_EQ (zero.size(), 1u);
    EXPECT_TRUE (isRectangle (zero[0], { 54.0f, 126.0f, 510.0f, 1.0f }));

    const auto others = drawing.pathsInColour (0x0dffffff);
    EXPECT_EQ (topEdges (others), (std::vector<float> { 66.0f, 96.0f, 156.0f, 186.0f }));
    for (const auto& line : others)
        EXPECT_TRUE (isRectangle (line, { 54.0f, line.getBounds().getY(), 510.0f, 1.0f }));

    // On screen the centre line at x = 309 lies over the panel at white alpha
    // 0x1F; the pixel beside it shows the panel alone. Row 68 is above both
    // traces' reach (126 − 50.4 − 3.5 = 72.1).
    expectBlend (drawing.pixel (309, 68), drawing.pixel (311, 68), juce::Colours::white, 0x1f / 255.0f);
}

TEST_F (SineDisplayTest, ShortOrNarrowViewsLeaveOutTheGridButKeepTheTrace)
{
    // 132 high: the plot has no height, so no vertical lines; the traces and
    // labels are still drawn.
    const auto flat = paintView (view, viewWidth, 132);
    EXPECT_TRUE (flat.pathsInColour (0x1fffffff).empty());
    EXPECT_TRUE (flat.pathsInColour (0x0bffffff).empty());
    EXPECT_EQ (flat.pathsInColour (0x0dffffff).size(), 4u);
    EXPECT_EQ (flat.pathsInColour (0xf54ccaff).size(), 1u);
    EXPECT_FALSE (flat.glyphIndicesInColour (0x57ffffff).empty());

    // 108 wide: the plot has no width, so no horizontal lines.
    const auto narrow = paintView (view, 108, viewHeight);
    EXPECT_TRUE (narrow.pathsInColour (0x29ffffff).empty());
    EXPECT_TRUE (narrow.pathsInColour (0x0dffffff).empty());
    EXPECT_EQ (narrow.pathsInColour (0x1fffffff).size(), 3u);
    EXPECT_EQ (narrow.pathsInColour (0xf54ccaff).size(), 1u);

    // Nothing at all to draw into must not fail either.
    paintView (view, 0, 0);
}

TEST_F (SineDisplayTest, OscillatorOneShowsTwoCyclesAtThePhase)
{
    view.setPhase (1.0f);
    const auto drawing = paintView (view);

    // Oscillator 2 off: strength 0.38 + 0.58 = 0.96, so the trace is alpha
    // round (0.96 × 255) = 0xF5 over a glow of round (0.17 × 0.96 × 255) = 0x2A.
    const auto trace = drawing.pathsInColour (0xf54ccaff);
    const auto glow = drawing.pathsInColour (0x2a4ccaff);
    ASSERT_EQ (trace.size(), 1u);
    ASSERT_EQ (glow.size(), 1u);

    // The trace spans the plot from x = 54 to 564 and swings ±50.4 around y = 126.
    const auto bounds = trace[0].getBounds();
    EXPECT_NEAR (bounds.getX(), 54.0f - 1.05f, 0.2f);
    EXPECT_NEAR (bounds.getRight(), 564.0f + 1.05f, 0.2f);
    EXPECT_NEAR (bounds.getY(), 75.6f - 1.05f, 0.3f);
    EXPECT_NEAR (bounds.getBottom(), 176.4f + 1.05f, 0.3f);
    EXPECT_NEAR (glow[0].getBounds().getY(), 75.6f - 3.5f, 0.4f);

    for (const double t : { 0.0, 0.1, 0.23, 0.37, 0.5, 0.64, 0.81, 0.95 })
    {
        const float x = static_cast<float> (54.0 + t * 510.0);
        const float y = traceY (t, 1.0, 1.0, 1.0);
        EXPECT_TRUE (trace[0].contains (x + 0.01f, y)) << "t = " << t;
        EXPECT_FALSE (trace[0].contains (x, y - 4.0f)) << "t = " << t;
        EXPECT_FALSE (trace[0].contains (x, y + 4.0f)) << "t = " << t;
    }

    // On screen: at t = 0.3 the trace is at 126 − 50.4 × sin (1.2π + 1) = 176.3,
    // a steady bottom of the wave; its pixel carries the oscillator's blue.
    const int column = static_cast<int> (54.0 + 0.3 * 510.0);
    const auto atTrace = drawing.pixel (column, 176);
    EXPECT_NEAR (atTrace.getRed(), 0x4c, 24);
    EXPECT_NEAR (atTrace.getGreen(), 0xca, 24);
    EXPECT_NEAR (atTrace.getBlue(), 0xff, 24);
    EXPECT_LT (drawing.pixel (column, 150).getBlue(), 60);

    // Oscillator 2 is off, so nothing pink is drawn.
    EXPECT_TRUE (drawing.pathsInRgb (0xf25ad6).empty());
}

TEST_F (SineDisplayTest, OscillatorTwoAtAnOctaveShowsFourCyclesTurningTwiceAsFast)
{
    setValue ("osc2Enabled", 1.0f);
    setValue ("osc2Interval", 4.0f);  // "+1 Oct"
    setValue ("oscBalance", 0.5f);
    view.setPhase (0.4f);
    const auto drawing = paintView (view);

    // Balance 0.5: strengths 0.38 × 0.5 + 0.58 = 0.77 (alpha 0xC4) for
    // oscillator 1 and 0.48 × 0.5 + 0.48 = 0.72 (alpha 0xB8) for oscillator 2;
    // the glows are 0.17 of those (0x21 and 0x1F).
    ASSERT_EQ (drawing.pathsInColour (0xc44ccaff).size(), 1u);
    ASSERT_EQ (drawing.pathsInColour (0x214ccaff).size(), 1u);
    const auto pink = drawing.pathsInColour (0xb8f25ad6);
    ASSERT_EQ (pink.size(), 1u);
    EXPECT_EQ (drawing.pathsInColour (0x1ff25ad6).size(), 1u);

    const auto blue = drawing.pathsInColour (0xc44ccaff)[0];
    for (const double t : { 0.05, 0.2, 0.33, 0.5, 0.71, 0.9 })
    {
        const float x = static_cast<float> (54.0 + t * 510.0) + 0.01f;
        EXPECT_TRUE (pink[0].contains (x, traceY (t, 2.0, 0.4, 2.0))) << "t = " << t;
        EXPECT_FALSE (pink[0].contains (x, traceY (t, 2.0, 0.4, 2.0) + 4.0f)) << "t = " << t;
        EXPECT_TRUE (blue.contains (x, traceY (t, 1.0, 0.4, 1.0))) << "t = " << t;
    }

    // Four cycles across the whole plot: the pink trace follows the doubled
    // frequency column by column, which a two-cycle curve would leave at once.
    for (int x = 55; x < 564; ++x)
    {
        const double t = (x - 54.0) / 510.0;
        EXPECT_TRUE (pink[0].contains (static_cast<float> (x), traceY (t, 2.0, 0.4, 2.0))) << x;
    }
    EXPECT_FALSE (pink[0].contains (54.0f + 0.25f * 510.0f, traceY (0.25, 1.0, 0.4, 1.0)));
}

TEST_F (SineDisplayTest, ReadOutsNameMixesAndRatio)
{
    // Oscillator 2 off: oscillator 1 plays alone at 100 %, oscillator 2 reads OFF dimmed.
    {
        const auto drawing = paintView (view);
        EXPECT_EQ (drawing.glyphIndicesInColour (0xf04ccaff), glyphsOf ("OSC 1   1.000x   MIX 100%", 11.0f));
        EXPECT_EQ (drawing.glyphIndicesInColour (0x57f25ad6), glyphsOf ("OSC 2   OFF", 11.0f));
        EXPECT_TRUE (drawing.glyphIndicesInColour (0xf0f25ad6).empty());

        // Both in the read-out row (box 36, 25, 546, 19): OSC 1 from the
        // left edge, OSC 2 ending at the right edge.
        const auto left = drawing.glyphsInColour (0xf04ccaff);
        const auto right = drawing.glyphsInColour (0x57f25ad6);
        EXPECT_NEAR (left.front().position.x, 36.0f, 1.5f);
        EXPECT_GT (right.front().position.x, 450.0f);
        for (const auto& glyph : left)
        {
            EXPECT_GT (glyph.position.y, 25.0f);
            EXPECT_LT (glyph.position.y, 44.0f);
            EXPECT_FLOAT_EQ (glyph.height, 11.0f);
        }
    }

    // An octave up at balance 0.5.
    {
        setValue ("osc2Enabled", 1.0f);
        setValue ("osc2Interval", 4.0f);
        setValue ("oscBalance", 0.5f);
        const auto drawing = paintView (view);
        EXPECT_EQ (drawing.glyphIndicesInColour (0xf04ccaff), glyphsOf ("OSC 1   1.000x   MIX 50%", 11.0f));
        EXPECT_EQ (drawing.glyphIndicesInColour (0xf0f25ad6), glyphsOf ("OSC 2   2.000x   MIX 50%", 11.0f));
        EXPECT_TRUE (drawing.glyphIndicesInColour (0x57f25ad6).empty());
    }

    // −25 cents under "-1 Oct": 2^(−12.25 / 12) = 0.49283; balance 0.3 leaves
    // oscillator 1 at 70 %.
    {
        setValue ("osc2Interval", 1.0f);
        setValue ("osc2Detune", -25.0f);
        setValue ("oscBalance", 0.3f);
        const auto drawing = paintView (view);
        EXPECT_EQ (drawing.glyphIndicesInColour (0xf04ccaff), glyphsOf ("OSC 1   1.000x   MIX 70%", 11.0f));
        EXPECT_EQ (drawing.glyphIndicesInColour (0xf0f25ad6), glyphsOf ("OSC 2   0.493x   MIX 30%", 11.0f));
    }
}

TEST_F (SineDisplayTest, AxisLabelsAndCaptionSitAroundThePlot)
{
    const auto drawing = paintView (view);

    // "+1", "0", "-1" down the left edge, then "0", "2π", "4π" under the plot.
    std::vector<int> expected;
    for (const auto* text : { "+1", "0", "-1", "0", "2\xcf\x80", "4\xcf\x80" })
        for (const int glyph : glyphsOf (juce::String (juce::CharPointer_UTF8 (text)), 9.5f))
            expected.push_back (glyph);
    EXPECT_EQ (drawing.glyphIndicesInColour (0x57ffffff), expected);

    const auto labels = drawing.glyphsInColour (0x57ffffff);
    ASSERT_EQ (labels.size(), expected.size());
    // "+1" in (22, 59, 28, 14), right-aligned: its glyphs end by x = 50.
    EXPECT_GT (labels[0].position.y, 59.0f);
    EXPECT_LT (labels[0].position.y, 73.0f);
    EXPECT_LT (labels[1].position.x, 50.0f);
    // "-1" in (22, 179, 28, 14).
    EXPECT_GT (labels[3].position.y, 179.0f);
    EXPECT_LT (labels[3].position.y, 193.0f);
    // "4π" in (546, 191, 36, 14), under the plot's right end.
    EXPECT_GT (labels.back().position.x, 546.0f);
    EXPECT_LT (labels.back().position.x, 582.0f);
    EXPECT_GT (labels.back().position.y, 191.0f);

    // The caption is centred in (36, 209, 546, 19).
    EXPECT_EQ (drawing.glyphIndicesInColour (0x66ffffff), glyphsOf ("AMPLITUDE / PHASE COORDINATE VIEW", 10.5f));
    const auto caption = drawing.glyphsInColour (0x66ffffff);
    ASSERT_FALSE (caption.empty());
    EXPECT_GT (caption.front().position.y, 209.0f);
    EXPECT_LT (caption.front().position.y, 228.0f);
    EXPECT_NEAR ((caption.front().position.x + caption.back().position.x) / 2.0f, 309.0f, 12.0f);
}

TEST_F (SineDisplayTest, EditorTimerTurnsThePhaseWhileTheInstrumentSounds)
{
    QuillmereAudioProcessorEditor editor (processor);
    editor.switchToPage (QuillmereAudioProcessorEditor::Page::synthFx);

    auto* sine = findDescendant<SineDisplay> (editor);
    ASSERT_NE (sine, nullptr);

    // Silence: the picture stands still, so an idle editor has nothing to
    // repaint.
    ASSERT_EQ (processor.getEngine().getOutputPeak(), 0.0f);
    sine->setPhase (1.0f);
    editor.refreshFromProcessor();
    EXPECT_EQ (sine->getPhase(), 1.0f);

    // A held key: 0.018 per tick and 0.028 per unit of the output's peak,
    // wrapping at 6.2831855.
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (127)), 0);
    for (int block = 0; block < 8; ++block)
    {
        processor.processBlock (buffer, midi);
        midi.clear();
    }

    const float peak = processor.getEngine().getOutputPeak();
    ASSERT_GT (peak, 0.05f);
    sine->setPhase (6.28f);
    editor.refreshFromProcessor();
    EXPECT_NEAR (sine->getPhase(), 6.28f + 0.018f + 0.028f * peak - 6.2831855f, 1.0e-5f);
}
