/*
 * Base for every page: it keeps the processor, a ControlSet bound to the value tree, and the panel
 * list, which paint draws through the static layer.
 */
#include "editor/pages/EditorPage.h"

#include "core/PluginProcessor.h"

EditorPage::EditorPage (QuillmereAudioProcessor& p, std::vector<PagePanel> pagePanels)
    : processor (p), controls (*this, p.getValueTreeState()), panels (std::move (pagePanels))
{
    setInterceptsMouseClicks (false, true);
}

bool EditorPage::refreshFromProcessor (bool)
{
    return false;
}

void EditorPage::paint (juce::Graphics& g)
{
    paintStaticLayerUnlessBehind (g);
}

void EditorPage::paintStaticLayer (juce::Graphics& g) const
{
    for (const auto& panel : panels)
        PagePanels::draw (g, panel);
}
