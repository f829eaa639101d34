#include "editor/PluginEditor.h"

QuillmereAudioProcessorEditor::SineDisplay::SineDisplay (QuillmereAudioProcessor& p) : processor (p) {}

// Drawn in a later stage; the view already takes its place on its page.
void QuillmereAudioProcessorEditor::SineDisplay::paint (juce::Graphics&) {}
