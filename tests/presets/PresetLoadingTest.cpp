// Presets reaching the processor: every parameter set in its own gesture,
// the modified mark, the host's programs and the saved state's preset name.

#include "presets/FactoryPresets.h"
#include "presets/PresetApplication.h"
#include "presets/PresetFormat.h"

#include "presets/UserPresetStore.h"

#include "support/GestureLog.h"
#include "support/ProcessorFixture.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedTemporaryFolder.h"

#include <future>

#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>

namespace
{
// Builds on ProcessorFixture, which supplies the processor and the helpers parameter, allValues,
// valuesOf, saveState, setValue and valueOf used below.
struct PresetLoading : ProcessorFixture
{
    static const Preset& factory (std::size_t index)
    {
        const auto& presets = getFactoryPresets();
        // An index past the end records a failure, then is clamped to the last preset so the
        // returned reference stays usable and the test runs on; this needs at least one factory
        // preset.
        EXPECT_LT (index, presets.size());
        return presets[std::min (index, presets.size() - 1)];
    }

    // Whether every parameter holds the preset's value, as far as the
    // parameter's own range can store it.
    void expectValuesOf (const Preset& preset)
    {
        for (std::size_t i = 0; i < parameterTable.size(); ++i)
        {
            auto& p = parameter (parameterTable[i].id);
            // The preset's plain value is converted through the parameter's own range, so any
            // snapping that range applies is accounted for before the 1e-6 comparison.
            EXPECT_NEAR (p.getValue(), p.convertTo0to1 (preset.values[i]), 1.0e-6f) << preset.name << ": " << parameterTable[i].id;
        }
    }

    // Four parameters are moved off their defaults, so a later load or restore that should return
    // them to defaults is seen to do so.
    static Preset presetDifferingFromDefaults()
    {
        auto preset = Preset::withDefaults ("Test");
        preset.category = "Chaos";
        preset.values[static_cast<std::size_t> (ParameterIndex::mathFamily)] = 3.0f;
        preset.values[static_cast<std::size_t> (ParameterIndex::steps)] = 23.0f;
        preset.values[static_cast<std::size_t> (ParameterIndex::filterCutoff)] = 1234.5f;
        preset.values[static_cast<std::size_t> (ParameterIndex::reverbEnabled)] = 1.0f;
        return preset;
    }

    juce::String presetAttributeOf (const juce::MemoryBlock& block)
    {
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
        // Two different fallbacks let a test tell a block with no preset attribute apart from a
        // block that is not XML at all.
        return xml != nullptr ? xml->getStringAttribute ("preset", "(none)") : "(unreadable)";
    }
};
} // namespace

TEST_F (PresetLoading, SetsEveryParameterInsideItsOwnGesture)
{
    GestureLog log (processor);
    processor.loadPreset (factory (0));

    // begin, change, end for each parameter in turn, in the host's order.
    ASSERT_EQ (log.events.size(), 3u * parameterTable.size());
    // Parameter i owns events 3i to 3i+2, e.g. events 6, 7 and 8 for i = 2, all carrying index i,
    // so each parameter's gesture closes before the next one opens.
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto index = static_cast<int> (i);
        EXPECT_EQ (log.events[3 * i].kind, 'b');
        EXPECT_EQ (log.events[3 * i + 1].kind, 'c');
        EXPECT_EQ (log.events[3 * i + 2].kind, 'e');
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ (log.events[3 * i + k].index, index) << parameterTable[i].id;
    }

    expectValuesOf (factory (0));
    EXPECT_EQ (processor.getCurrentPreset().getName(), juce::String (factory (0).name));
}

TEST_F (PresetLoading, ParametersLeftOutOfAFileReturnToTheirDefaults)
{
    // Non-default values are loaded first, so a file that leaves parameters out is seen to move
    // them back rather than leave them as they were.
    processor.loadPreset (presetDifferingFromDefaults());

    const auto reading = parsePreset ("name: Sparse\ncategory: Waves\nsteps = 9\n");
    ASSERT_TRUE (reading.preset.has_value()) << reading.problem;
    processor.loadPreset (*reading.preset);

    for (std::size_t i = 0; i < parameterTable.size(); ++i)
    {
        auto& p = parameter (parameterTable[i].id);
        // Only steps, the one parameter the file gives, expects 9; every other parameter expects
        // its own default, both in the 0 to 1 form getValue reports.
        const float expected = parameterTable[i].id == std::string ("steps") ? p.convertTo0to1 (9.0f) : p.getDefaultValue();
        EXPECT_NEAR (p.getValue(), expected, 1.0e-6f) << parameterTable[i].id;
    }
}

