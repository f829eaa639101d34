/*
 * Turns ControlRow tables into live controls on a parent component. add() picks a maker by the
 * row's kind, places the control and records it with the row's parameter. Lookup and setEnabled
 * later work on that record. Each maker binds its control to the parameter through an attachment
 * kept in a separate vector, so the parameter's value drives the control from then on.
 */
#include "editor/pages/ControlSet.h"

#include "parameters/ParameterAccess.h"
#include "displays/Knob.h"
#include "appearance/Palette.h"

ControlSet::ControlSet (juce::Component& parentComponent, juce::AudioProcessorValueTreeState& valueTreeState)
    : parent (parentComponent), state (valueTreeState)
{
}

ControlSet::~ControlSet() = default;

void ControlSet::add (std::span<const ControlRow> rows)
{
    for (const auto& row : rows)
        add (row);
}

juce::Component& ControlSet::add (const ControlRow& row)
{
    std::unique_ptr<juce::Component> component;

    switch (row.kind)
    {
        // A choice and a formula selector share one maker, which tells them apart by kind.
        case ControlRow::Kind::caption:         component = makeCaption (row); break;
        case ControlRow::Kind::choice:
        case ControlRow::Kind::formulaSelector: component = makeChoice (row); break;
        case ControlRow::Kind::toggle:          component = makeToggle (row); break;
        case ControlRow::Kind::knob:            component = makeKnob (row); break;
    }

    component->setBounds (row.bounds);
    // Each control added goes on top of the ones before it on the parent, so overlapping rows
    // stack in table order.
    parent.addAndMakeVisible (*component);
    entries.push_back ({ std::move (component), row.parameter });
    return *entries.back().component;
}

void ControlSet::setEnabled (ParameterIndex parameter, bool shouldBeEnabled)
{
    // Rows without a parameter never match. A caption row carrying its captioned parameter is
    // dimmed along with its control.
    for (const auto& entry : entries)
        if (entry.parameter == parameter)
            entry.component->setEnabled (shouldBeEnabled);
}

//==============================================================================
std::unique_ptr<juce::Component> ControlSet::makeCaption (const ControlRow& row)
{
    auto label = std::make_unique<juce::Label>();
    label->setText (row.text, juce::dontSendNotification);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setFont (juce::Font (10.5f));
    label->setColour (juce::Label::textColourId, Palette::Controls::caption);
    // The caption takes no clicks, so a control it overlaps still receives them.
    label->setInterceptsMouseClicks (false, false);
    return label;
}

void ControlSet::styleComboBox (juce::ComboBox& box)
{
    box.setColour (juce::ComboBox::backgroundColourId, Palette::transparent);
    box.setColour (juce::ComboBox::outlineColourId, Palette::Controls::comboOutline);
    box.setColour (juce::ComboBox::textColourId, Palette::Controls::comboText);
    box.setColour (juce::ComboBox::arrowColourId, Palette::Controls::comboArrow);
    box.setJustificationType (juce::Justification::centred);
    box.setLookAndFeel (&comboLookAndFeel.getObject());
}

std::unique_ptr<juce::Component> ControlSet::makeChoice (const ControlRow& row)
{
    auto box = std::make_unique<juce::ComboBox>();

    // A formula selector has no parameter of its own: its page fills it
    // with the active family's formulas.
    if (row.kind == ControlRow::Kind::choice)
    {
        juce::StringArray items;
        for (const auto* item : specOf (*row.parameter).choices)
            items.add (row.itemText == ControlRow::ItemText::capitals ? juce::String (item).toUpperCase() : juce::String (item));
        // Item IDs start at 1 because a combo box keeps 0 for no selection. The items follow the
        // parameter's own order, so the attachment's choice index lines up with the list.
        box->addItemList (items, 1);
    }

    styleComboBox (*box);

    // A formula selector gets no attachment: its page fills it and handles its choices.
    if (row.kind == ControlRow::Kind::choice)
        comboAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            state, idOf (*row.parameter), *box));

    return box;
}

std::unique_ptr<juce::Component> ControlSet::makeToggle (const ControlRow& row)
{
    auto button = std::make_unique<juce::TextButton>();
    button->setButtonText (row.text);
    button->setClickingTogglesState (true);
    button->setComponentID ("effect-toggle");
    button->setLookAndFeel (&buttonLookAndFeel.getObject());

    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        state, idOf (*row.parameter), *button));
    return button;
}

std::unique_ptr<juce::Component> ControlSet::makeKnob (const ControlRow& row)
{
    const auto parameterIndex = *row.parameter;
    auto knob = std::make_unique<Knob> (row.text, row.accent, specOf (parameterIndex).valueText);
    auto& parameter = parameterObject (state, parameterIndex);

    const auto& range = parameter.getNormalisableRange();
    // The slider takes the parameter's own range, interval and skew, so its positions and stepping
    // match the parameter.
    knob->slider.setNormalisableRange ({ range.start, range.end, range.interval, range.skew, range.symmetricSkew });

    // The default is stored normalised to 0 to 1 and is converted to the parameter's units for the
    // slider and for double-click reset.
    const double defaultValue = parameter.convertFrom0to1 (parameter.getDefaultValue());
    knob->slider.setValue (defaultValue, juce::dontSendNotification);
    knob->slider.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::noModifiers);

    // Whole-number parameters with a countable number of positions get tick
    // marks and a slower drag, so each position can be hit.
    const int steps = parameter.getNumSteps();
    // Requires a whole-number interval and 2 to 128 positions. A parameter reporting 8 steps gets
    // 8 tick marks and a drag distance of 180 pixels for the full range; one with a fractional
    // interval or a very large step count stays continuous.
    if (range.interval >= 0.999f && steps >= 2 && steps <= 128)
    {
        knob->stepped = true;
        knob->stepCount = steps;
        knob->repaint();
        knob->slider.setMouseDragSensitivity (180);
    }

    // The value label shows the default's text at once. The attachment is made last, so it binds a
    // slider that is already fully configured.
    knob->valueLabel.setText (knob->formatValue (knob->slider.getValue()), juce::dontSendNotification);
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        state, idOf (parameterIndex), knob->slider));
    return knob;
}
