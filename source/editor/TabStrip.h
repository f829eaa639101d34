#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/LookAndFeel.h"

#include <array>
#include <functional>

// The ten page tabs, laid out on the design canvas above the content area.
class TabStrip : public juce::Component
{
public:
    static constexpr int numTabs = 10;

    TabStrip();
    ~TabStrip() override;

    // Lights the tab of the page on show and no other.
    void showSelected (int index);

    std::function<void (int index)> onTabClicked;

private:
    // Declared before the tabs, so the look-and-feel outlives them.
    juce::SharedResourcePointer<CindralButtonLookAndFeel> buttonLookAndFeel;
    std::array<juce::TextButton, numTabs> tabs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TabStrip)
};
