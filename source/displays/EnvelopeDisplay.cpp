/*
 * Draws the amplitude envelope as a graph and lets the mouse edit its four stages. createGeometry
 * lays the graph out from the attack, decay, sustain and release parameters, giving each timed
 * stage a width that grows with the logarithm of its time. The press records that layout, and each
 * drag inverts the width formula to turn a handle's new position back into a time, inside one host
 * gesture. Dots for sounding voices come from the engine's published voice activity.
 * followProcessor compares the shape and dots against the last ones painted, so only what moved is
 * repainted.
 */
#include "displays/EnvelopeDisplay.h"

#include "core/PluginProcessor.h"
#include "displays/DisplayParameters.h"
#include "appearance/Palette.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <utility>

namespace
{
using DragTarget = EnvelopeDisplay::DragTarget;

// The parameter each drag target edits, in DragTarget order from attack on.
constexpr ParameterIndex stageParameters[] = { ParameterIndex::attack, ParameterIndex::decay,
                                               ParameterIndex::sustain, ParameterIndex::release };

constexpr float sustainWeight = 1.15f;  // the sustain stage's fixed share
// In pixels. A handle within reach wins over any nearer segment, and segments have the shorter
// reach of 12.
constexpr float handleGrabDistance = 15.0f;
constexpr float segmentGrabDistance = 12.0f;
// Each straight stage is built from this many equal pieces; the last piece ends exactly on the
// target point.
constexpr int segmentSteps = 48;

// Each stage gets a share of the width that grows with the logarithm of its
// time, so very short and very long stages both stay visible and draggable.
float stageWeight (float seconds) noexcept
{
    // For example, 0 s gives 0.18 and 1 s gives log(2.8) + 0.18 ≈ 1.21, so a zero-length stage
    // still gets some width.
    return std::log1p (1.8f * std::max (seconds, 0.0f)) + 0.18f;
}

float timeForWeight (float weight) noexcept
{
    // Inverse of stageWeight: 1.21 gives back 1 s. Weights below 0.18 give 0 s, not a negative
    // time.
    return (std::exp (std::max (weight, 0.18f) - 0.18f) - 1.0f) / 1.8f;
}

juce::RangedAudioParameter* parameterFor (const juce::AudioProcessorValueTreeState& state, DragTarget target)
{
    // DragTarget values 1 to 4 are attack to release, so none and anything else yield no
    // parameter.
    const auto index = static_cast<int> (target) - 1;
    return index >= 0 && index < 4 ? &parameterObject (state, stageParameters[index]) : nullptr;
}

float segmentDistance (juce::Point<float> p, juce::Point<float> a, juce::Point<float> b) noexcept
{
    const auto ab = b - a;
    const auto lengthSquared = ab.x * ab.x + ab.y * ab.y;

    // A segment shorter than about 0.01 px counts as its start point, which avoids dividing by
    // zero.
    if (lengthSquared <= 0.0001f)
        return p.getDistanceFrom (a);

    // Projects p onto the segment, clamped to its ends. For a = (0,0), b = (10,0) and p = (15,3),
    // t clamps to 1, so the distance is measured to b.
    const auto t = juce::jlimit (0.0f, 1.0f, ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSquared);
    return p.getDistanceFrom (a + ab * t);
}

// The nearest of four distances when it is within reach; ties go to the
// earlier stage.
DragTarget nearestWithin (const std::array<float, 4>& distances, float reach) noexcept
{
    int best = 0;
    for (int i = 1; i < 4; ++i)
        if (distances[(size_t) i] < distances[(size_t) best])
            best = i;

    // best + 1 maps the array slots, in attack-to-release order, onto DragTarget.
    return distances[(size_t) best] <= reach ? static_cast<DragTarget> (best + 1) : DragTarget::none;
}

void lineInSteps (juce::Path& path, juce::Point<float> from, juce::Point<float> to)
{
    for (int i = 1; i <= segmentSteps; ++i)
        path.lineTo (from + (to - from) * (static_cast<float> (i) / static_cast<float> (segmentSteps)));
}

// What the markers need of one sounding voice, copied under the callback lock.
struct VoiceMarker
{
    int slot = 0;
    int note = -1;
    bool released = false;
    float level = 0.0f;
    // 1 attack, 2 decay, 3 sustain, 4 release; progress is the fraction of that stage already
    // covered.
    int stage = 0;
    float progress = 0.0f;
};
} // namespace

