/*
 * Builds on a Label that shows a tempo, lets the user change it by drag, wheel or typing, and
 * greys it while another source sets it. Every user change passes through choose, which clamps and
 * rounds the value and drops it while following or when unchanged. It then calls show and
 * onTempoChosen. Values from outside enter through showOwnTempo and showFollowedTempo, which call
 * show without reporting back. show switches the following state through followingChanged, which
 * turns editing, cursor and tooltip on or off. paint draws the value and unit itself.
 */
#include "TempoField.h"

#include "appearance/Palette.h"
#include "sound/Tempo.h"

#include <cmath>

namespace
{
// A drag of two pixels per step makes an octave of tempo (120 to 240) a
// 240-pixel gesture and a single step easy to hit.
constexpr float pixelsPerStep = 2.0f;

constexpr float valueFontHeight = 13.0f;
constexpr float unitFontHeight = 10.0f;
constexpr float cornerSize = 3.0f;

// With Shift a step is a tenth, so a 10-pixel drag moves 0.5 BPM with Shift and 5 BPM without.
double stepFor (const juce::ModifierKeys& modifiers)
{
    return modifiers.isShiftDown() ? 0.1 : 1.0;
}

// Clamps first and then rounds to one decimal, as the field shows it: 123.46 within range becomes
// 123.5.
double toShownPrecision (double bpm)
{
    return std::round (Tempo::clampBpm (bpm) * 10.0) / 10.0;
}

// What the standalone's title bar paints the field with: the editor's value
// boxes, a touch dimmer when the value is someone else's.
namespace FieldColours
{
const juce::Colour& body = Palette::Panel::body;
const juce::Colour& outline = Palette::Controls::comboOutline;
const juce::Colour outlineHovered = juce::Colour (0x40ffffffu);
const juce::Colour& value = Palette::Controls::comboText;
const juce::Colour& unit = Palette::Controls::caption;
const juce::Colour followedValue = juce::Colour (0x8cffffffu);
const juce::Colour followedUnit = juce::Colour (0x66becae2u);
} // namespace FieldColours
} // namespace

TempoField::TempoField (std::function<void (double)> onChosen)
    : juce::Label ("tempo"),
      onTempoChosen (std::move (onChosen)),
      tempo (Tempo::defaultBpm),
      dragStartTempo (Tempo::defaultBpm)
{
    setTitle ("Tempo");
    setRepaintsOnMouseActivity (true);
    setJustificationType (juce::Justification::centred);
    setFont (juce::Font (valueFontHeight));
    // Run once here to set the editable state, cursor and tooltip for "not following", since show
    // calls it only when that state changes.
    followingChanged();
    show (tempo, false);
}

juce::String TempoField::formatTempo (double bpm)
{
    return juce::String (bpm, 1) + " BPM";
}

void TempoField::showOwnTempo (double bpm)
{
    show (bpm, false);
}

void TempoField::showFollowedTempo (double bpm)
{
    show (bpm, true);
}

void TempoField::followingChanged()
{
    // A value being typed loses to one that arrives from elsewhere.
    if (following)
        hideEditor (true);

    // Double-click editing is allowed only while the tempo is the field's own.
    setEditable (false, ! following, false);
    setMouseCursor (following ? juce::MouseCursor::NormalCursor : juce::MouseCursor::UpDownResizeCursor);
    setTooltip (following ? "Tempo of the JACK transport's timebase master"
                          : "Tempo: drag up or down (Shift for tenths), double-click to type");
    repaint();
}

void TempoField::show (double bpm, bool followed)
{
    if (followed != following)
    {
        following = followed;
        followingChanged();
    }

    // The text typed so far stays until the editor closes.
    if (isBeingEdited() || (juce::approximatelyEqual (bpm, tempo) && getText().isNotEmpty()))
        return;

    // The empty-text test lets the constructor's first call through, whose value already equals
    // the tempo held. The equality test otherwise skips a setText on every poll that brings the
    // same value.
    tempo = bpm;
    setText (formatTempo (tempo), juce::dontSendNotification);
}

void TempoField::choose (double bpm)
{
    const double chosen = toShownPrecision (bpm);

    // An unchanged value is not reported, so a drag that stays within one step never calls
    // onTempoChosen.
    if (following || juce::approximatelyEqual (chosen, tempo))
        return;

    show (chosen, false);

    if (onTempoChosen != nullptr)
        onTempoChosen (chosen);
}

