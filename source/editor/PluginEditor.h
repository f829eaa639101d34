#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QuillmereAudioProcessor;

// The instrument's window. Its pages, views and look-and-feel are built on top
// of this shell.
class QuillmereAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit QuillmereAudioProcessorEditor (QuillmereAudioProcessor&);
    ~QuillmereAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;

private:
    QuillmereAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereAudioProcessorEditor)
};
