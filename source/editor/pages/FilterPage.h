#pragma once

#include "displays/FilterDisplay.h"
#include "editor/pages/EditorPage.h"

// FILTER: its type, its response curve (editable by dragging) and its
// controls.
class FilterPage : public EditorPage
{
public:
    explicit FilterPage (QuillmereAudioProcessor&);

    bool refreshFromProcessor (bool shown) override;
    void paintStaticLayer (juce::Graphics&) const override;

private:
    FilterDisplay response;
};