TEST_F (PresetLoading, TheModifiedMarkFollowsEveryParameter)
{
    EXPECT_FALSE (processor.isCurrentPresetModified()) << "a new instance is Init, unchanged";

    const auto& preset = factory (5);
    processor.loadPreset (preset);
    EXPECT_FALSE (processor.isCurrentPresetModified());

    // Each parameter moved on its own marks the preset as changed, and moving
    // it back clears the mark.
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
    {
        auto& p = parameter (parameterTable[i].id);
        const float original = p.getValue();
        // An original of 0.5 or below goes to 1 and anything above goes to 0, so the new value
        // always differs from the original.
        p.setValueNotifyingHost (original > 0.5f ? 0.0f : 1.0f);
        EXPECT_TRUE (processor.isCurrentPresetModified()) << parameterTable[i].id;
        // Putting the value back must clear the mark, which shows the mark compares current values
        // with the preset's rather than latching on any change.
        p.setValueNotifyingHost (original);
        EXPECT_FALSE (processor.isCurrentPresetModified()) << parameterTable[i].id;
    }
}

TEST_F (PresetLoading, HostProgramsAreInitThenTheFactoryPresets)
{
    const auto& presets = getFactoryPresets();
    // Program 0 is Init, so the host sees one more program than there are factory presets.
    ASSERT_EQ (processor.getNumPrograms(), static_cast<int> (presets.size()) + 1);

    for (int program = 1; program < processor.getNumPrograms(); ++program)
    {
        // Program p is factory preset p - 1, e.g. program 1 is the first factory preset.
        const auto& preset = presets[static_cast<std::size_t> (program - 1)];
        EXPECT_EQ (processor.getProgramName (program), juce::String (preset.name));

        // The host's program gives the same parameters as the editor's load.
        processor.setCurrentProgram (program);
        EXPECT_EQ (processor.getCurrentProgram(), program);
        const auto fromProgram = allValues();

        // A fresh instance loaded through loadPreset must end with the very same values as the
        // program switch.
        QuillmereAudioProcessor other;
        other.loadPreset (preset);
        EXPECT_EQ (valuesOf (other), fromProgram) << preset.name;
        EXPECT_FALSE (processor.isCurrentPresetModified()) << preset.name;
    }

    processor.setCurrentProgram (0);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // The values are compared with those of a freshly made instance, that is, with the defaults.
    EXPECT_EQ (allValues(), valuesOf (*std::make_unique<QuillmereAudioProcessor>()));
    EXPECT_EQ (processor.getCurrentPreset().getName(), "Init");
}

TEST_F (PresetLoading, AStateWithoutAPresetSavesTheSameBytesAsBefore)
{
    const auto fresh = saveState();
    // A new instance writes no preset attribute into its state.
    EXPECT_EQ (presetAttributeOf (fresh), "(none)");

    // Loading a preset and returning to Init leaves no trace in the block.
    processor.loadPreset (factory (3));
    processor.setCurrentProgram (0);
    // Byte equality shows that returning to Init removes the attribute rather than writing "Init".
    EXPECT_EQ (saveState(), fresh);

    // Blocks saved without a name restore as Init, compared with the defaults.
    QuillmereAudioProcessor restored;
    // A preset is loaded first, so the restore has to replace it with Init rather than keep the
    // earlier name.
    restored.loadPreset (factory (7));
    restored.setStateInformation (fresh.getData(), static_cast<int> (fresh.getSize()));
    EXPECT_EQ (restored.getCurrentPreset().getName(), "Init");
    EXPECT_FALSE (restored.isCurrentPresetModified());
}

TEST_F (PresetLoading, AStateRemembersThePresetNameAndWhetherItWasChanged)
{
    const auto& preset = factory (12);
    processor.loadPreset (preset);
    const auto unchanged = saveState();
    EXPECT_EQ (presetAttributeOf (unchanged), juce::String (preset.name));

    // Steps is set to 40, or to 41 if it already holds 40, so the value always changes.
    setValue (ParameterIds::steps, valueOf (ParameterIds::steps) == 40.0f ? 41.0f : 40.0f);
    const auto changed = saveState();

    struct Case
    {
        const juce::MemoryBlock* block;
        bool modified;
    };
    for (const auto& c : { Case { &unchanged, false }, Case { &changed, true } })
    {
        QuillmereAudioProcessor restored;
        restored.setStateInformation (c.block->getData(), static_cast<int> (c.block->getSize()));
        EXPECT_EQ (restored.getCurrentPreset().getName(), juce::String (preset.name));
        EXPECT_EQ (restored.isCurrentPresetModified(), c.modified);
        // A restored instance reports the same program as the instance that saved it.
        EXPECT_EQ (restored.getCurrentProgram(), processor.getCurrentProgram());

        juce::MemoryBlock again;
        restored.getStateInformation (again);
        // Saving straight after a restore reproduces the block exactly, with both the name and the
        // modified state.
        EXPECT_EQ (again, *c.block) << "a restored state saves the same bytes";
    }

    QuillmereAudioProcessor restored;
    restored.setStateInformation (unchanged.getData(), static_cast<int> (unchanged.getSize()));
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
    {
        auto& p = *restored.getValueTreeState().getParameter (parameterTable[i].id);
        EXPECT_NEAR (p.getValue(), p.convertTo0to1 (preset.values[i]), 1.0e-6f) << parameterTable[i].id;
    }
}

