#include "editor/PluginEditor.h"

#include "core/PluginProcessor.h"

QuillmereAudioProcessorEditor::QuillmereAudioProcessorEditor (QuillmereAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    setSize (1180, 772);
}

QuillmereAudioProcessorEditor::~QuillmereAudioProcessorEditor() = default;

void QuillmereAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff0b0d12));
    g.setColour (juce::Colours::white.withAlpha (0.8f));
    g.setFont (juce::Font (28.0f));
    g.drawText ("QUILLMERE", getLocalBounds(), juce::Justification::centred);
}