void TempoField::paint (juce::Graphics& g)
{
    const auto box = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (FieldColours::body);
    g.fillRoundedRectangle (box, cornerSize);
    // The hover outline appears only when the field can be changed.
    g.setColour (! following && isMouseOver (true) ? FieldColours::outlineHovered : FieldColours::outline);
    g.drawRoundedRectangle (box, cornerSize, 1.0f);

    if (isBeingEdited())
        return;

    // The number in the size of the editor's values, the unit smaller beside
    // it, the two centred together.
    const auto valueText = juce::String (tempo, 1);
    const juce::String unitText (" BPM");
    const juce::Font valueFont (valueFontHeight), unitFont (unitFontHeight);
    const float valueWidth = valueFont.getStringWidthFloat (valueText);
    const float unitWidth = unitFont.getStringWidthFloat (unitText);
    // Rounded so both pieces start at whole pixels, since drawSingleLineText takes ints.
    const float left = std::round ((static_cast<float> (getWidth()) - valueWidth - unitWidth) * 0.5f);
    const auto height = static_cast<float> (getHeight());

    // Both on one baseline, the value's centred in the box.
    const float baseline = std::round ((height + valueFont.getAscent() - valueFont.getDescent()) * 0.5f);

    g.setFont (valueFont);
    g.setColour (following ? FieldColours::followedValue : FieldColours::value);
    g.drawSingleLineText (valueText, static_cast<int> (left), static_cast<int> (baseline));

    g.setFont (unitFont);
    g.setColour (following ? FieldColours::followedUnit : FieldColours::unit);
    // The unit starts where the value's measured width ends, so the two read as one string.
    g.drawSingleLineText (unitText, static_cast<int> (left + valueWidth), static_cast<int> (baseline));
}

void TempoField::mouseDown (const juce::MouseEvent& event)
{
    dragStartTempo = tempo;
    dragStartY = event.position.y;
    dragIsFine = event.mods.isShiftDown();
}

void TempoField::mouseDrag (const juce::MouseEvent& event)
{
    if (following)
        return;

    if (event.mods.isShiftDown() != dragIsFine)
    {
        dragIsFine = event.mods.isShiftDown();
        dragStartTempo = tempo;
        dragStartY = event.position.y;
    }

    // trunc rather than round keeps the motion symmetric: a 3-pixel rise is +1 step and a 3-pixel
    // drop is -1, each needing a full 2 pixels.
    const double steps = std::trunc ((dragStartY - event.position.y) / pixelsPerStep);
    choose (dragStartTempo + steps * stepFor (event.mods));
}

void TempoField::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (following || isBeingEdited() || juce::approximatelyEqual (wheel.deltaY, 0.0f))
        return;

    // Upward wheel motion raises the tempo, and the direction flips when the wheel is reversed:
    // deltaY 0.2 with isReversed set gives -1.
    const double direction = (wheel.deltaY > 0.0f) != wheel.isReversed ? 1.0 : -1.0;
    choose (tempo + direction * stepFor (event.mods));
}

juce::TextEditor* TempoField::createEditorComponent()
{
    auto* textEditor = juce::Label::createEditorComponent();
    textEditor->setJustification (juce::Justification::centred);
    // At most 6 characters of digits, point and comma. textWasEdited turns the comma into a point.
    textEditor->setInputRestrictions (6, "0123456789.,");
    textEditor->setIndents (2, 0);
    textEditor->setColour (juce::TextEditor::backgroundColourId, FieldColours::body);
    textEditor->setColour (juce::TextEditor::textColourId, juce::Colours::white);
    textEditor->setColour (juce::TextEditor::outlineColourId, FieldColours::outlineHovered);
    textEditor->setColour (juce::TextEditor::focusedOutlineColourId, FieldColours::outlineHovered);
    textEditor->applyFontToAllText (juce::Font (valueFontHeight));
    return textEditor;
}

// The number alone to type over, all of it selected.
void TempoField::editorShown (juce::TextEditor* textEditor)
{
    textEditor->setText (juce::String (tempo, 1), false);
    textEditor->selectAll();
}

void TempoField::textWasEdited()
{
    // Commas become points and everything else is dropped, so "98,5" reads as 98.5. Text with no
    // digit at all leaves the tempo as it was.
    const auto typed = getText().replaceCharacter (',', '.').retainCharacters ("0123456789.");

    if (typed.containsAnyOf ("0123456789"))
        choose (typed.getDoubleValue());

    // Whatever was typed, the field shows the tempo in its own form again.
    setText (formatTempo (tempo), juce::dontSendNotification);
}