//==============================================================================
EnvelopeDisplay::EnvelopeDisplay (QuillmereAudioProcessor& p)
    : processor (p),
      readVoiceActivity ([&p] (VoiceActivity& activity) { return p.getEngine().readVoiceActivity (activity); })
{
    // The body is a rounded rectangle, so its corners leave whatever lies behind visible.
    setOpaque (false);
    // Reads the activity once, so the first paint already shows sounding voices.
    readVoiceActivity (voiceActivity);
}

void EnvelopeDisplay::setVoiceActivitySource (std::function<bool (VoiceActivity&)> source)
{
    // The new source is read at once and painted, without waiting for the next followProcessor.
    readVoiceActivity = std::move (source);
    readVoiceActivity (voiceActivity);
    repaint();
}

EnvelopeDisplay::Shape EnvelopeDisplay::shapeOf (const GraphGeometry& geometry) noexcept
{
    // The five values that decide the static drawing; paint stores them for followProcessor to
    // compare.
    return { geometry.bounds, geometry.attack, geometry.decay, geometry.sustain, geometry.release };
}

std::uint64_t EnvelopeDisplay::getStaticLayerKey() const
{
    // The shape's inputs bit for bit, and the handle the pointer is on.
    const auto geometry = createGeometry();
    // Folds each value in FNV-1a style: xor, then multiply by the prime. Any changed bit changes
    // the key.
    std::uint64_t key = 1469598103934665603ull;
    const auto add = [&key] (std::uint64_t value) { key = (key ^ value) * 1099511628211ull; };
    for (const float value : { geometry.attack, geometry.decay, geometry.sustain, geometry.release,
                               geometry.bounds.getWidth(), geometry.bounds.getHeight() })
        add (std::bit_cast<std::uint32_t> (value));
    add (static_cast<std::uint64_t> (hoverTarget));
    // Shifted so hover and active targets use different bits of the folded value.
    add (static_cast<std::uint64_t> (activeTarget) << 8);
    return key;
}

bool EnvelopeDisplay::followProcessor()
{
    // A copy the audio thread published at the end of a block; while it is
    // publishing through every try, the view keeps the copy it had.
    readVoiceActivity (voiceActivity);

    const auto geometry = createGeometry();
    // A changed shape moves everything, so the whole view is repainted.
    if (shapeOf (geometry) != paintedShape)
    {
        repaint();
        return true;
    }

    const auto dots = placeVoiceDots (geometry);
    if (dots == paintedDots)
        return false;

    // One rectangle around the dots where they were and where they are: a
    // clip made of many small rectangles costs every shape drawn in it far
    // more than the few pixels a single larger one adds.
    juce::Rectangle<float> area;
    for (const VoiceDots* each : std::array<const VoiceDots*, 2> { &paintedDots, &dots })
        for (size_t i = 0; i < each->count; ++i)
            area = area.getUnion (juce::Rectangle<float> (22.0f, 22.0f).withCentre (each->dots[i].position));

    // The 22 px squares cover the 20 px glow of each dot. The area is clipped to the component,
    // and a dot that did not move costs nothing extra.
    repaint (area.getSmallestIntegerContainer().getIntersection (getLocalBounds()));
    return true;
}

EnvelopeDisplay::~EnvelopeDisplay()
{
    // A host would otherwise wait for the end of a gesture that never comes.
    if (draggedParameter != nullptr)
        draggedParameter->endChangeGesture();
}

