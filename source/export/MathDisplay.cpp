#include "editor/PluginEditor.h"

QuillmereAudioProcessorEditor::MathDisplay::MathDisplay (QuillmereAudioProcessor& p) : processor (p) {}

// Drawn in a later stage; the view already takes its place on its pages.
void QuillmereAudioProcessorEditor::MathDisplay::paint (juce::Graphics&) {}
