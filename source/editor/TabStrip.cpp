/*
 * Builds the ten page tabs as buttons and reports a click as the tab's index through onTabClicked,
 * leaving the page change to its owner. Which tab is lit is set only by showSelected.
 */
#include "editor/TabStrip.h"

namespace
{
const char* const tabCaptions[] = { "CORE", "WAVES", "GEOMETRY", "SEQUENCES", "CHAOS", "BITWISE",
                                    "OSCILLOSCOPE", "SYNTH / FX", "ENV", "FILTER" };
} // namespace

TabStrip::TabStrip()
{
    setInterceptsMouseClicks (false, true);

    for (int index = 0; index < numTabs; ++index)
    {
        auto& tab = tabs[static_cast<size_t> (index)];
        tab.setButtonText (tabCaptions[index]);
        tab.setComponentID ("tab-button");
        // Clicks do not toggle the tab, so the lit tab changes only when showSelected reports the
        // page actually on show.
        tab.setClickingTogglesState (false);
        tab.setLookAndFeel (&buttonLookAndFeel.getObject());
        tab.onClick = [this, index]
        {
            if (onTabClicked != nullptr)
                onTabClicked (index);
        };
        // Tabs are 106 units wide on a 111-unit pitch, leaving 5 units between them. Tab 9 spans
        // 1036 to 1142 of the 1180-wide canvas.
        tab.setBounds (37 + 111 * index, 15, 106, 30);
        addAndMakeVisible (tab);
    }
}

TabStrip::~TabStrip()
{
    for (auto& tab : tabs)
        tab.setLookAndFeel (nullptr);
}

void TabStrip::showSelected (int selected)
{
    // An index outside 0 to 9 lights no tab.
    for (int index = 0; index < numTabs; ++index)
        tabs[static_cast<size_t> (index)].setToggleState (index == selected, juce::dontSendNotification);
}
