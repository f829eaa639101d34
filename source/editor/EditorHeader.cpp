/*
 * Builds the header's children at fixed content coordinates and turns its three action buttons
 * into calls to the public onReset, onPanic and onAbout hooks, which the owner may assign after
 * construction. The header never produces status text itself; it only displays whatever arrives
 * through showStatus.
 */
#include "editor/EditorHeader.h"

#include "core/PluginProcessor.h"
#include "appearance/Palette.h"

EditorHeader::EditorHeader (QuillmereAudioProcessor& processor) : controls (*this, processor.getValueTreeState()), presetBar (processor)
{
    setInterceptsMouseClicks (false, true);

    title.setText ("QUILLMERE", juce::dontSendNotification);
    title.setJustificationType (juce::Justification::centredLeft);
    title.setFont (juce::Font (24.0f));
    title.setColour (juce::Label::textColourId, Palette::Header::title);
    title.setBounds (34, 18, 288, 42);
    addAndMakeVisible (title);

    status.setJustificationType (juce::Justification::centredLeft);
    status.setFont (juce::Font (11.0f));
    status.setColour (juce::Label::textColourId, Palette::Header::status);
    status.setBounds (326, 18, 390, 42);
    addAndMakeVisible (status);

    struct Action
    {
        juce::TextButton& button;
        const char* componentId;
        juce::Rectangle<int> bounds;
        std::function<void()>& handler;
    };
    // The buttons are 78 px wide with 6 px gaps (814 + 78 + 6 = 898, 898 + 78 + 6 = 982). Each row
    // binds one button to its hook.
    const Action actions[] = {
        { resetButton, "secondary-action", { 814, 25, 78, 28 }, onReset },
        { panicButton, "panic-action", { 898, 25, 78, 28 }, onPanic },
        { aboutButton, "secondary-action", { 982, 25, 78, 28 }, onAbout },
    };
    for (const auto& action : actions)
    {
        action.button.setComponentID (action.componentId);
        action.button.setLookAndFeel (&buttonLookAndFeel.getObject());
        action.button.setBounds (action.bounds);
        // Captures the hook by reference, not by copy, so an assignment made after this
        // constructor still gets called, and an unassigned hook makes the click do nothing. The
        // reference stays valid because it names a member of this header, not the local table.
        action.button.onClick = [&handler = action.handler]
        {
            if (handler != nullptr)
                handler();
        };
        addAndMakeVisible (action.button);
    }

    // In the free space between the status line's longest text (which ends
    // near x = 512) and RESET.
    presetBar.setBounds (518, 25, 288, 28);
    addAndMakeVisible (presetBar);

    // Placed right of ABOUT, which ends at 982 + 78 = 1060.
    controls.add (ControlRows::knob ("OUTPUT", Palette::Header::outputKnob, ParameterIndex::output, { 1082, 5, 82, 72 }));
}

EditorHeader::~EditorHeader()
{
    // Clears each button's pointer to the shared look-and-feel before that member is released.
    for (auto* button : { &resetButton, &panicButton, &aboutButton })
        button->setLookAndFeel (nullptr);
}

void EditorHeader::showStatus (const juce::String& text)
{
    status.setText (text, juce::dontSendNotification);
}
