/*
 * Paints the pattern card and lets the pattern be dragged out as a MIDI file. A snapshot source,
 * by default the processor engine's pattern snapshot, is polled by followSource. A change to
 * anything the card draws replaces the stored snapshot and repaints it all; a move of only the
 * live step or playhead repaints just the old and new playhead glow and step cell. computeLayout
 * derives every area from the bounds, so paint, the static layer and the partial repaints agree on
 * positions. The mouse handlers track hover and arm the button on a press; a drag past 6 units
 * writes an export file and hands it to startFileDrag, and the file is deleted if the drag does
 * not start.
 */
#include "displays/PatternView.h"

#include "core/PluginProcessor.h"

#include "appearance/Palette.h"
#include "export/MidiExport.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstring>

// The live picture of the generated pattern: title, curve with playhead,
// gate/velocity strip, the step notes, and the export button from which the
// pattern is dragged out as a MIDI file. Everything drawn comes from one
// snapshot taken at the start of the paint.

namespace
{
// The card's margin inside the component on every side.
constexpr float cardInset = 10.0f;
// How far, in units, the mouse must move from the press before an armed button starts the export
// drag.
constexpr float dragThreshold = 6.0f;

// A computed alpha as a byte: 0 at or below 0, 255 at or above 1.
juce::uint8 alphaByte (float alpha) noexcept
{
    // Written as "not greater than zero" so that a NaN also gives 0; an alpha of 0.2, for example,
    // gives 51.
    if (! (alpha > 0.0f))
        return 0;
    if (alpha >= 1.0f)
        return 255;
    return static_cast<juce::uint8> (juce::roundToInt (alpha * 255.0f));
}

float finiteOr (float value, float fallback) noexcept
{
    // A NaN or infinite table value is drawn as the fallback, so the path and the bars stay inside
    // their areas.
    return std::isfinite (value) ? value : fallback;
}

// Text squeezed horizontally down to minimumScale before it is shortened,
// placed with sub-pixel precision.
void drawFittedText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                     juce::Justification justification, float minimumScale)
{
    if (area.isEmpty())
        return;

    juce::GlyphArrangement glyphs;
    // One line only; the text is squeezed down to minimumScale of its width before being
    // shortened.
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(), justification, 1,
                          minimumScale);
    glyphs.draw (g);
}

struct Layout
{
    juce::Rectangle<float> card, content, titleRow, curve, strip, notes;
};

// Worked numbers for 600 by 400 bounds: the card is 580 by 380 at (10, 10) and the content 544 by
// 360 at (28, 20). The title row takes 22, and 0.36 × 380 = 136.8 is clamped to a 98-unit notes
// area at y 282. The plot, less its 4-unit margins, is 225 high; its strip is clamped to 17 and
// the curve keeps 205. Curve and strip start at x 34 and are 532 wide.
Layout computeLayout (juce::Rectangle<float> bounds)
{
    Layout l;
    l.card = bounds.reduced (cardInset);
    l.content = l.card.reduced (18.0f, 10.0f);

    auto rest = l.content;
    l.titleRow = rest.removeFromTop (22.0f);
    l.notes = rest.removeFromBottom (juce::jlimit (66.0f, 98.0f, 0.36f * l.card.getHeight()));
    rest.removeFromBottom (7.0f);

    auto plot = rest.reduced (0.0f, 4.0f);
    auto strip = plot.removeFromBottom (juce::jlimit (10.0f, 17.0f, 0.18f * plot.getHeight()));
    plot.removeFromBottom (3.0f);

    const float left = l.content.getX() + 6.0f;
    const float width = std::max (0.0f, l.content.getWidth() - 12.0f);
    l.curve = { left, plot.getY(), width, plot.getHeight() };
    l.strip = { left, strip.getY(), width, strip.getHeight() };
    return l;
}

juce::Point<float> curvePoint (const Layout& l, const PatternView::Snapshot& snapshot, int index)
{
    // Point index 0..127 spans the curve's width in 127 steps. The value, with a non-finite one
    // read as 0 and the rest clamped to ±1, moves the point up to 0.43 of the height from the
    // centre, positive upward.
    const float value = juce::jlimit (-1.0f, 1.0f, finiteOr (snapshot.curveValues[static_cast<size_t> (index)], 0.0f));
    return { l.curve.getX() + static_cast<float> (index) * l.curve.getWidth() / 127.0f,
             l.curve.getCentreY() - 0.43f * l.curve.getHeight() * value };
}