//==============================================================================
EnvelopeDisplay::GraphGeometry EnvelopeDisplay::createGeometry() const
{
    GraphGeometry g;
    // Inset half a pixel, so one-pixel lines fall on pixel centres.
    g.bounds = { 0.5f, 0.5f, std::max (static_cast<float> (getWidth()) - 1.0f, 0.0f),
                 std::max (static_cast<float> (getHeight()) - 1.0f, 0.0f) };

    if (g.bounds.getWidth() <= 0.0f || g.bounds.getHeight() <= 0.0f)
        return g;

    // 18 px margins left and right, 15.5 px above, and 30 px kept for the margins and the label
    // row.
    const auto areaWidth = std::max (g.bounds.getWidth() - 36.0f, 0.0f);
    const auto areaHeight = std::max (g.bounds.getHeight() - 30.0f, 0.0f);
    const auto labelHeight = std::min (areaHeight, 18.0f);
    const auto aboveLabel = areaHeight - labelHeight;

    g.labelArea = { 18.5f, 15.5f + areaHeight - labelHeight + 5.0f, areaWidth, labelHeight };
    // For example, a 300 by 150 view gives a 263 px wide, 98 px tall graph, with a label row of 18
    // px and 3 px between them.
    g.graph = { 18.5f, 15.5f, areaWidth, aboveLabel - std::min (aboveLabel, 3.0f) };

    const auto& state = processor.getValueTreeState();
    g.attack = readParameterWithinRange<ParameterIndex::attack> (state);
    g.decay = readParameterWithinRange<ParameterIndex::decay> (state);
    g.sustain = readParameterWithinRange<ParameterIndex::sustain> (state);
    g.release = readParameterWithinRange<ParameterIndex::release> (state);

    const auto wa = stageWeight (g.attack);
    const auto wd = stageWeight (g.decay);
    const auto wr = stageWeight (g.release);
    // The sustain stage has no time, so it takes the fixed weight. With the default 0.01, 0.35 and
    // 0.45 s, the weights are about 0.20, 0.67, 1.15 and 0.77.
    const auto total = wa + wd + sustainWeight + wr;
    const auto gw = g.graph.getWidth();
    const auto gh = g.graph.getHeight();

    g.startX = 18.5f;
    g.attackX = g.startX + wa * gw / total;
    g.decayX = g.attackX + wd * gw / total;
    g.sustainEndX = g.decayX + sustainWeight * gw / total;
    g.endX = 18.5f + gw;
    g.bottomY = 15.5f + gh;
    g.topY = 15.5f;
    // Sustain 0.68 puts the plateau 68% of the way from the bottom to the top.
    g.sustainY = g.bottomY + g.sustain * (g.topY - g.bottomY);

    g.start = { g.startX, g.bottomY };
    g.peak = { g.attackX, g.topY };
    g.decayEnd = { g.decayX, g.sustainY };
    g.sustainEnd = { g.sustainEndX, g.sustainY };
    g.end = { g.endX, g.bottomY };
    return g;
}

EnvelopeDisplay::DragTarget EnvelopeDisplay::findDragTarget (juce::Point<float> p,
                                                                                            const GraphGeometry& g) const
{
    if (g.bounds.getWidth() <= 0.0f || g.bounds.getHeight() <= 0.0f)
        return DragTarget::none;

    const auto handle = nearestWithin ({ p.getDistanceFrom (g.peak), p.getDistanceFrom (g.decayEnd),
                                         p.getDistanceFrom (g.sustainEnd), p.getDistanceFrom (g.end) },
                                       handleGrabDistance);
    // Handles are tried first, so a press near a handle edits that stage even when a segment lies
    // closer.
    if (handle != DragTarget::none)
        return handle;

    return nearestWithin ({ segmentDistance (p, g.start, g.peak), segmentDistance (p, g.peak, g.decayEnd),
                            segmentDistance (p, g.decayEnd, g.sustainEnd), segmentDistance (p, g.sustainEnd, g.end) },
                          segmentGrabDistance);
}

//==============================================================================
void EnvelopeDisplay::updateCursorForTarget (DragTarget target)
{
    // Sustain drags move vertically, the timed stages horizontally, matching
    // updateDraggedParameter.
    switch (target)
    {
        case DragTarget::none:    setMouseCursor (juce::MouseCursor::NormalCursor); break;
        case DragTarget::sustain: setMouseCursor (juce::MouseCursor::UpDownResizeCursor); break;
        case DragTarget::attack:
        case DragTarget::decay:
        case DragTarget::release: setMouseCursor (juce::MouseCursor::LeftRightResizeCursor); break;
    }
}

