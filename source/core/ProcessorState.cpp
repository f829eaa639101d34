#include "core/PluginProcessor.h"

#include "parameters/SavedState.h"
#include "presets/FactoryPresets.h"
#include "presets/UserPresetStore.h"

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

// The preset a state names, for the modified mark. Factory presets are in
// the binary; a user preset is read from the few files its name leads to, so
// a restore never lists the user's folder nor reads any other file in it.
std::optional<Preset> findPresetNamed (const juce::String& name)
{
    for (const auto& preset : getFactoryPresets())
        if (juce::String (preset.name) == name)
            return preset;

    if (auto entry = UserPresetStore().find (name))
        return std::move (entry->preset);

    return std::nullopt;
}

void restorePresetName (CurrentPreset& currentPreset, const juce::XmlElement& stored)
{
    const auto name = UserPresetStore::cleanName (stored.getStringAttribute (presetAttribute));

    // "Init" is never written, but a state made by hand may name it; it is
    // the defaults then, not a preset that cannot be found.
    if (name.isEmpty() || name == CurrentPreset::initName)
    {
        currentPreset.set (CurrentPreset::initName, Preset::withDefaults (CurrentPreset::initName));
        return;
    }

    currentPreset.set (name, findPresetNamed (name));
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
        projectTuning.writeTo (*xml);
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
        projectTuning.restoreFrom (*reading.xml);
    }

    // Whatever the block held, the engine starts clean at the next block so
    // that no voice or echo from the previous state carries over.
    engine->requestReset();
}
