#pragma once

#include "displays/FilterDisplay.h"
#include "editor/pages/EditorPage.h"

// FILTER: its type, its response curve (editable by dragging) and its
// controls.
class FilterPage : public EditorPage
{
public:
    explicit FilterPage (QuillmereAudioProcessor&);

    void refreshFromProcessor (bool shown) override;
    void paint (juce::Graphics&) override;

private:
    FilterDisplay response;
};