TEST_F (PresetLoading, AStateNamingAPresetThatIsGoneShowsItAsChanged)
{
    processor.loadPreset (presetDifferingFromDefaults());
    // A name that matches no factory or user preset is set with the same values that are already
    // loaded.
    processor.getCurrentPreset().set ("A Preset Nobody Has", presetDifferingFromDefaults());
    const auto block = saveState();

    QuillmereAudioProcessor restored;
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (restored.getCurrentPreset().getName(), "A Preset Nobody Has");
    EXPECT_TRUE (restored.isCurrentPresetModified());
    // The name is kept but marked as changed, no program is selected, and the values come from the
    // block itself.
    EXPECT_EQ (restored.getCurrentProgram(), 0);
    EXPECT_EQ (valuesOf (restored), allValues());
}

// Restoring a project happens on the host's thread, often while it loads a
// whole session: it reads nothing in the user's preset folder but the preset
// the state names, so a FIFO or a huge file there cannot stall the host.
TEST_F (PresetLoading, RestoringAStateReadsOnlyThePresetItNames)
{
    const ScopedTemporaryFolder temporary;
    // XDG_DATA_HOME points into the temporary folder, so the default-constructed store saves there
    // and not in the real home.
    const ScopedEnvironment dataHome ("XDG_DATA_HOME", temporary.folder.getFullPathName().toStdString());
    const UserPresetStore store;

    auto mine = presetDifferingFromDefaults();
    mine.name = "Mine";
    ASSERT_TRUE (store.save (mine).wasOk());
    const auto fifo = store.getFolder().getChildFile ("stuck.preset");
    // Opening a FIFO for reading blocks until a writer appears, so a restore that opened every
    // file in the folder would hang here.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    processor.loadPreset (mine);
    const auto block = saveState();

    QuillmereAudioProcessor restored;
    // The restore runs on another thread, so a blocked read shows up as a timeout instead of
    // hanging the test run.
    auto restoring = std::async (std::launch::async, [&restored, &block]
    {
        restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    });
    const bool finished = restoring.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    if (! finished)
        ::close (::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY));  // lets the blocked reader go
    ASSERT_TRUE (finished) << "restoring a state blocked on a FIFO in the preset folder";
    // get() passes on any exception thrown inside the restore.
    restoring.get();

    EXPECT_EQ (restored.getCurrentPreset().getName(), "Mine");
    // "Mine" is both named and unmodified, which shows the named preset was found in the folder
    // and compared with the block.
    EXPECT_FALSE (restored.isCurrentPresetModified());
}

// "Init" is never written into a state, but a state written by hand or by a
// script may name it: it means the defaults, not a preset gone missing.
TEST_F (PresetLoading, AStateNamingInitIsTheDefaults)
{
    const auto fresh = saveState();
    auto xml = juce::AudioProcessor::getXmlFromBinary (fresh.getData(), static_cast<int> (fresh.getSize()));
    ASSERT_NE (xml, nullptr);
    // The block is rewritten to name Init explicitly, something the processor never writes itself.
    xml->setAttribute ("preset", "Init");
    juce::MemoryBlock namingInit;
    juce::AudioProcessor::copyXmlToBinary (*xml, namingInit);

    QuillmereAudioProcessor restored;
    // A factory preset is loaded first, so naming Init must bring the state back to the defaults
    // rather than be treated as an unknown preset.
    restored.loadPreset (factory (3));
    restored.setStateInformation (namingInit.getData(), static_cast<int> (namingInit.getSize()));
    EXPECT_EQ (restored.getCurrentPreset().getName(), "Init");
    EXPECT_FALSE (restored.isCurrentPresetModified());

    juce::MemoryBlock again;
    restored.getStateInformation (again);
    // Saving again drops the explicit attribute and gives the same bytes as a fresh instance.
    EXPECT_EQ (again, fresh);
}
