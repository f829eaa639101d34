#include "fuzz/FuzzEntryPoints.h"

#include <gtest/gtest.h>

// Every input that once made a fuzzer fail (regressions/) and every seed
// (corpus/) goes through the fuzzers' own entry points, so that a fixed crash
// stays fixed in the ordinary test build too.
namespace
{
juce::File fuzzFolder()
{
#ifdef QUILLMERE_FUZZ_DATA_DIR
    return juce::File (QUILLMERE_FUZZ_DATA_DIR);
#else
    return juce::File (__FILE__).getParentDirectory();
#endif
}

// The factory presets seed the preset fuzzer (scripts/fuzz.sh copies them in).
juce::File factoryPresetFolder()
{
#ifdef QUILLMERE_FACTORY_PRESET_DIR
    return juce::File (QUILLMERE_FACTORY_PRESET_DIR);
#else
    return fuzzFolder().getParentDirectory().getParentDirectory().getChildFile ("presets/factory");
#endif
}

juce::Array<juce::File> inputsFor (const juce::String& fuzzer)
{
    juce::Array<juce::File> folders { fuzzFolder().getChildFile ("regressions").getChildFile (fuzzer),
                                      fuzzFolder().getChildFile ("corpus").getChildFile (fuzzer) };
    if (fuzzer == "preset")
        folders.add (factoryPresetFolder());

    juce::Array<juce::File> inputs;
    for (const auto& folder : folders)
    {
        auto files = folder.findChildFiles (juce::File::findFiles, false);
        files.sort();
        inputs.addArray (files);
    }
    return inputs;
}

void replay (const juce::String& fuzzer, juce::String (*check) (const void*, size_t))
{
    const auto inputs = inputsFor (fuzzer);
    ASSERT_FALSE (inputs.isEmpty()) << "no inputs for the " << fuzzer << " fuzzer under " << fuzzFolder().getFullPathName();

    for (const auto& input : inputs)
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (input.loadFileAsData (bytes)) << input.getFullPathName();
        const auto problem = check (bytes.getData(), bytes.getSize());
        EXPECT_TRUE (problem.isEmpty()) << input.getFullPathName() << ": " << problem;
    }
}
} // namespace

TEST (FuzzRegressions, StateBlocks)
{
    replay ("state", checkStateBlock);
}

TEST (FuzzRegressions, MidiFiles)
{
    replay ("midi", checkMidiFile);
}

TEST (FuzzRegressions, PresetTexts)
{
    replay ("preset", checkPresetText);
}