void drawCurveGrid (juce::Graphics& g, juce::Rectangle<float> area)
{
    // Seven vertical lines at eighths, the fourth in the middle column's colour, then four
    // horizontal lines at fifths, the second in the zero row's colour.
    for (int k = 1; k < 8; ++k)
    {
        g.setColour (k == 4 ? Palette::Pattern::gridMiddleColumn : Palette::Pattern::gridLine);
        const auto x = static_cast<float> (juce::roundToInt (area.getX() + area.getWidth() * static_cast<float> (k) / 8.0f));
        g.fillRect (juce::Rectangle<float> (x, area.getY(), 1.0f, area.getHeight()));
    }

    for (int k = 1; k < 5; ++k)
    {
        g.setColour (k == 2 ? Palette::Pattern::gridZeroRow : Palette::Pattern::gridLine);
        const auto y = static_cast<float> (juce::roundToInt (area.getY() + area.getHeight() * static_cast<float> (k) / 5.0f));
        g.fillRect (juce::Rectangle<float> (area.getX(), y, area.getWidth(), 1.0f));
    }
}

void drawCurve (juce::Graphics& g, const Layout& l, const PatternView::Snapshot& snapshot)
{
    juce::Path path;
    for (int i = 0; i < PatternSnapshot::curvePoints; ++i)
    {
        const auto p = curvePoint (l, snapshot, i);
        if (i == 0)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }

    // A wide glow stroke goes under the thin stroke, whose gradient runs from left to right.
    g.setColour (Palette::Pattern::curveGlow);
    g.strokePath (path, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setGradientFill (juce::ColourGradient (Palette::Pattern::curveStart, l.curve.getX(), l.curve.getCentreY(),
                                             Palette::Pattern::curveEnd, l.curve.getRight(), l.curve.getCentreY(), false));
    g.strokePath (path, juce::PathStrokeType (2.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawGateStrip (juce::Graphics& g, const Layout& l, const PatternView::Snapshot& snapshot)
{
    // One bar for every other curve point, so bars are 2/127 of the width apart and 1.7/128 of it
    // wide, leaving a small gap: at width 532, bars 7.07 wide stand 8.38 apart.
    const float barWidth = std::max (1.0f, 1.7f * l.strip.getWidth() / 128.0f);

    for (int i = 0; i < PatternSnapshot::curvePoints; i += 2)
    {
        const auto index = static_cast<size_t> (i);
        const float v = juce::jlimit (0.0f, 1.0f, finiteOr (snapshot.curveVelocities[index], 0.0f));
        // The extra unit keeps a zero-velocity bar visible.
        const float height = l.strip.getHeight() * v + 1.0f;
        const float x = l.strip.getX() + static_cast<float> (i) * l.strip.getWidth() / 127.0f;

        // A gate below 0.5 is closed; an open gate's alpha grows with velocity, from 0.28 to 0.78.
        if (snapshot.curveGates[index] < 0.5f)
            g.setColour (Palette::Pattern::closedGate);
        else
            g.setColour (Palette::Pattern::openGate.withAlpha (alphaByte (0.28f + 0.5f * v)));

        g.fillRoundedRectangle ({ x, l.strip.getBottom() - height, barWidth, height }, 1.0f);
    }
}

// The playhead's glow around its curve point.
juce::Rectangle<float> playheadArea (const Layout& l, const PatternView::Snapshot& snapshot)
{
    // The index is capped at 127, the last curve point; callers check for a negative index first.
    return juce::Rectangle<float> (27.0f, 27.0f).withCentre (curvePoint (l, snapshot, std::min (snapshot.playheadCurveIndex, 127)));
}

void drawPlayhead (juce::Graphics& g, const Layout& l, const PatternView::Snapshot& snapshot)
{
    // A negative curve index means there is no playhead to draw.
    if (snapshot.playheadCurveIndex < 0)
        return;

    const auto centre = curvePoint (l, snapshot, std::min (snapshot.playheadCurveIndex, 127));
    g.setColour (Palette::Pattern::playheadHalo);
    g.fillEllipse (juce::Rectangle<float> (27.0f, 27.0f).withCentre (centre));
    g.setColour (Palette::Pattern::playhead);
    g.fillEllipse (juce::Rectangle<float> (8.0f, 8.0f).withCentre (centre));
}

// The table of step notes: as many rows as it takes to keep cells at least
// about 24 units wide.
struct StepGrid
{
    juce::Rectangle<float> area;
    int count, columns;
    float cellWidth, cellHeight;

    StepGrid (juce::Rectangle<float> gridArea, int stepCount)
        : area (gridArea), count (juce::jlimit (1, PatternSnapshot::maximumSteps, stepCount))
    {
        // Worked numbers: a grid 288 wide with 32 steps allows at most 12 columns, so it needs 3
        // rows. 32 steps over 3 rows fill 11 columns, each about 26.2 wide. A grid at least 8
        // columns wide is always allowed, however narrow the area.
        const int widest = std::max (8, juce::roundToInt (area.getWidth() / 24.0f));
        const int rows = std::max (1, (count + widest - 1) / widest);
        columns = std::max (1, (count + rows - 1) / rows);
        cellWidth = area.getWidth() / static_cast<float> (columns);
        cellHeight = area.getHeight() / static_cast<float> (rows);
    }

    juce::Rectangle<float> cell (int i) const
    {
        // Cells are filled row by row, each inset by 1 unit.
        return juce::Rectangle<float> (area.getX() + static_cast<float> (i % columns) * cellWidth,
                                       area.getY() + static_cast<float> (i / columns) * cellHeight, cellWidth, cellHeight)
            .reduced (1.0f);
    }

    // All a cell's drawing covers, the playing highlight's rim included.
    juce::Rectangle<float> paintedArea (int i) const { return cell (i).expanded (3.0f, 2.0f); }
};

void drawStepGrid (juce::Graphics& g, juce::Rectangle<float> area, const PatternView::Snapshot& snapshot)
{
    const StepGrid grid (area, snapshot.stepCount);
    // The font follows the cell height at 58%, kept between 6.2 and 8.8.
    const juce::Font font (juce::jlimit (6.2f, 8.8f, 0.58f * grid.cellHeight));

    for (int i = 0; i < grid.count; ++i)
    {
        // A partial repaint (a step moving on) touches two cells; laying out
        // the others' text would be wasted.
        if (! g.clipRegionIntersects (grid.paintedArea (i).getSmallestIntegerContainer()))
            continue;

        const auto cell = grid.cell (i);
        const int note = snapshot.stepNotes[static_cast<size_t> (i)];
        const bool isNote = note >= 0;
        const bool playing = i == snapshot.liveStep;

        // A playing note gets a filled highlight with a rim; a playing rest gets the rim only.
        if (playing && isNote)
        {
            g.setColour (Palette::Pattern::playingCell);
            g.fillRoundedRectangle (cell.expanded (2.0f, 1.0f), 5.0f);
            g.setColour (Palette::Pattern::playingCellRim);
            g.drawRoundedRectangle (cell, 4.0f, 1.2f);
        }
        else if (playing)
        {
            g.setColour (Palette::Pattern::playingRestRim);
            g.drawRoundedRectangle (cell, 4.0f, 1.0f);
        }

        if (isNote)
            g.setColour (playing ? Palette::Pattern::playingNote : Palette::Pattern::note);
        else
            g.setColour (Palette::Pattern::rest);

        // A rest shows "--"; any text may be squeezed to 65% width before it is shortened.
        drawFittedText (g, isNote ? MidiExport::getNoteName (note).toUpperCase() : juce::String ("--"), cell, font,
                        juce::Justification::centred, 0.65f);
    }
}

// The step table's place: under the notes header, ending short of the export
// button, which shares its rows.
juce::Rectangle<float> stepGridArea (const Layout& l, juce::Rectangle<float> button)
{
    // The top 18 units are left for the notes header. The grid ends 8 units left of the export
    // button, but its right edge never comes before x 108.
    auto notes = l.notes;
    notes.removeFromTop (18.0f);
    const float gridLeft = l.content.getX();
    const float gridRight = std::max (button.getX() - 8.0f, 108.0f);
    return { gridLeft, notes.getY(), std::max (0.0f, gridRight - gridLeft), notes.getHeight() };
}

// Whether two snapshots draw the same card; the live step aside.
// Tables compare bit for bit, so that a value that is not a number does not
// count as a change on every tick.
template <typename Table>
bool sameBits (const Table& a, const Table& b) noexcept
{
    // Compares the whole array's bytes, so a NaN equals an identical NaN, while 0 and -0 differ.
    return std::memcmp (a.data(), b.data(), sizeof (a)) == 0;
}

bool drawsTheSameCard (const PatternSnapshot& a, const PatternSnapshot& b) noexcept
{
    // The live step and the playhead are left out; followSource handles them with a partial
    // repaint.
    return sameBits (a.curveValues, b.curveValues) && sameBits (a.curveGates, b.curveGates)
           && sameBits (a.curveVelocities, b.curveVelocities) && sameBits (a.stepNotes, b.stepNotes)
           && a.stepCount == b.stepCount && a.rootNote == b.rootNote && a.family == b.family
           && a.formula == b.formula && a.complete == b.complete;
}

void drawDocumentIcon (juce::Graphics& g, juce::Rectangle<float> button)
{
    // A small page outline, 10 by 13, with two text lines, in the colour already set by the
    // caller.
    const juce::Rectangle<float> page (button.getX() + 7.0f, button.getY() + 6.0f, 10.0f, 13.0f);
    g.drawRoundedRectangle (page, 1.8f, 1.0f);
    g.drawLine (page.getX() + 2.5f, page.getY() + 5.0f, page.getRight() - 2.5f, page.getY() + 5.0f, 1.0f);
    g.drawLine (page.getX() + 2.5f, page.getY() + 8.5f, page.getRight() - 3.5f, page.getY() + 8.5f, 1.0f);
}
} // namespace

//==============================================================================
PatternView::PatternView (QuillmereAudioProcessor& p)
    : snapshotSource ([&p] { return p.getEngine().patternSnapshot(); })
{
    // The default drag hands the files to the platform as an external drag that doesn't allow
    // moving them; the callback runs when the drag ends.
    startFileDrag = [this] (const juce::StringArray& files, std::function<void()> onFinished)
    {
        juce::StringArray items (files);
       #if JUCE_LINUX || JUCE_BSD
        // The X11 drag puts "file://" before the raw path, and the export folder
        // has a space in its name: a strict receiver would refuse such a URI.
        // A properly escaped URI is passed on as it stands.
        items.clear();
        for (const auto& file : files)
            items.add (juce::URL (juce::File (file)).toString (false));
       #endif
        return juce::DragAndDropContainer::performExternalDragDropOfFiles (items, false, this, std::move (onFinished));
    };

    MidiExport::removeStaleExports (getMidiExportDirectory(), juce::Time::currentTimeMillis());
    // Taken at once so that the first paint already has a pattern.
    shown = snapshotSource();
}

void PatternView::setSnapshotSource (std::function<Snapshot()> source)
{
    // A new source replaces the picture at once, with a full repaint.
    snapshotSource = std::move (source);
    shown = snapshotSource();
    repaint();
}

bool PatternView::followSource()
{
    const auto next = snapshotSource();

    // A change to anything the card draws repaints everything; returns true whenever a repaint was
    // asked for.
    if (! drawsTheSameCard (next, shown))
    {
        shown = next;
        repaint();
        return true;
    }

    if (next.liveStep == shown.liveStep && next.playheadCurveIndex == shown.playheadCurveIndex)
        return false;

    // The old snapshot's areas are marked before it is replaced, so the previous highlight and
    // playhead are erased as well as the new ones drawn.
    repaintLiveStep (shown);
    shown = next;
    repaintLiveStep (shown);
    return true;
}

void PatternView::repaintLiveStep (const Snapshot& snapshot)
{
    // Each area grows by 1 unit, is rounded out to whole pixels and is cut to the component's
    // bounds.
    const auto l = computeLayout (getLocalBounds().toFloat());
    const auto repaintArea = [this] (juce::Rectangle<float> area)
    {
        repaint (area.expanded (1.0f).getSmallestIntegerContainer().getIntersection (getLocalBounds()));
    };

    if (snapshot.playheadCurveIndex >= 0)
        repaintArea (playheadArea (l, snapshot));

    if (snapshot.liveStep >= 0)
    {
        const StepGrid grid (stepGridArea (l, getExportButtonBounds()), snapshot.stepCount);
        // A live step beyond the grid's cells has no cell to repaint.
        if (snapshot.liveStep < grid.count)
            repaintArea (grid.paintedArea (snapshot.liveStep));
    }
}

juce::Rectangle<float> PatternView::getExportButtonBounds() const noexcept
{
    // A 102 by 25 button, 10 units from the right edge and 16 from the bottom.
    return { static_cast<float> (getWidth()) - 112.0f, static_cast<float> (getHeight()) - 41.0f, 102.0f, 25.0f };
}

juce::String PatternView::getExportButtonText (const Snapshot& snapshot, bool isDragging)
{
    // Preparation comes first, then the absence of notes, and only then the drag text.
    if (! snapshot.complete)
        return "PREPARING";
    if (! MidiExport::hasNotes (snapshot))
        return "NO NOTES";
    return isDragging ? "DROP IN DAW" : "DRAG ME";
}

void PatternView::paintStaticLayer (juce::Graphics& g) const
{
    // The card body, the curve grid and the rule above the notes, which don't move with the
    // pattern.
    const auto l = computeLayout (getLocalBounds().toFloat());

    juce::ColourGradient cardFill (Palette::Pattern::cardTopLeft, l.card.getTopLeft(), Palette::Pattern::cardBottomRight,
                                   l.card.getBottomRight(), false);
    cardFill.addColour (0.48, Palette::Pattern::cardMiddle);
    g.setGradientFill (cardFill);
    g.fillRoundedRectangle (l.card, 16.0f);

    drawCurveGrid (g, l.curve);

    g.setColour (Palette::Pattern::notesRule);
    g.fillRect (juce::Rectangle<float> (l.content.getX(), l.notes.getY(), l.content.getWidth(), 1.0f));
}

void PatternView::paint (juce::Graphics& g)
{
    paintStaticLayerUnlessBehind (g);

    const auto& snapshot = shown;
    const auto l = computeLayout (getLocalBounds().toFloat());

    g.setColour (Palette::Pattern::title);
    g.setFont (juce::Font (13.0f));
    g.drawText (MidiExport::getFamilyName (snapshot.family).toUpperCase() + "  /  "
                    + MidiExport::getFormulaName (snapshot.family, snapshot.formula).toUpperCase(),
                l.titleRow, juce::Justification::centredLeft, true);

    // The curve's glow and the playhead's reach a few units past the plot.
    if (g.clipRegionIntersects (l.curve.expanded (16.0f).getSmallestIntegerContainer()))
        drawCurve (g, l, snapshot);

    // These are drawn on every paint, clipped by the graphics context like everything else.
    drawGateStrip (g, l, snapshot);
    drawPlayhead (g, l, snapshot);

    auto notes = l.notes;
    notes.removeFromTop (4.0f);
    const auto header = notes.removeFromTop (14.0f);
    g.setColour (Palette::Pattern::notesHeader);
    g.setFont (juce::Font (8.8f));
    g.drawText ("SEQUENCE NOTES  /  ROOT " + MidiExport::getNoteName (snapshot.rootNote).toUpperCase(), header,
                juce::Justification::centredLeft, true);

    const auto button = getExportButtonBounds();
    drawStepGrid (g, stepGridArea (l, button), snapshot);

    // The button is available only for a complete pattern with notes, and active when it is also
    // hovered, pressed or being dragged.
    const bool available = snapshot.complete && MidiExport::hasNotes (snapshot);
    const bool active = available && (hovered || armed || dragging);
    const auto pick = [active, available] (const Palette::Pattern::ButtonShades& shades)
    {
        return active ? shades.active : available ? shades.available : shades.unavailable;
    };

    g.setColour (Palette::Pattern::buttonShadow);
    g.fillRoundedRectangle (button.translated (0.0f, 1.5f), 7.0f);

    // Only the top colour of the body gradient follows the button state.
    juce::ColourGradient body (pick (Palette::Pattern::buttonTop), button.getTopLeft(),
                               Palette::Pattern::buttonBottom, button.getBottomRight(), false);
    body.addColour (0.5, Palette::Pattern::buttonMiddle);
    g.setGradientFill (body);
    g.fillRoundedRectangle (button, 7.0f);

    g.setColour (pick (Palette::Pattern::buttonRim));
    g.drawRoundedRectangle (button.reduced (0.5f), 7.0f, active ? 1.4f : 1.0f);

    g.setColour (pick (Palette::Pattern::buttonIcon));
    drawDocumentIcon (g, button);

    g.setColour (pick (Palette::Pattern::buttonText));
    drawFittedText (g, getExportButtonText (snapshot, dragging),
                    { button.getX() + 24.0f, button.getY() + 1.0f, 74.0f, 23.0f },
                    juce::Font (8.5f, juce::Font::bold), juce::Justification::centred, 0.72f);

    // Over the export button, which touches the card's edge.
    g.setColour (Palette::Pattern::cardRim);
    g.drawRoundedRectangle (l.card, 16.0f, 1.2f);
}

//==============================================================================
void PatternView::repaintExportButton()
{
    // The 3-unit margin covers the rim and the 1.5-unit shadow below the button.
    repaint (getExportButtonBounds().expanded (3.0f).getSmallestIntegerContainer().getIntersection (getLocalBounds()));
}

void PatternView::mouseMove (const juce::MouseEvent& e)
{
    const bool over = getExportButtonBounds().contains (e.position);
    // Only a change of hover state updates the cursor and repaints.
    if (over == hovered)
        return;

    hovered = over;
    setMouseCursor (over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    repaintExportButton();
}

void PatternView::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    setMouseCursor (juce::MouseCursor::NormalCursor);
    repaintExportButton();
}

void PatternView::mouseDown (const juce::MouseEvent& e)
{
    pressPosition = e.position;
    // The press arms only on the button, and only when a freshly fetched snapshot can be exported.
    armed = getExportButtonBounds().contains (e.position) && MidiExport::canExport (snapshotSource());
    repaintExportButton();
}

void PatternView::mouseDrag (const juce::MouseEvent& e)
{
    // Only a drag from an armed button, not already dragging, can start an export.
    if (! armed || dragging)
        return;

    // Short movements under 6 units leave the press armed, so a click doesn't start a drag.
    if (e.position.getDistanceFrom (pressPosition) < dragThreshold)
        return;

    startExportDrag();
    repaintExportButton();
}

void PatternView::mouseUp (const juce::MouseEvent&)
{
    armed = false;
    repaintExportButton();
}

void PatternView::startExportDrag()
{
    // Both flags drop first, so a failed export leaves the button neither armed nor dragging.
    armed = false;
    dragging = false;

    // The file is written from a fresh snapshot; a default File or a path with no file behind it
    // aborts the drag.
    const auto file = createMidiExportFile (snapshotSource());
    if (file == juce::File() || ! file.existsAsFile())
        return;

    // The drag can outlive the view (the editor may close while the user is
    // still dragging), so the callback holds only a weak reference.
    juce::Component::SafePointer<PatternView> view (this);
    auto onFinished = [view]
    {
        if (auto* v = view.getComponent())
        {
            v->dragging = false;
            v->repaintExportButton();
        }
    };

    // Set before the start, so that a drag that ends before the start returns
    // (some platforms run it modally) is not left marked as running.
    dragging = true;
    // With no drag function set, or a drag that did not start, the flag is reset and the unused
    // export file is deleted.
    const bool started = startFileDrag != nullptr && startFileDrag ({ file.getFullPathName() }, std::move (onFinished));

    if (! started)
    {
        dragging = false;
        file.deleteFile();
    }
}

juce::File PatternView::createMidiExportFile (const Snapshot& snapshot) const
{
    return MidiExport::writeExportFile (snapshot, getMidiExportDirectory());
}

juce::File PatternView::getMidiExportDirectory()
{
    return MidiExport::getExportDirectory();
}
