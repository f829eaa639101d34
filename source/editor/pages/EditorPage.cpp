#include "editor/pages/EditorPage.h"

#include "core/PluginProcessor.h"

EditorPage::EditorPage (QuillmereAudioProcessor& p, std::vector<PagePanel> pagePanels)
    : processor (p), controls (*this, p.getValueTreeState()), panels (std::move (pagePanels))
{
    setInterceptsMouseClicks (false, true);
}

void EditorPage::refreshFromProcessor (bool) {}

void EditorPage::paint (juce::Graphics& g)
{
    for (const auto& panel : panels)
        PagePanels::draw (g, panel);
}
