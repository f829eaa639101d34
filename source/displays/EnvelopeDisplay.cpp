#include "editor/PluginEditor.h"

QuillmereAudioProcessorEditor::EnvelopeDisplay::EnvelopeDisplay (QuillmereAudioProcessor& p) : processor (p) {}

// Drawn in a later stage; the view already takes its place on its page.
void QuillmereAudioProcessorEditor::EnvelopeDisplay::paint (juce::Graphics&) {}
