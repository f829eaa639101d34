#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

// The built plug-in, loaded from its bundle through JUCE's hosting classes as a
// JUCE-based host would load it. The format object must outlive the instance.
struct HostedPlugin
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::PluginDescription description;
    juce::String error;  // why there is no instance
};

enum class PluginFormat { vst3, lv2 };

// The two plug-ins the project builds: the instrument, and "Quillmere MIDI",
// which sends the pattern as MIDI.
enum class Product { instrument, midiOutput };

inline constexpr auto quillmereLv2Uri = "https://morvane.audio/plugins/quillmere";
inline constexpr auto quillmereMidiLv2Uri = "https://morvane.audio/plugins/quillmere-midi";

HostedPlugin loadHostedPlugin (PluginFormat, double sampleRate = 48000.0, int blockSize = 512);
HostedPlugin loadHostedPlugin (Product, PluginFormat, double sampleRate = 48000.0, int blockSize = 512);

// A path baked in by the build (a bundle, quillmere-cli), unless the named
// environment variable gives another: the package's checks run these tests on
// the plug-ins and tool unpacked from the Debian package.
juce::String artefactPath (const char* environmentVariable, const char* builtPath);

juce::String getFormatName (PluginFormat);

// The instrument's own parameters by name. Wrappers and hosts add their own:
// JUCE's VST3 wrapper adds 2080 non-automatable "MIDI CC" parameters that carry
// controllers and pitch wheel into the plug-in, JUCE's LV2 host adds "Bypass"
// for the enable port. JUCE's LV2 host also lists parameters in URI order
// rather than the plug-in's, so the names are the key.
std::map<juce::String, juce::AudioProcessorParameter*> instrumentParameters (juce::AudioPluginInstance&);
