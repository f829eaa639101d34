// The .vstpreset files the VST3's factory presets travel in, and the VST3's
// single program.

#include "presets/FactoryPresets.h"
#include "presets/Vst3PresetFile.h"

#include "support/ProcessorFixture.h"

namespace
{
// Copies the saved state into a string byte for byte; the pointer-and-length constructor keeps any
// zero bytes, so binary state survives whole.
std::string stateOf (QuillmereAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return { static_cast<const char*> (block.getData()), block.getSize() };
}
} // namespace

TEST (Vst3PresetFile, AFactoryPresetRestoresAsTheEditorLoadsIt)
{
    // One class ID, built from the manufacturer and plugin codes, goes into every file written
    // here and must come back unchanged on reading.
    const auto classId = Vst3PresetFile::componentClassId (JucePlugin_ManufacturerCode, JucePlugin_PluginCode);

    // Tries the first, middle and last factory presets; with 20 presets that is indices 0, 10 and
    // 19.
    for (const auto index : { std::size_t { 0 }, getFactoryPresets().size() / 2, getFactoryPresets().size() - 1 })
    {
        const auto& preset = getFactoryPresets()[index];
        QuillmereAudioProcessor loaded;
        loaded.loadPreset (preset);
        const auto bytes = Vst3PresetFile::write (classId, stateOf (loaded));

        const auto contents = Vst3PresetFile::read ({ bytes.data(), bytes.size() });
        ASSERT_TRUE (contents.has_value()) << preset.name;
        EXPECT_EQ (contents->classId, classId);
        EXPECT_EQ (std::string (bytes.data(), 4), "VST3");

        QuillmereAudioProcessor restored;
        // The new processor receives only the component state read back from the file, so equal
        // values, name and unmodified flag show the file carries all three.
        restored.setStateInformation (contents->componentState.data(), static_cast<int> (contents->componentState.size()));
        EXPECT_EQ (ProcessorFixture::valuesOf (restored), ProcessorFixture::valuesOf (loaded)) << preset.name;
        EXPECT_EQ (restored.getCurrentPreset().getName(), juce::String (preset.name));
        EXPECT_FALSE (restored.isCurrentPresetModified()) << preset.name;
    }
}

TEST (Vst3PresetFile, ReadingRefusesWhatIsNotAPresetFile)
{
    // A class ID of 32 'A's and a short state make a reference file that each damaged copy below
    // is cut from.
    const auto good = Vst3PresetFile::write (std::string (32, 'A'), "state bytes");
    const std::string whole (good.data(), good.size());

    // The 47-byte cut ends one byte before the end of the list offset that bytes 40 to 47 hold;
    // the "VST2" copy breaks only the magic.
    const std::string damaged[] = {
        "",
        whole.substr (0, 47),
        "VST2" + whole.substr (4),
        whole.substr (0, whole.size() - 1),                            // the chunk list cut short
        whole.substr (0, 40) + std::string (8, '\x7f'),                 // the list offset beyond the file
        whole.substr (0, whole.size() - 20) + "Cont" + whole.substr (whole.size() - 16),  // no component chunk
    };
    for (const auto& bytes : damaged)
        EXPECT_FALSE (Vst3PresetFile::read (bytes).has_value()) << bytes.size() << " bytes";

    EXPECT_EQ (Vst3PresetFile::read (whole)->componentState, "state bytes");
}

TEST (Vst3PresetFile, TheVst3KeepsItsSingleProgram)
{
    // As the VST3 wrapper makes its instance.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    // Only this construction sees the VST3 type; resetting it keeps later processors undefined.
    QuillmereAudioProcessor processor;
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

    ASSERT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_VST3);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Init");
    EXPECT_EQ (processor.getCurrentProgram(), 0);

    const auto before = ProcessorFixture::valuesOf (processor);
    processor.setCurrentProgram (1);
    processor.loadPreset (getFactoryPresets()[3]);
    const auto loaded = ProcessorFixture::valuesOf (processor);
    // Returning to program 0 must not reload anything, and the check after it proves the preset
    // really changed the values, so the comparison is not trivially true.
    processor.setCurrentProgram (0);
    EXPECT_EQ (ProcessorFixture::valuesOf (processor), loaded) << "a program change is a name only, as it always was";
    EXPECT_NE (loaded, before);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
}
