/*
 * Draws the XY math scope and decides when it needs redrawing. Each timer tick goes through
 * followProcessor, which forgets the trail, holds everything while frozen, or hands the
 * processor's pattern to followSnapshot. That stores the snapshot and either appends the live step
 * to a ring of trail points or restarts the ring when the pattern's signature changes. It then
 * repaints only when readInputs differs from the inputs the last paint recorded. paintStaticLayer
 * draws bezel, screen and grid; paint adds the fading trail, beam spot, scan lines, head-up panel,
 * axis labels and screen rim, all from one Inputs copy.
 */
#include "displays/OscilloscopeDisplay.h"

#include "core/PluginProcessor.h"

#include "displays/DisplayParameters.h"
#include "appearance/FormulaTexts.h"
#include "appearance/Palette.h"

#include <array>
#include <bit>
#include <cmath>

// The math scope. The timer's ticks fill the trail and the stored snapshot;
// painting only reads them, and the scope parameters, whose host-facing names
// describe what they control here rather than what a signal oscilloscope
// would do.

namespace
{
// The number of newest steps each "trail length" item shows.
constexpr std::array<int, 5> trailLengths { 4, 8, 16, 32, 64 };
// Every choice of the trail-length parameter has an entry here, so the choice index read in paint
// stays inside the table.
static_assert (trailLengths.size() == ParameterChoices::trailLengths.size());

// withAlpha asserts on alphas outside 0..1 although it clamps them itself;
// clamping first keeps debug builds quiet and gives the same colour.
juce::Colour withClampedAlpha (juce::Colour colour, float alpha)
{
    return colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

juce::Colour green (float alpha)
{
    return withClampedAlpha (Palette::Scope::phosphor, alpha);
}

// The Geometry figures that close on themselves: when the sequence wraps, the
// trail joins the last step to the first and the figure stays whole.
bool isClosedCurve (int family, int formula)
{
    // Only family 1 has closed figures; within it, the formula numbers listed below are joined
    // across a wrap and any other formula is left open.
    if (family != 1)
        return false;

    switch (formula)
    {
        case 0: case 1: case 4: case 8: case 9: case 10: case 11:
        case 12: case 13: case 14: case 16: case 18: case 19:
            return true;
        default:
            return false;
    }
}

juce::String noteReadOut (int note, int noteFormat)
{
    // Outside the MIDI range 0..127, the -1 of a rest included, the read-out is "--".
    if (note < 0 || note > 127)
        return "--";

    // Sharps, with the octave, counting middle C as octave 3, so note 60 names as "C3".
    const auto name = juce::MidiMessage::getMidiNoteName (note, true, true, 3).toUpperCase();

    // Format 0 and any unknown value give the number, 1 the name, 2 both (as "60 C3"), and 3 hides
    // the note.
    switch (noteFormat)
    {
        case 1: return name;
        case 2: return juce::String (note) + " " + name;
        case 3: return "HIDDEN";
        default: return juce::String (note);
    }
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float diameter)
{
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
}

// The round screen inside its bezel, and the square grid centred on it.
struct ScreenGeometry
{
    juce::Rectangle<float> bezel, screen, grid;
    juce::Point<float> centre;
    float screenSide, gridSide, half;
};

// Worked numbers: width 400 and height 493 give a circle area of 384 by 400 at (8, 85). That makes
// a bezel 384 across and a screen 346 across after the 19-unit ring on each side. The grid side is
// then floor(346 - 94) = 252, with a half of 126. The top 85 units are left for the head-up panel.
// Clamping the spans at zero makes a tiny component give empty shapes rather than mirrored ones.
ScreenGeometry screenGeometryOf (float width, float height)
{
    ScreenGeometry s;
    const juce::Rectangle<float> circleArea (8.0f, 85.0f, std::max (width - 16.0f, 0.0f), std::max (height - 93.0f, 0.0f));
    const float bezelDiameter = std::min (circleArea.getWidth(), circleArea.getHeight());
    s.bezel = juce::Rectangle<float> (bezelDiameter, bezelDiameter).withCentre (circleArea.getCentre());
    s.screen = s.bezel.reduced (19.0f);
    s.screenSide = std::max (bezelDiameter - 38.0f, 0.0f);

    // The centre sits on a pixel's middle so that the 1-pixel axes and the
    // centre mark stay crisp.
    s.centre = { std::floor (s.screen.getX() + s.screenSide / 2.0f) + 0.5f,
                 std::floor (s.screen.getY() + s.screenSide / 2.0f) + 0.5f };
    // The grid stops 47 units short of the screen on each side and is floored to a whole number.
    s.gridSide = std::floor (std::max (s.screenSide - 94.0f, 0.0f));
    s.half = s.gridSide / 2.0f;
    s.grid = { s.centre.x - s.half, s.centre.y - s.half, s.gridSide, s.gridSide };
    return s;
}

void drawCell (juce::Graphics& g, juce::Rectangle<float> cell, const juce::String& label, const juce::String& value)
{
    // The label column takes up to 52 units, then a 3-unit gap, and the value gets the rest less 6
    // more units. A cell 100 wide gets a 52-unit label and a 34-unit value; a cell 8 wide or
    // narrower gets neither.
    const float labelWidth = std::min (std::max (cell.getWidth() - 8.0f, 0.0f), 52.0f);
    const juce::Rectangle<float> labelBox (cell.getX() + 4.0f, cell.getY(), labelWidth, cell.getHeight());
    const juce::Rectangle<float> valueBox (labelBox.getRight() + 3.0f, cell.getY(),
                                           std::max (cell.getWidth() - 8.0f - labelWidth - 6.0f, 0.0f), cell.getHeight());

    g.setFont (juce::Font (9.5f));
    g.setColour (Palette::Scope::hudLabel);
    g.drawText (label, labelBox.toNearestInt(), juce::Justification::centredLeft, true);

    g.setFont (juce::Font (12.0f));
    g.setColour (Palette::Scope::hudValue);
    // The value may be squeezed to 86% width to fit its single line before it is cut short.
    g.drawFittedText (value, valueBox.toNearestInt(), juce::Justification::centredLeft, 1, 0.86f);
}
} // namespace

OscilloscopeDisplay::OscilloscopeDisplay (QuillmereAudioProcessor& p)
    : processor (p), snapshot (p.getEngine().patternSnapshot())
{
    // The scope page's knobs and combos sit beside the screen; the view
    // itself is only a picture and must never swallow their clicks.
    setInterceptsMouseClicks (false, false);
}

//==============================================================================
bool OscilloscopeDisplay::followProcessor()
{
    // The enabled check comes before the freeze check, so a scope switched off forgets its trail
    // even while frozen. The stored signature is kept, so switching back on with the same pattern
    // restarts the ring from the next new live step.
    if (! readParameterValue<ParameterIndex::scopeEnabled> (processor.getValueTreeState()))
    {
        clearTrail();
        return repaintIfChanged();
    }

    // While frozen no snapshot is read, so trail and shown pattern stay put and only a settings
    // change can repaint.
    if (readParameterValue<ParameterIndex::scopeFreeze> (processor.getValueTreeState()))
        return repaintIfChanged();

    return followSnapshot (processor.getEngine().patternSnapshot());
}

// The pattern a paint draws: until the timer has copied one in, the
// processor's own copy stands in, so a freshly opened scope already names its
// formula.
OscilloscopeDisplay::Snapshot OscilloscopeDisplay::shownSnapshot() const
{
    // A stored snapshot with no steps defers to the processor's current one.
    return snapshot.stepCount >= 1 ? snapshot : processor.getEngine().patternSnapshot();
}

OscilloscopeDisplay::Inputs OscilloscopeDisplay::readInputs() const
{
    using P = ParameterIndex;
    const auto& state = processor.getValueTreeState();
    // Takes the parameter values, the shown pattern's identity and live beam, and the trail's
    // head, count and signature. A new trail point, a cleared trail or any control move therefore
    // makes the comparison in repaintIfChanged fail.
    const auto shown = shownSnapshot();

    Inputs inputs;
    inputs.enabled = readParameterValue<P::scopeEnabled> (state);
    inputs.live = ! readParameterValue<P::scopeFreeze> (state);
    inputs.noteFormat = readParameterValue<P::scopeChannel> (state);
    inputs.lengthIndex = readParameterValue<P::scopeTimebase> (state);
    inputs.style = readParameterValue<P::scopeTriggerMode> (state);
    inputs.gain = readParameterWithinRange<P::scopeGain> (state);
    inputs.persistence = readParameterWithinRange<P::scopePersistence> (state);
    inputs.pointSize = readParameterWithinRange<P::scopeTriggerLevel> (state);
    inputs.family = shown.family;
    inputs.formula = shown.formula;
    inputs.liveNote = shown.liveNote;
    inputs.liveXBits = std::bit_cast<std::uint32_t> (shown.liveX);
    inputs.liveYBits = std::bit_cast<std::uint32_t> (shown.liveY);
    inputs.trailHead = trailHead;
    inputs.trailCount = trailCount;
    inputs.trailSignature = trailSignature;

    // At least step 0 and never more than maximumSteps are examined, whatever stepCount says; one
    // non-negative step note sets hasNotes.
    for (int i = 0; i < juce::jlimit (1, PatternSnapshot::maximumSteps, shown.stepCount); ++i)
        inputs.hasNotes = inputs.hasNotes || shown.stepNotes[static_cast<size_t> (i)] >= 0;

    return inputs;
}

bool OscilloscopeDisplay::repaintIfChanged()
{
    // Before the first paint there is nothing to compare with, so the first call always repaints.
    // After that the comparison is with the inputs the last paint actually drew from.
    if (painted && readInputs() == *painted)
        return false;

    repaint();
    return true;
}

bool OscilloscopeDisplay::followSnapshot (const Snapshot& next)
{
    // The version, family, formula, step count and root note are folded into one 64-bit signature.
    // Each int is widened through int64, so a negative value folds in sign-extended.
    std::uint64_t signature = 1469598103934665603ull;
    const auto fold = [&signature] (std::uint64_t value) { signature ^= value + 0x9e3779b97f4a7c15ull + (signature << 6) + (signature >> 2); };
    fold (next.version);
    for (const int field : { next.family, next.formula, next.stepCount, next.rootNote })
        fold (static_cast<std::uint64_t> (static_cast<std::int64_t> (field)));

    // The snapshot is adopted before the trail is judged, so even the tick that restarts the trail
    // shows the new pattern.
    showSnapshot (next);

    if (signature == trailSignature)
    {
        // A negative live step adds nothing, and neither does one equal to the last appended step,
        // so a step seen on several ticks is recorded once.
        if (next.liveStep >= 0 && next.liveStep != lastTrailStep)
            addPoint ({ next.liveStep, next.liveNote, next.liveX, next.liveY, true });
    }
    else
    {
        // A changed signature empties the ring and marks every entry invalid. This tick's live
        // step is not appended; the next new step starts the trail.
        clearTrail();
        trail.fill ({});
        trailSignature = signature;
    }

    return repaintIfChanged();
}

void OscilloscopeDisplay::addPoint (const TrailPoint& point)
{
    // The head moves before the write, so from the cleared head of -1 the first point lands at
    // index 0, and from 127 the head wraps to 0 over the oldest point.
    trailHead = (trailHead + 1) % trailCapacity;
    trail[static_cast<size_t> (trailHead)] = point;
    trailCount = std::min (trailCount + 1, trailCapacity);
    lastTrailStep = point.step;
}

void OscilloscopeDisplay::clearTrail() noexcept
{
    trailHead = -1;
    trailCount = 0;
    lastTrailStep = -1;
}

void OscilloscopeDisplay::showSnapshot (const Snapshot& next)
{
    snapshot = next;
}

void OscilloscopeDisplay::paintStaticLayer (juce::Graphics& g) const
{
    const auto [bezel, screen, grid, centre, screenSide, gridSide, half]
        = screenGeometryOf (static_cast<float> (getWidth()), static_cast<float> (getHeight()));

    g.setColour (Palette::Scope::bezelShadow);
    // A copy of the bezel 4 units lower, drawn first, serves as its drop shadow.
    g.fillEllipse (bezel.translated (0.0f, 4.0f));

    {
        // A diagonal gradient from top-left to bottom-right, with a light band at 30% and a dark
        // one at 72%.
        juce::ColourGradient gradient (Palette::Scope::bezelTopLeft, bezel.getX(), bezel.getY(),
                                       Palette::Scope::bezelBottomRight, bezel.getRight(), bezel.getBottom(), false);
        gradient.addColour (0.3, Palette::Scope::bezelLight);
        gradient.addColour (0.72, Palette::Scope::bezelDark);
        g.setGradientFill (gradient);
        g.fillEllipse (bezel);
    }

    g.setColour (Palette::Scope::bezelRim);
    g.drawEllipse (bezel.reduced (1.0f), 1.2f);
    g.setColour (Palette::Scope::bezelGroove);
    g.drawEllipse (bezel.reduced (9.0f), 2.2f);

    {
        juce::ColourGradient gradient (Palette::Scope::screenTopLeft, screen.getX(), screen.getY(),
                                       Palette::Scope::screenBottomRight, screen.getRight(), screen.getBottom(), false);
        gradient.addColour (0.48, Palette::Scope::screenMiddle);
        g.setGradientFill (gradient);
        g.fillEllipse (screen);
    }

    // All that follows is clipped to the round screen; the saved state restores the clip when the
    // function returns.
    juce::Graphics::ScopedSaveState clipped (g);
    juce::Path screenOutline;
    screenOutline.addEllipse (screen);
    g.reduceClipRegion (screenOutline);

    if (gridSide > 0.0f)
    {
        // Line j counted from the centre: the axis at j = 0, major lines at ±5 and ±10, minor
        // lines between.
        const auto gridColour = [] (int j)
        {
            return j == 0 ? Palette::Scope::gridAxis : (j % 5 == 0 ? Palette::Scope::gridMajor : Palette::Scope::gridMinor);
        };

        for (int j = -10; j <= 10; ++j)
        {
            g.setColour (gridColour (j));
            // There are 21 lines each way, gridSide/20 apart and rounded to whole units. With
            // gridSide 252 they are 12.6 apart, and the outer ones sit at the centre ±126, on the
            // grid's edges.
            const auto x = static_cast<float> (juce::roundToInt (centre.x + static_cast<float> (j) * gridSide / 20.0f));
            g.fillRect (juce::Rectangle<float> (x, grid.getY(), 1.0f, gridSide));
        }

        for (int j = -10; j <= 10; ++j)
        {
            g.setColour (gridColour (j));
            const auto y = static_cast<float> (juce::roundToInt (centre.y + static_cast<float> (j) * gridSide / 20.0f));
            g.fillRect (juce::Rectangle<float> (grid.getX(), y, gridSide, 1.0f));
        }
    }

    g.setColour (Palette::Scope::centreMark);
    g.drawEllipse (juce::Rectangle<float> (5.0f, 5.0f).withCentre (centre), 1.0f);
}

void OscilloscopeDisplay::paint (juce::Graphics& g)
{
    using P = ParameterIndex;
    paintStaticLayerUnlessBehind (g);
    // Recording the inputs before drawing gives later ticks the state to compare against.
    painted = readInputs();
    const auto& inputs = *painted;
    const bool enabled = inputs.enabled;
    const bool live = inputs.live;
    const int noteFormat = inputs.noteFormat;
    const int lengthIndex = inputs.lengthIndex;
    const int style = inputs.style;
    const float gain = inputs.gain;
    const float persistence = inputs.persistence;
    const float pointSize = inputs.pointSize;
    const bool hasNotes = inputs.hasNotes;
    const auto shown = shownSnapshot();

    const auto width = static_cast<float> (getWidth());
    const auto [bezel, screen, grid, centre, screenSide, gridSide, half] = screenGeometryOf (width, static_cast<float> (getHeight()));

    // A scaled coordinate beyond ±1 sticks to the grid's edge; positive y is up.
    const auto toScreen = [&, centre = centre, half = half] (float x, float y)
    {
        // Example with half 126: at gain 1, (0.5, 0.5) lands 63 right of and 63 above the centre;
        // at gain 4 the same point is clamped to the grid's corner.
        return juce::Point<float> (centre.x + juce::jlimit (-1.0f, 1.0f, x * gain) * half,
                                   centre.y - juce::jlimit (-1.0f, 1.0f, y * gain) * half);
    };

    {
        juce::Graphics::ScopedSaveState clipped (g);
        juce::Path screenOutline;
        screenOutline.addEllipse (screen);
        g.reduceClipRegion (screenOutline);

        struct TrailSample
        {
            int step, note;
            juce::Point<float> position;
            float age;
        };

        // Oldest first; an invalid entry keeps its place in the ageing so
        // that the fade does not jump when the ring still has gaps.
        std::array<TrailSample, trailCapacity> points {};
        int numPoints = 0;
        // The chosen trail length, but never more than the points stored: a length of 64 with 10
        // points stored considers 10.
        const int considered = std::min (trailLengths[static_cast<size_t> (lengthIndex)], trailCount);

        for (int k = 0; k < considered; ++k)
        {
            // Walks back from the head, oldest first, with the double modulo keeping negative
            // indices in range: head 2 with 4 considered reads 127, 0, 1, 2.
            const int index = ((trailHead - considered + 1 + k) % trailCapacity + trailCapacity) % trailCapacity;
            const auto& entry = trail[static_cast<size_t> (index)];

            if (! entry.valid)
                continue;

            // Age runs from 0 for the oldest to 1 for the newest; a lone point counts as newest.
            const float age = considered == 1 ? 1.0f : static_cast<float> (k) / static_cast<float> (considered - 1);
            points[static_cast<size_t> (numPoints++)] = { entry.step, entry.note, toScreen (entry.x, entry.y), age };
        }

        if (enabled && numPoints >= 2)
        {
            const float p = persistence;

            // Styles 0 and 1 draw line segments, 1 being the wider comet; style 2 draws dots only.
            if (style != 2)
            {
                const bool comet = style == 1;
                // Persistence sets the fade. p = 0 gives exponent 4.35 and fade 0.16; p = 1 gives
                // 1.35 and 0.58. At p = 0.5, a segment whose newer end has age 0.5 gets 0.5^2.85 ×
                // 0.37 ≈ 0.051.
                const float exponent = 3.0f * (1.0f - p) + 1.35f;
                const float fade = 0.42f * p + 0.16f;
                const bool closesOnWrap = isClosedCurve (shown.family, shown.formula);

                for (int i = 1; i < numPoints; ++i)
                {
                    const auto& from = points[static_cast<size_t> (i - 1)];
                    const auto& to = points[static_cast<size_t> (i)];

                    // A rest breaks the line, and so does a wrap of the
                    // sequence unless the figure is a closed curve.
                    if (from.note < 0 || to.note < 0 || ! (to.step > from.step || closesOnWrap))
                        continue;

                    const float a = juce::jlimit (0.0f, 1.0f, std::pow (std::max (to.age, 0.001f), exponent) * fade);
                    const juce::Line<float> segment (from.position, to.position);

                    // Three strokes, widest and faintest first, give each segment a glow around a
                    // brighter core.
                    g.setColour (green (0.045f * a));
                    g.drawLine (segment, comet ? 10.0f : 6.0f);
                    g.setColour (green (0.14f * a));
                    g.drawLine (segment, 3.0f);
                    g.setColour (green (0.52f * a));
                    g.drawLine (segment, comet ? 1.65f : 1.15f);
                }
            }

            const bool dots = style == 2;
            // Dots use exponent 1.2 to 3.7 across persistence, and the dot style has roughly
            // double the strength and a bigger size than the dots under lines.
            const float exponent = 2.5f * (1.0f - p) + 1.2f;
            const float strength = dots ? 0.46f : 0.22f;
            const float size = dots ? 4.0f : 2.6f;

            // The newest point is left to the beam spot.
            for (int i = 0; i < numPoints - 1; ++i)
            {
                const auto& point = points[static_cast<size_t> (i)];
                if (point.note < 0)
                    continue;

                const float b = std::pow (std::max (point.age, 0.001f), exponent) * strength;
                g.setColour (green (0.1f * b));
                // Each dot sits in a halo four times its diameter at a tenth of its alpha.
                fillCircle (g, point.position, 4.0f * size);
                g.setColour (green (b));
                fillCircle (g, point.position, size);
            }
        }

        // The beam follows the live note rather than the trail, so it shows even with fewer than
        // two trail points; a rest hides it.
        if (enabled && shown.liveNote >= 0)
        {
            const auto position = toScreen (shown.liveX, shown.liveY);
            // The size control widens the spot from 5 units at 0 to 10 at 1, and the halo reaches
            // 5.2 times that.
            const float d = 5.0f + 5.0f * pointSize;

            g.setColour (Palette::Scope::beamHalo);
            fillCircle (g, position, 5.2f * d);
            g.setColour (Palette::Scope::beamGlow);
            fillCircle (g, position, 2.8f * d);
            g.setColour (Palette::Scope::beam);
            fillCircle (g, position, d);
            g.setColour (Palette::Scope::beamCore);
            fillCircle (g, position, 2.0f);
        }

        if (screenSide > 0.0f)
        {
            g.setColour (Palette::Scope::scanLine);
            // Scan lines every 3 units, rounded to whole rows, across the screen's square; the
            // clip trims them to the circle.
            for (float y = screen.getY(); y < screen.getY() + screenSide; y += 3.0f)
                g.fillRect (juce::Rectangle<float> (screen.getX(), static_cast<float> (juce::roundToInt (y)), screenSide, 1.0f));
        }
    }

    // The panel starts at x 18 and ends 18 short of the right edge. hudWidth stays signed for the
    // dividers below, while the widths of the drawn shapes are clamped.
    const float hudWidth = std::max (width - 16.0f, 0.0f) - 20.0f;
    const float panelWidth = std::max (hudWidth, 0.0f);  // a negative width would draw a mirrored shape

    g.setColour (Palette::Scope::hudShadow);
    g.fillRoundedRectangle (juce::Rectangle<float> (18.0f, 21.5f, panelWidth, 58.0f), 8.0f);
    g.setColour (Palette::Scope::hudBody);
    g.fillRoundedRectangle (juce::Rectangle<float> (18.0f, 20.0f, panelWidth, 58.0f), 8.0f);
    g.setColour (Palette::Scope::hudRim);
    g.drawRoundedRectangle (juce::Rectangle<float> (18.5f, 20.5f, std::max (hudWidth - 1.0f, 0.0f), 57.0f), 8.0f, 1.0f);

    g.setColour (Palette::Scope::hudDivider);
    g.fillRect (juce::Rectangle<float> (static_cast<float> (juce::roundToInt (18.0f + hudWidth / 2.0f)), 26.0f, 1.0f, 46.0f));
    // The horizontal divider is drawn only when the panel is wider than 16 units, where its length
    // hudWidth - 16 is positive.
    if (18.0f + hudWidth - 8.0f > 26.0f)
        g.fillRect (juce::Rectangle<float> (26.0f, 49.0f, hudWidth - 16.0f, 1.0f));

    // The cells share the panel less 20 units, 58% left and 42% right. With hudWidth 364 that is
    // 344, split into 199.52 and 144.48, and the right column starts at x 227.52.
    const float cellsWidth = std::max (hudWidth - 20.0f, 0.0f);
    const float leftWidth = 0.58f * cellsWidth;
    const float rightWidth = 0.42f * cellsWidth;
    const float rightX = 28.0f + leftWidth;

    // The family is clamped to 0..4 and the formula to the name list, so an unexpected snapshot
    // still names something; an empty list leaves the formula name empty.
    const int family = juce::jlimit (0, 4, shown.family);
    juce::String plane ("OFF");
    if (enabled)
    {
        const auto& names = FormulaTexts::getFormulaNamesForFamily (family);
        const auto formulaName = names.isEmpty() ? juce::String() : names[juce::jlimit (0, names.size() - 1, shown.formula)];
        plane = upperCaseChoice (P::mathFamily, family) + " / " + formulaName.toUpperCase();
    }

    // Taken from the shown snapshot's live note; while frozen, "  HOLD" is appended.
    auto active = noteReadOut (shown.liveNote, noteFormat);
    if (! live)
        active << "  HOLD";

    drawCell (g, { 28.0f, 25.0f, leftWidth, 22.0f }, "PLANE", plane);
    drawCell (g, { rightX, 25.0f, rightWidth, 22.0f }, "TRAIL", upperCaseChoice (P::scopeTimebase, lengthIndex));
    drawCell (g, { 28.0f, 49.0f, leftWidth, 22.0f }, "STYLE", upperCaseChoice (P::scopeTriggerMode, style));
    drawCell (g, { rightX, 49.0f, rightWidth, 22.0f }, "ACTIVE", active);

    g.setFont (juce::Font (8.2f));
    g.setColour (Palette::Scope::axisLabel);
    g.drawText ("-1 X", juce::Rectangle<float> (grid.getX(), centre.y + 5.0f, 42.0f, 14.0f), juce::Justification::centredLeft, true);
    g.drawText ("+1 X", juce::Rectangle<float> (grid.getRight() - 42.0f, centre.y + 5.0f, 42.0f, 14.0f), juce::Justification::centredRight, true);
    g.drawText ("+1 Y", juce::Rectangle<float> (centre.x + 5.0f, grid.getY(), 42.0f, 14.0f), juce::Justification::centredLeft, true);
    g.drawText ("-1 Y", juce::Rectangle<float> (centre.x + 5.0f, grid.getBottom() - 14.0f, 42.0f, 14.0f), juce::Justification::centredLeft, true);
    g.setColour (Palette::Scope::originLabel);
    g.drawText ("0,0", juce::Rectangle<float> (centre.x + 6.0f, centre.y + 5.0f, 32.0f, 14.0f), juce::Justification::centredLeft, true);

    // The off message wins over the waiting one; both are centred on the grid.
    if (! enabled)
    {
        g.setFont (juce::Font (14.0f));
        g.setColour (Palette::Scope::offMessage);
        g.drawText ("MATH SCOPE OFF", grid.toNearestInt(), juce::Justification::centred, true);
    }
    else if (! hasNotes)
    {
        g.setFont (juce::Font (13.0f));
        g.setColour (Palette::Scope::waitingMessage);
        g.drawText ("WAITING FOR SEQUENCE NOTES", grid.toNearestInt(), juce::Justification::centred, true);
    }

    // Drawn after the clip is restored, so the rim, shadow and glint lie over the trail, the beam
    // and the labels.
    g.setColour (Palette::Scope::screenRim);
    g.drawEllipse (screen, 1.3f);
    g.setColour (Palette::Scope::screenInnerShadow);
    g.drawEllipse (screen.reduced (2.0f), 3.0f);
    g.setColour (Palette::Scope::screenGlint);
    g.drawEllipse (screen.reduced (5.0f), 1.0f);
}
