/*
 * Connects the processor's program interface and saved state to presets. Programs are numbered
 * with Init at 0 and the factory presets from 1, so user presets have no program number.
 * currentPreset holds the loaded name and, when known, the preset it came from, which
 * isCurrentPresetModified compares with the live parameters.
 */
#include "core/PluginProcessor.h"

#include "presets/FactoryPresets.h"
#include "presets/PresetApplication.h"
#include "presets/PresetLibrary.h"

namespace
{
// The attribute of the saved state's root element that names the preset. It
// is written only for a preset other than "Init", so that a project that
// never used one saves the same bytes as before presets existed.
constexpr const char* presetAttribute = "preset";
} // namespace

void QuillmereAudioProcessor::loadPreset (const Preset& preset)
{
    applyPresetValues (valueTreeState, preset);
    currentPreset.set (juce::String (preset.name), preset);
}

void QuillmereAudioProcessor::loadInitPreset()
{
    applyDefaultValues (valueTreeState);
    currentPreset.set (CurrentPreset::initName, Preset::withDefaults (CurrentPreset::initName));
}

bool QuillmereAudioProcessor::isCurrentPresetModified() const
{
    const auto reference = currentPreset.getReference();
    // No reference, as for a restored name that no preset was found for, always counts as
    // modified.
    return ! reference || ! parametersMatch (valueTreeState, *reference);
}

int QuillmereAudioProcessor::getNumPrograms()
{
    // With three factory presets this is 4: Init plus programs 1 to 3.
    return 1 + static_cast<int> (getFactoryPresets().size());
}

int QuillmereAudioProcessor::getCurrentProgram()
{
    const auto name = currentPreset.getName();
    const auto& presets = getFactoryPresets();

    for (std::size_t i = 0; i < presets.size(); ++i)
        if (juce::String (presets[i].name) == name)
            return static_cast<int> (i) + 1;

    // Init, a user preset and a name no factory preset has all report program 0.
    return 0;
}

void QuillmereAudioProcessor::setCurrentProgram (int index)
{
    const auto& presets = getFactoryPresets();

    // Index 2 loads the factory preset at position 1; an index outside 0 to the factory count
    // leaves everything as it is.
    if (index == 0)
        loadInitPreset();
    else if (juce::isPositiveAndNotGreaterThan (index, static_cast<int> (presets.size())))
        loadPreset (presets[static_cast<std::size_t> (index - 1)]);
}

const juce::String QuillmereAudioProcessor::getProgramName (int index)
{
    const auto& presets = getFactoryPresets();

    if (index == 0)
        return CurrentPreset::initName;
    if (juce::isPositiveAndNotGreaterThan (index, static_cast<int> (presets.size())))
        return juce::String (presets[static_cast<std::size_t> (index - 1)].name);
    return {};
}

// The factory presets are fixed; the user's are renamed in the editor's browser.
void QuillmereAudioProcessor::changeProgramName (int, const juce::String&) {}

void QuillmereAudioProcessor::restorePresetName (const juce::XmlElement& stored)
{
    if (stored.getStringAttribute (presetAttribute).isEmpty())
    {
        currentPreset.set (CurrentPreset::initName, Preset::withDefaults (CurrentPreset::initName));
        return;
    }

    const auto name = stored.getStringAttribute (presetAttribute);
    // A whole library is built, which lists the user folder, so that a restored user preset's name
    // gets its reference too; a name found nowhere keeps its name with no reference.
    const PresetLibrary library;
    const auto* entry = library.find (name);
    currentPreset.set (name, entry != nullptr ? std::optional<Preset> (entry->preset) : std::nullopt);
}

void QuillmereAudioProcessor::writePresetName (juce::XmlElement& state) const
{
    // Nothing is written for Init, which restorePresetName reads back as the missing attribute.
    if (const auto name = currentPreset.getName(); name != CurrentPreset::initName)
        state.setAttribute (presetAttribute, name);
}
