#include "core/PluginProcessor.h"

#include "presets/FactoryPresets.h"
#include "presets/PresetApplication.h"

void QuillmereAudioProcessor::loadPreset (const Preset& preset)
{
    applyPresetValues (valueTreeState, preset);
    currentPreset.set (juce::String (preset.name), preset);

    // As with a restored state: the new sound starts clean, and the notes
    // the MIDI plug-in was playing end, rather than one patch's release
    // tail and echoes running on in the next.
    engine->requestReset();

    // Hosts that show the program's name follow the new one.
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

void QuillmereAudioProcessor::loadInitPreset()
{
    applyDefaultValues (valueTreeState);
    currentPreset.set (CurrentPreset::initName, Preset::withDefaults (CurrentPreset::initName));
    engine->requestReset();
    updateHostDisplay (ChangeDetails().withProgramChanged (true));
}

bool QuillmereAudioProcessor::isCurrentPresetModified() const
{
    const auto reference = currentPreset.getReference();
    return ! reference || ! parametersMatch (valueTreeState, *reference);
}

// With more than one program JUCE's VST3 wrapper adds an automatable
// "Program" parameter: hosts would list 85 parameters instead of 84, and a
// host that sends that parameter again after restoring a project would load
// a preset over the restored values. The VST3 therefore keeps its single
// program, and its factory presets travel as .vstpreset files instead.
int QuillmereAudioProcessor::getNumPrograms()
{
    if (wrapperType == wrapperType_VST3)
        return 1;
    return 1 + static_cast<int> (getFactoryPresets().size());
}

int QuillmereAudioProcessor::getCurrentProgram()
{
    const auto name = currentPreset.getName();
    const auto& presets = getFactoryPresets();

    for (int program = 1; program < getNumPrograms(); ++program)
        if (juce::String (presets[static_cast<std::size_t> (program - 1)].name) == name)
            return program;

    return 0;
}

void QuillmereAudioProcessor::setCurrentProgram (int index)
{
    // The VST3's single program has always been a name only.
    if (wrapperType == wrapperType_VST3)
        return;

    if (index == 0)
        loadInitPreset();
    else if (juce::isPositiveAndBelow (index, getNumPrograms()))
        loadPreset (getFactoryPresets()[static_cast<std::size_t> (index - 1)]);
}

const juce::String QuillmereAudioProcessor::getProgramName (int index)
{
    if (index == 0)
        return CurrentPreset::initName;
    if (juce::isPositiveAndBelow (index, getNumPrograms()))
        return juce::String (getFactoryPresets()[static_cast<std::size_t> (index - 1)].name);
    return {};
}

// The factory presets are fixed; the user's are renamed in the editor's browser.
void QuillmereAudioProcessor::changeProgramName (int, const juce::String&) {}
