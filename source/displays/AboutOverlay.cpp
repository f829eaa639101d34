#include "editor/PluginEditor.h"

QuillmereAudioProcessorEditor::AboutOverlay::AboutOverlay (QuillmereAudioProcessorEditor& e) : editor (e) {}

// Drawn in a later stage; ABOUT already shows and hides it.
void QuillmereAudioProcessorEditor::AboutOverlay::paint (juce::Graphics&) {}
