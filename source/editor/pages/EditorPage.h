#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/pages/ControlSet.h"
#include "editor/pages/PagePanels.h"

#include <vector>

class QuillmereAudioProcessor;
struct SharedViews;

// One page of the editor: a component over the whole content area holding
// the controls of its table, with its panels painted behind them. The editor
// shows one page at a time. Empty parts of a page let clicks through, as the
// window behind does nothing with them.
class EditorPage : public juce::Component
{
public:
    EditorPage (QuillmereAudioProcessor&, std::vector<PagePanel>);

    // Takes in the views this page shares with other pages and places them;
    // called each time the page is shown.
    virtual void adoptSharedViews (SharedViews&) {}

    // One tick of the editor's timer. Every page gets it, the one on show
    // with `shown` set, so that enablement follows the parameters everywhere.
    virtual void refreshFromProcessor (bool shown);

    void paint (juce::Graphics&) override;

protected:
    QuillmereAudioProcessor& processor;
    ControlSet controls;

private:
    const std::vector<PagePanel> panels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorPage)
};
