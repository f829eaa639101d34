#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "displays/StaticLayer.h"
#include "editor/pages/ControlSet.h"
#include "editor/pages/PagePanels.h"

#include <vector>

class QuillmereAudioProcessor;
struct SharedViews;

// One page of the editor: a component over the whole content area holding
// the controls of its table, with its panels painted behind them. The editor
// shows one page at a time. Empty parts of a page let clicks through, as the
// window behind does nothing with them. The panels are the page's static
// layer: inside the editor they are part of its background image.
class EditorPage : public juce::Component,
                   public StaticLayer
{
public:
    EditorPage (QuillmereAudioProcessor&, std::vector<PagePanel>);

    // Takes in the views this page shares with other pages and places them;
    // called each time the page is shown.
    virtual void adoptSharedViews (SharedViews&) {}

    // One tick of the editor's timer. Every page gets it, the one on show
    // with `shown` set, so that enablement follows the parameters
    // everywhere. Says whether the page asked for a repaint.
    virtual bool refreshFromProcessor (bool shown);

    void paint (juce::Graphics&) override;
    void paintStaticLayer (juce::Graphics&) const override;

protected:
    QuillmereAudioProcessor& processor;
    ControlSet controls;

private:
    const std::vector<PagePanel> panels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorPage)
};
