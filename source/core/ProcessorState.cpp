#include "core/PluginProcessor.h"

#include "parameters/SavedState.h"
#include "presets/PresetLibrary.h"

namespace
{
// The attribute of the saved state's root element that names the preset. It
// is written only for a preset other than "Init", so that a project that
// never used one saves the same bytes as before presets existed.
constexpr const char* presetAttribute = "preset";

void writePresetName (const CurrentPreset& currentPreset, juce::XmlElement& state)
{
    if (const auto name = currentPreset.getName(); name != CurrentPreset::initName)
        state.setAttribute (presetAttribute, name);
}

void restorePresetName (CurrentPreset& currentPreset, const juce::XmlElement& stored)
{
    if (stored.getStringAttribute (presetAttribute).isEmpty())
    {
        currentPreset.set (CurrentPreset::initName, Preset::withDefaults (CurrentPreset::initName));
        return;
    }

    const auto name = stored.getStringAttribute (presetAttribute);
    const PresetLibrary library;
    const auto* entry = library.find (name);
    currentPreset.set (name, entry != nullptr ? std::optional<Preset> (entry->preset) : std::nullopt);
}
} // namespace

// Hosts store this block with their projects: JUCE's binary XML layout
// ("VC2!", 32-bit length, one-line XML, zero byte) holding the value tree.
void QuillmereAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto state = valueTreeState.copyState();

    if (const auto xml = state.createXml())
    {
        writePresetName (currentPreset, *xml);
        copyXmlToBinary (*xml, destData);
    }
}

void QuillmereAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto stateType = valueTreeState.state.getType().toString();

    if (auto reading = readStateBlock (data, sizeInBytes, stateType); reading.xml != nullptr)
    {
        valueTreeState.replaceState (juce::ValueTree::fromXml (completeParameterTree (valueTreeState, *reading.xml)));
        restorePresetName (currentPreset, *reading.xml);
    }

    // Whatever the block held, the engine starts clean at the next block so
    // that no voice or echo from the previous state carries over.
    engine->requestReset();
}