void EnvelopeDisplay::mouseMove (const juce::MouseEvent& event)
{
    // During a drag, hover and cursor stay with the dragged handle until mouseUp.
    if (activeTarget != DragTarget::none)
        return;

    const auto target = findDragTarget (event.position, createGeometry());
    if (target != hoverTarget)
    {
        hoverTarget = target;
        updateCursorForTarget (target);
        repaint();
    }
}

void EnvelopeDisplay::mouseExit (const juce::MouseEvent&)
{
    if (activeTarget != DragTarget::none)
        return;

    hoverTarget = DragTarget::none;
    updateCursorForTarget (DragTarget::none);
    repaint();
}

void EnvelopeDisplay::mouseDown (const juce::MouseEvent& event)
{
    // A press without a release in between (a lost mouse-up) must not leave
    // the earlier gesture open.
    if (draggedParameter != nullptr)
        draggedParameter->endChangeGesture();

    const auto geometry = createGeometry();
    const auto target = findDragTarget (event.position, geometry);
    // Set before the parameter check, then cleared below when the press missed every target.
    activeTarget = hoverTarget = target;

    auto* parameter = parameterFor (processor.getValueTreeState(), target);

    if (parameter != nullptr)
    {
        draggedParameter = parameter;
        // Captured once here; updateDraggedParameter measures every later position against this
        // layout.
        dragGeometry = geometry;
        dragStart = event.position;
        draggedParameter->beginChangeGesture();
        updateCursorForTarget (target);
        repaint();
    }
    else
    {
        draggedParameter = nullptr;
        activeTarget = DragTarget::none;
        updateCursorForTarget (target);
    }
}

void EnvelopeDisplay::mouseDrag (const juce::MouseEvent& event)
{
    updateDraggedParameter (event.position);
}

void EnvelopeDisplay::mouseUp (const juce::MouseEvent& event)
{
    if (draggedParameter != nullptr)
    {
        // Applies the release position before the gesture ends, so the host sees the final value
        // inside it.
        updateDraggedParameter (event.position);
        draggedParameter->endChangeGesture();
    }

    draggedParameter = nullptr;
    activeTarget = DragTarget::none;
    // The layout may have changed during the drag, so hover is found again in the current
    // geometry.
    hoverTarget = findDragTarget (event.position, createGeometry());
    updateCursorForTarget (hoverTarget);
    repaint();
}

// Every position is measured against the geometry captured at mouse-down, so
// the value depends only on the total movement since the press, not on the
// path or on the graph re-laying itself out while the value changes.
void EnvelopeDisplay::updateDraggedParameter (juce::Point<float> p)
{
    const auto& g = dragGeometry;

    if (draggedParameter == nullptr || activeTarget == DragTarget::none
        || g.graph.getWidth() <= 0.0f || g.graph.getHeight() <= 0.0f)
        return;

    const auto plain0 = draggedParameter->convertFrom0to1 (0.0f);
    const auto plain1 = draggedParameter->convertFrom0to1 (1.0f);
    // min and max of the two ends, so a range whose normalised 0 maps above its 1 still clamps
    // correctly.
    const auto lo = std::min (plain0, plain1);
    const auto hi = std::max (plain0, plain1);

    auto withinRange = [lo, hi] (float v) { return v < lo ? lo : std::min (v, hi); };

    float value = 0.0f;

    if (activeTarget == DragTarget::sustain)
    {
        // Absolute, not relative to the press: the top of the graph gives 1, the bottom 0, and the
        // middle 0.5.
        value = withinRange (juce::jlimit (0.0f, 1.0f, 1.0f - (p.y - g.graph.getY()) / g.graph.getHeight()));
    }
    else
    {
        const auto dx = p.x - dragStart.x;
        const auto gw = g.graph.getWidth();
        // The gap is 1.8% of the width but at least 7 px; a 263 px graph gets 7 px.
        const auto gap = std::max (0.018f * gw, 7.0f);
        const auto wa = stageWeight (g.attack);
        const auto wd = stageWeight (g.decay);
        const auto wr = stageWeight (g.release);

        // A handle stops a gap short of its neighbours; the upper limit is
        // applied first, so in a cramped graph the lower one wins.
        auto fractionAt = [&g, gw] (float x, float lower, float upper)
        {
            x = std::max (std::min (x, upper), lower);
            // Keeping the fraction within 0.001 and 0.999 keeps f / (1 - f) and (1 - f) / f
            // finite.
            return juce::jlimit (0.001f, 0.999f, (x - g.startX) / gw);
        };

        float weight = 0.0f;

        if (activeTarget == DragTarget::attack)
        {
            const auto f = fractionAt (g.attackX + dx, g.startX + gap, g.decayX - gap);
            // Solves wa / total = f for wa with the other weights fixed. With the defaults (others
            // ≈ 2.59), f = 0.5 gives weight 2.59, about 5.6 s before the range clamp.
            weight = (wd + sustainWeight + wr) * f / (1.0f - f);
        }
        else if (activeTarget == DragTarget::decay)
        {
            const auto f = fractionAt (g.decayX + dx, g.attackX + gap, g.sustainEndX - gap);
            // The decay handle's fraction covers attack plus decay, so the attack weight is
            // subtracted back out.
            weight = (sustainWeight + wr) * f / (1.0f - f) - wa;
        }
        else
        {
            // The handle sits at the end point, but the drag moves the start
            // of the release stage: dragging left lengthens the release.
            const auto f = fractionAt (g.sustainEndX + dx, g.decayX + gap, g.endX - gap);
            // Solves (wa + wd + sustain) / total = f for the release weight, which shrinks as f
            // grows.
            weight = (wa + wd + sustainWeight) * (1.0f - f) / f;
        }

        // Clamping in weight space keeps the inverse within the times the parameter allows.
        weight = std::max (std::min (weight, stageWeight (hi)), stageWeight (lo));
        value = withinRange (std::max (timeForWeight (weight), 0.0f));
    }

    // convertTo0to1 normalises the time, and the jlimit guards against rounding just outside 0 to
    // 1.
    draggedParameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, draggedParameter->convertTo0to1 (value)));
    repaint();
}

