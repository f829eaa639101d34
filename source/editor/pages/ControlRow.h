#pragma once

#include <juce_graphics/juce_graphics.h>

#include "parameters/ParameterTable.h"

#include <optional>

// One row of a page's control table: what the control is, the parameter it
// shows and where it sits. Bounds are in content coordinates: the 1180 × 772
// design canvas below the tab strip, so y = 0 is 52 units down the canvas.
struct ControlRow
{
    enum class Kind
    {
        caption,          // a label over a control; `parameter` is the captioned control's
        choice,           // a combo box holding the parameter's items
        formulaSelector,  // a combo box in the choices' style that the page fills itself
        toggle,           // a text button switching the parameter on and off
        knob,             // a Knob with `text` as its caption and `accent` for its arc
    };

    // How a combo box writes its parameter's items.
    enum class ItemText { asListed, capitals };

    Kind kind;
    const char* text;
    std::optional<ParameterIndex> parameter;
    juce::Rectangle<int> bounds;
    juce::Colour accent;
    ItemText itemText = ItemText::asListed;
};

namespace ControlRows
{
inline ControlRow caption (const char* text, juce::Rectangle<int> bounds, std::optional<ParameterIndex> captioned = {})
{
    return { ControlRow::Kind::caption, text, captioned, bounds, {} };
}

inline ControlRow choice (ParameterIndex parameter, juce::Rectangle<int> bounds,
                          ControlRow::ItemText itemText = ControlRow::ItemText::asListed)
{
    return { ControlRow::Kind::choice, "", parameter, bounds, {}, itemText };
}

inline ControlRow capitalChoice (ParameterIndex parameter, juce::Rectangle<int> bounds)
{
    return choice (parameter, bounds, ControlRow::ItemText::capitals);
}

inline ControlRow formulaSelector (juce::Rectangle<int> bounds)
{
    return { ControlRow::Kind::formulaSelector, "", {}, bounds, {} };
}

inline ControlRow toggle (const char* text, ParameterIndex parameter, juce::Rectangle<int> bounds)
{
    return { ControlRow::Kind::toggle, text, parameter, bounds, {} };
}

inline ControlRow knob (const char* caption, juce::Colour accent, ParameterIndex parameter, juce::Rectangle<int> bounds)
{
    return { ControlRow::Kind::knob, caption, parameter, bounds, accent };
}
} // namespace ControlRows
