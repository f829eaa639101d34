#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "editor/LookAndFeel.h"
#include "editor/pages/ControlRow.h"

#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

// The controls a table of rows describes, owned together: each is made from
// its row, given the editor's look, bound to its parameter and placed on the
// parent. The members are declared so that the attachments go first, then
// the controls, then the shared look-and-feels: nothing is left pointing at
// what has gone.
class ControlSet
{
public:
    ControlSet (juce::Component& parent, juce::AudioProcessorValueTreeState&);
    ~ControlSet();

    // Makes, binds and places the rows' controls in order, later rows on top.
    void add (std::span<const ControlRow>);
    juce::Component& add (const ControlRow&);

    // The control made from the index-th row added.
    juce::Component& operator[] (size_t index) const noexcept { return *entries[index].component; }
    size_t size() const noexcept { return entries.size(); }

    // The first control of the type that shows the parameter (or, for a
    // caption, captions its control).
    template <typename ComponentType>
    ComponentType& get (ParameterIndex parameter) const
    {
        for (const auto& entry : entries)
            if (entry.parameter == parameter)
                if (auto* typed = dynamic_cast<ComponentType*> (entry.component.get()))
                    return *typed;

        jassertfalse;
        throw std::logic_error ("no such control");
    }

    // Every control of the parameter, its caption included.
    void setEnabled (ParameterIndex, bool shouldBeEnabled);

private:
    struct Entry
    {
        std::unique_ptr<juce::Component> component;
        std::optional<ParameterIndex> parameter;
    };

    std::unique_ptr<juce::Component> makeCaption (const ControlRow&);
    std::unique_ptr<juce::Component> makeChoice (const ControlRow&);
    std::unique_ptr<juce::Component> makeToggle (const ControlRow&);
    std::unique_ptr<juce::Component> makeKnob (const ControlRow&);
    void styleComboBox (juce::ComboBox&);

    juce::Component& parent;
    juce::AudioProcessorValueTreeState& state;

    // Kept alive by every open editor, so several instances share them.
    juce::SharedResourcePointer<CindralButtonLookAndFeel> buttonLookAndFeel;
    juce::SharedResourcePointer<CindralComboLookAndFeel> comboLookAndFeel;

    std::vector<Entry> entries;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;

    JUCE_DECLARE_NON_COPYABLE (ControlSet)
};