//==============================================================================
void EnvelopeDisplay::paintStaticLayer (juce::Graphics& g) const
{
    const auto geometry = createGeometry();
    const auto& bounds = geometry.bounds;

    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    auto accent = [this] (juce::uint8 alpha) { return accentColour.withAlpha (alpha); };

    g.setColour (Palette::Envelope::shadow);
    g.fillRoundedRectangle (bounds.translated (0.0f, 2.0f), 11.0f);

    juce::ColourGradient body (accent (0x17), bounds.getTopLeft(), Palette::Envelope::bodyBottomRight, bounds.getBottomRight(), false);
    body.addColour (0.48, Palette::Envelope::bodyMiddle);
    g.setGradientFill (body);
    g.fillRoundedRectangle (bounds, 11.0f);

    g.setColour (accent (0x3d));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 11.0f, 1.1f);
    g.setColour (Palette::Envelope::innerRim);
    g.drawRoundedRectangle (bounds.reduced (2.0f), 9.0f, 1.0f);

    const auto& graph = geometry.graph;
    const auto gw = graph.getWidth();
    const auto gh = graph.getHeight();

    g.setColour (Palette::Envelope::grid);
    // Three horizontal and seven vertical grid lines divide the graph into quarters and eighths,
    // rounded to whole pixels.
    if (gw > 0.0f)
        for (int k = 1; k <= 3; ++k)
            g.fillRect (juce::Rectangle<float> (graph.getX(), static_cast<float> (juce::roundToInt (graph.getY() + static_cast<float> (k) * gh / 4.0f)), gw, 1.0f));
    if (gh > 0.0f)
        for (int k = 1; k <= 7; ++k)
            g.fillRect (juce::Rectangle<float> (static_cast<float> (juce::roundToInt (graph.getX() + static_cast<float> (k) * gw / 8.0f)), graph.getY(), 1.0f, gh));

    g.setColour (Palette::Envelope::baseline);
    g.drawLine (graph.getX(), geometry.bottomY, graph.getX() + gw, geometry.bottomY, 1.0f);

    // The shape and its handles change only with the settings and the
    // pointer; the voices' dots move over them.
    g.setColour (accent (0x1a));
    // Faint verticals mark the stage boundaries; the end of the release needs none.
    for (auto x : { geometry.attackX, geometry.decayX, geometry.sustainEndX })
        g.drawLine (x, graph.getY(), x, graph.getY() + gh, 1.0f);

    juce::Path curve;
    curve.startNewSubPath (geometry.start);
    lineInSteps (curve, geometry.start, geometry.peak);
    lineInSteps (curve, geometry.peak, geometry.decayEnd);
    // The sustain plateau is flat, so a single line serves.
    curve.lineTo (geometry.sustainEnd);
    lineInSteps (curve, geometry.sustainEnd, geometry.end);

    // A graph without height has nothing to fill, and its gradient would have
    // coincident end points.
    if (gh > 0.0f)
    {
        auto area = curve;
        area.lineTo (geometry.endX, geometry.bottomY);
        area.lineTo (geometry.startX, geometry.bottomY);
        area.closeSubPath();

        g.setGradientFill (juce::ColourGradient (accent (0x2e), graph.getCentreX(), graph.getY(),
                                                 accent (0x03), graph.getCentreX(), graph.getY() + gh, false));
        g.fillPath (area);
    }

    g.setColour (accent (0x29));
    // A wide faint stroke under a thin bright one gives the curve its glow.
    g.strokePath (curve, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (accent (0xeb));
    g.strokePath (curve, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    // Handle order and letters follow DragTarget, so highlighting matches findDragTarget.
    drawHandle (g, geometry, geometry.peak, "A", DragTarget::attack);
    drawHandle (g, geometry, geometry.decayEnd, "D", DragTarget::decay);
    drawHandle (g, geometry, geometry.sustainEnd, "S", DragTarget::sustain);
    drawHandle (g, geometry, geometry.end, "R", DragTarget::release);
}

void EnvelopeDisplay::paint (juce::Graphics& g)
{
    // The static layer is drawn first; the dots and the label go on top of it.
    paintStaticLayerUnlessBehind (g);

    const auto geometry = createGeometry();
    // These become the reference that followProcessor compares against.
    paintedShape = shapeOf (geometry);
    paintedDots = placeVoiceDots (geometry);

    const auto& bounds = geometry.bounds;
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    drawVoiceDots (g, paintedDots);

    // Over the dots, which may reach it; a repaint of dots elsewhere leaves it be.
    if (g.clipRegionIntersects (geometry.labelArea.toNearestInt()))
    {
        g.setColour (Palette::Envelope::label);
        g.setFont (juce::Font (10.2f));
        g.drawFittedText ("MASTER AMP", geometry.labelArea.toNearestInt(), juce::Justification::centred, 1);
    }
}

void EnvelopeDisplay::drawHandle (juce::Graphics& g, const GraphGeometry& geometry,
                                                                 juce::Point<float> q, const char* letter,
                                                                 DragTarget target) const
{
    // A handle lights up both while hovered and while being dragged.
    const auto highlighted = target == hoverTarget || target == activeTarget;
    const auto glow = highlighted ? 22.0f : 16.0f;
    const auto core = highlighted ? 9.0f : 7.0f;
    const auto coreBox = juce::Rectangle<float> (core, core).withCentre (q);

    g.setColour (accentColour.withAlpha (static_cast<juce::uint8> (highlighted ? 0x3d : 0x24)));
    g.fillEllipse (juce::Rectangle<float> (glow, glow).withCentre (q));

    g.setColour (accentColour.withAlpha (highlighted ? 1.0f : 0.92f));
    g.fillEllipse (coreBox);

    g.setColour (highlighted ? Palette::Envelope::handleRimHighlighted : Palette::Envelope::handleRim);
    g.drawEllipse (coreBox.reduced (0.5f), highlighted ? 1.3f : 1.0f);

    g.setColour (highlighted ? Palette::Envelope::handleLetterHighlighted : Palette::Envelope::handleLetter);
    g.setFont (juce::Font (highlighted ? 10.4f : 9.8f));
    // The letter sits in a 24 px box centred under the handle, just below the graph.
    g.drawFittedText (letter,
                      { juce::roundToInt (q.x - 12.0f),
                        juce::roundToInt (geometry.graph.getY() + geometry.graph.getHeight() + 2.0f), 24, 13 },
                      juce::Justification::centred, 1);
}

EnvelopeDisplay::VoiceDots EnvelopeDisplay::placeVoiceDots (const GraphGeometry& geometry) const
{
    std::array<VoiceMarker, VoiceActivity::numVoices> markers;
    size_t count = 0;

    // A floor of 1 ms keeps the divisions below from dividing by zero. These times come from the
    // published activity, not from the parameters the shape is drawn from.
    const auto attack = static_cast<double> (std::max (voiceActivity.attack, 0.001f));
    const auto decay = static_cast<double> (std::max (voiceActivity.decay, 0.001f));
    const auto release = static_cast<double> (std::max (voiceActivity.release, 0.001f));

    for (int slot = 0; slot < VoiceActivity::numVoices; ++slot)
    {
        const auto& voice = voiceActivity.voices[(size_t) slot];
        if (! voice.active)
            continue;

        VoiceMarker marker;
        marker.slot = slot;
        marker.note = voice.note;
        marker.released = voice.released;
        marker.level = juce::jlimit (0.0f, 1.0f, voice.level);

        const auto t = voice.secondsSinceStart;
        double progress = 0.5;

        if (voice.released)
        {
            marker.stage = 4;
            // A released voice is placed on the release segment whatever stage it left from.
            progress = voice.secondsSinceRelease / release;
        }
        else if (t < attack)
        {
            marker.stage = 1;
            // For example, attack 0.01 s, decay 0.35 s and t = 0.2 s skips this branch and gives
            // stage 2 with progress 0.19 / 0.35 ≈ 0.54.
            progress = t / attack;
        }
        else if (t < attack + decay)
        {
            marker.stage = 2;
            progress = (t - attack) / decay;
        }
        else
        {
            // Sustain has no length, so these dots stay at progress 0.5, the middle of the
            // plateau.
            marker.stage = 3;
        }

        marker.progress = static_cast<float> (juce::jlimit (0.0, 1.0, progress));
        markers[count++] = marker;
    }

    VoiceDots placed;
    for (size_t i = 0; i < count; ++i)
    {
        const auto& marker = markers[i];
        const auto p = marker.progress;

        juce::Point<float> position;
        switch (marker.stage)
        {
            case 1:  position = geometry.start + (geometry.peak - geometry.start) * p; break;
            case 2:  position = geometry.peak + (geometry.decayEnd - geometry.peak) * p; break;
            // Horizontal only: the plateau's height is the sustain level.
            case 3:  position = { geometry.decayX + p * (geometry.sustainEndX - geometry.decayX), geometry.sustainY }; break;
            default: position = geometry.sustainEnd + (geometry.end - geometry.sustainEnd) * p; break;
        }

        // Successive slots step round the colour wheel by the golden ratio, so
        // neighbouring voices never share a colour; the note tints it slightly.
        const auto turns = 0.08f + 0.618034f * static_cast<float> (marker.slot) + 0.007f * static_cast<float> (std::max (marker.note, 0));
        const auto colour = juce::Colour::fromHSV (turns - std::floor (turns), 0.48f, 1.0f, 1.0f);
        // Level 0 gives 0.42; any level at 0.8 or above gives full strength.
        const auto strength = std::max (std::min (marker.level * 0.72f + 0.42f, 1.0f), 0.34f);
        placed.dots[placed.count++] = { position, colour, strength };
    }

    return placed;
}

void EnvelopeDisplay::drawVoiceDots (juce::Graphics& g, const VoiceDots& voiceDots)
{
    for (size_t i = 0; i < voiceDots.count; ++i)
    {
        const auto& [position, colour, strength] = voiceDots.dots[i];
        // Four layers share one centre: a 20 px halo, an 11 px glow, a 6 px core and a white rim.
        auto circle = [centre = position] (float diameter) { return juce::Rectangle<float> (diameter, diameter).withCentre (centre); };

        g.setColour (colour.withAlpha (0.12f * strength));
        g.fillEllipse (circle (20.0f));
        g.setColour (colour.withAlpha (0.3f * strength));
        g.fillEllipse (circle (11.0f));
        g.setColour (colour.withAlpha (0.98f * strength));
        g.fillEllipse (circle (6.0f));
        g.setColour (juce::Colours::white.withAlpha (0.76f * strength));
        g.drawEllipse (circle (6.0f).reduced (0.4f), 0.9f);
    }
}
