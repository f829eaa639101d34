#include "editor/PluginEditor.h"

QuillmereAudioProcessorEditor::FilterDisplay::FilterDisplay (QuillmereAudioProcessor& p) : processor (p) {}

// Drawn in a later stage; the view already takes its place on its page.
void QuillmereAudioProcessorEditor::FilterDisplay::paint (juce::Graphics&) {}
