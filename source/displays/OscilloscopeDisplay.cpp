#include "editor/PluginEditor.h"

QuillmereAudioProcessorEditor::OscilloscopeDisplay::OscilloscopeDisplay (QuillmereAudioProcessor& p) : processor (p) {}

// Drawn in a later stage; the view already takes its place on its page.
void QuillmereAudioProcessorEditor::OscilloscopeDisplay::paint (juce::Graphics&) {}
