#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/LookAndFeel.h"
#include "presets/PresetLibrary.h"

#include <functional>

class QuillmereAudioProcessor;

// The header's preset browser: the current preset's name (with a mark once
// any parameter differs from it), arrows that step through the library in the
// menu's order, the menu itself grouped by category, SAVE AS and DELETE.
// Everything it loads goes through the processor, so the host sees each
// parameter change as its own gesture.
class PresetBar : public juce::Component
{
public:
    // The questions the bar asks the user. Each answers through its callback,
    // possibly later; the defaults are the framework's asynchronous dialogs.
    struct Prompts
    {
        std::function<void (const juce::String& suggestion, std::function<void (juce::String)> onName)> askForName;
        std::function<void (const juce::String& question, std::function<void()> onYes)> confirm;
        std::function<void (const juce::String& problem)> tell;
    };

    static constexpr const char* modifiedMark = " *";

    explicit PresetBar (QuillmereAudioProcessor&);
    ~PresetBar() override;

    // Follows the processor: the name, the mark, whether DELETE applies.
    void refresh();

    void stepBy (int delta);
    void showMenu();
    void saveAs();
    void deleteCurrent();

    // The menu the name opens, and what choosing one of its item IDs does;
    // public so that tests can choose without a pop-up on screen.
    juce::PopupMenu createMenu();
    void chooseMenuItem (int itemId);
    static constexpr int initItemId = 1;
    static constexpr int firstEntryItemId = 100;

    void loadEntry (std::size_t index);
    void loadInit();

    juce::String getShownName() const { return nameButton.getButtonText(); }
    bool canDelete() const { return deleteButton.isEnabled(); }
    const PresetLibrary& getLibrary() const noexcept { return library; }

    Prompts prompts;

private:
    void saveUnder (const juce::String& name);

    QuillmereAudioProcessor& processor;
    PresetLibrary library;

    // Declared before the buttons, so the look-and-feel outlives them.
    juce::SharedResourcePointer<CindralButtonLookAndFeel> buttonLookAndFeel;
    juce::SharedResourcePointer<CindralComboLookAndFeel> menuLookAndFeel;
    juce::TextButton previousButton, nameButton, nextButton, saveButton { "SAVE AS" }, deleteButton { "DELETE" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
