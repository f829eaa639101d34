#include "core/PluginProcessor.h"

// The entry point every plug-in wrapper calls. Both plug-ins compile this file
// with their own wrapper definitions: the one declared a MIDI effect is
// "Quillmere MIDI".
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    constexpr auto variant = JucePlugin_IsMidiEffect ? QuillmereAudioProcessor::Variant::midiOutput
                                                     : QuillmereAudioProcessor::Variant::instrument;
    return new QuillmereAudioProcessor (variant);
}
