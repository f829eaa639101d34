/*
 * Loads the built instrument or MIDI plug-in through JUCE's VST3 or LV2 hosting format into a
 * HostedPlugin, which holds the format, the instance, its description or an error. Bundle paths
 * come from artefactPath, so environment variables can override the paths built in. For LV2, HOME
 * is swapped while the format is constructed, and the plug-in's URI must appear in a search of the
 * bundle's folder before it is instantiated. instrumentParameters then keys the instance's own
 * parameters by name.
 */
#include "HostedPlugin.h"

#include <cstdlib>

namespace
{
HostedPlugin instantiate (std::unique_ptr<juce::AudioPluginFormat> format, const juce::String& fileOrIdentifier,
                          double sampleRate, int blockSize)
{
    // The format is moved in first, so the returned struct owns it alongside any instance it
    // creates.
    HostedPlugin plugin { std::move (format), {}, {}, {} };

    juce::OwnedArray<juce::PluginDescription> types;
    plugin.format->findAllTypesForFile (types, fileOrIdentifier);

    // Zero types and several types are both refused.
    if (types.size() != 1)
    {
        plugin.error = "expected one plug-in in " + fileOrIdentifier + ", found " + juce::String (types.size());
        return plugin;
    }

    plugin.description = *types[0];
    plugin.instance = plugin.format->createInstanceFromDescription (plugin.description, sampleRate, blockSize, plugin.error);

    // The format may return no instance and leave the error empty; this fallback keeps error
    // explaining every missing instance.
    if (plugin.instance == nullptr && plugin.error.isEmpty())
        plugin.error = "the format created no instance";

    return plugin;
}
} // namespace

juce::String artefactPath (const char* environmentVariable, const char* builtPath)
{
    // The built path is returned when the variable is unset.
    return juce::SystemStats::getEnvironmentVariable (environmentVariable, builtPath);
}

HostedPlugin loadHostedPlugin (PluginFormat which, double sampleRate, int blockSize)
{
    return loadHostedPlugin (Product::instrument, which, sampleRate, blockSize);
}

HostedPlugin loadHostedPlugin (Product product, PluginFormat which, double sampleRate, int blockSize)
{
    const bool midi = product == Product::midiOutput;

    if (which == PluginFormat::vst3)
        return instantiate (std::make_unique<juce::VST3PluginFormat>(),
                            midi ? artefactPath ("QUILLMERE_TEST_MIDI_VST3_BUNDLE", QUILLMERE_MIDI_VST3_BUNDLE)
                                 : artefactPath ("QUILLMERE_TEST_VST3_BUNDLE", QUILLMERE_VST3_BUNDLE),
                            sampleRate, blockSize);

    // The format loads every bundle under ~/.lv2 as it is created, and lilv
    // keeps an installed copy of the plug-in there over the freshly built one
    // of the same version. For the moment it takes, HOME names a folder
    // without plug-ins, so that only the build's bundle is seen.
    const auto bundle = midi ? artefactPath ("QUILLMERE_TEST_MIDI_LV2_BUNDLE", QUILLMERE_MIDI_LV2_BUNDLE)
                             : artefactPath ("QUILLMERE_TEST_LV2_BUNDLE", QUILLMERE_LV2_BUNDLE);
    const auto folder = juce::File (bundle).getParentDirectory();
    const auto uri = midi ? quillmereMidiLv2Uri : quillmereLv2Uri;
    const auto home = juce::SystemStats::getEnvironmentVariable ("HOME", {});
    // HOME is changed only around the constructor and restored straight after.
    setenv ("HOME", folder.getChildFile ("no-user-plug-ins").getFullPathName().toRawUTF8(), 1);
    auto format = std::make_unique<juce::LV2PluginFormat>();
    setenv ("HOME", home.toRawUTF8(), 1);

    const auto uris = format->searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), true, false);

    // On failure the format is still returned, with the URIs the search found listed in the error.
    if (! uris.contains (uri))
        return { std::move (format), nullptr, {}, "the LV2 search in " + folder.getFullPathName() + " found only: " + uris.joinIntoString (", ") };

    return instantiate (std::move (format), uri, sampleRate, blockSize);
}

juce::String getFormatName (PluginFormat which)
{
    // Any value other than vst3 gives "LV2".
    return which == PluginFormat::vst3 ? "VST3" : "LV2";
}

std::map<juce::String, juce::AudioProcessorParameter*> instrumentParameters (juce::AudioPluginInstance& instance)
{
    std::map<juce::String, juce::AudioProcessorParameter*> result;
    for (auto* parameter : instance.getParameters())
        if (parameter->isAutomatable() && parameter->getName (100) != "Bypass")
            result[parameter->getName (100)] = parameter;
    return result;
}
