#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/LookAndFeel.h"
#include "editor/PresetBar.h"
#include "editor/pages/ControlSet.h"

#include <functional>

class QuillmereAudioProcessor;

// The row above the pages: the name, the status line, the preset bar, the
// RESET, PANIC and ABOUT buttons and the output knob. Laid out in content coordinates, like
// the pages, and letting the clicks between its parts through.
class EditorHeader : public juce::Component
{
public:
    explicit EditorHeader (QuillmereAudioProcessor&);
    ~EditorHeader() override;

    void showStatus (const juce::String&);

    PresetBar& getPresetBar() noexcept { return presetBar; }

    std::function<void()> onReset, onPanic, onAbout;

private:
    // Declared before the buttons, so the look-and-feel outlives them.
    juce::SharedResourcePointer<CindralButtonLookAndFeel> buttonLookAndFeel;
    juce::Label title, status;
    juce::TextButton resetButton { "RESET" }, panicButton { "PANIC" }, aboutButton { "ABOUT" };
    ControlSet controls;
    PresetBar presetBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorHeader)
};
