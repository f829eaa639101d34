// `quillmere-cli presets`, `preset save|delete` and --preset, as a user meets them.

#include "core/PluginProcessor.h"
#include "presets/FactoryPresets.h"
#include "presets/Vst3PresetFile.h"

#include "support/CliRunner.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace
{
// Each test gets its own user preset folder through XDG_DATA_HOME, which the
// tool inherits.
struct PresetCommand : CliFolderTest
{
    // Holds the caller's XDG_DATA_HOME so TearDown can put it back; an empty optional means the
    // variable was unset, and TearDown then unsets it rather than setting it to an empty string.
    std::optional<std::string> previousDataHome;

    void SetUp() override
    {
        CliFolderTest::SetUp();
        // The value is copied out before setenv runs, because the pointer getenv returns may not
        // stay valid once the environment changes.
        if (const char* value = std::getenv ("XDG_DATA_HOME"))
            previousDataHome = value;
        // Points the tool at a "data" folder inside this test's folder; the final 1 replaces any
        // inherited value, so the tool never sees the user's real preset folder.
        setenv ("XDG_DATA_HOME", folder.getChildFile ("data").getFullPathName().toRawUTF8(), 1);
    }

    void TearDown() override
    {
        if (previousDataHome)
            setenv ("XDG_DATA_HOME", previousDataHome->c_str(), 1);
        else
            unsetenv ("XDG_DATA_HOME");
        CliFolderTest::TearDown();
    }

    // The folder where these tests expect the tool to keep user presets; its existence and file
    // counts show what a command wrote.
    juce::File userFolder() const { return folder.getChildFile ("data/Morvane Audio/Quillmere/Presets"); }

    // The values a saved-state file written by the tool restores.
    static std::vector<float> valuesInState (const juce::File& file)
    {
        // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in void functions; a
        // failed load is reported, and the function still goes on with whatever the block holds.
        juce::MemoryBlock block;
        EXPECT_TRUE (file.loadFileAsData (block)) << file.getFullPathName();
        QuillmereAudioProcessor processor;
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        std::vector<float> values;
        // Values are read in parameterTable order, so two vectors from this helper and
        // valuesOfPreset compare parameter by parameter.
        for (const auto& spec : parameterTable)
            values.push_back (processor.getValueTreeState().getRawParameterValue (spec.id)->load());
        return values;
    }

    // Builds the expected values in process: the preset is loaded first and the one optional
    // change comes after it, which is the order the tool is expected to follow for --preset and
    // --set. changedValue is in the parameter's own units, e.g. 33 steps, and convertTo0to1 maps
    // it to the normalised value that setValueNotifyingHost takes.
    static std::vector<float> valuesOfPreset (const Preset& preset, const char* changedId = nullptr, float changedValue = 0.0f)
    {
        QuillmereAudioProcessor processor;
        processor.loadPreset (preset);
        if (changedId != nullptr)
        {
            // changedId must name a parameter in the tree, because the result is used without a
            // null check.
            auto* p = processor.getValueTreeState().getParameter (changedId);
            p->setValueNotifyingHost (p->convertTo0to1 (changedValue));
        }
        std::vector<float> values;
        for (const auto& spec : parameterTable)
            values.push_back (processor.getValueTreeState().getRawParameterValue (spec.id)->load());
        return values;
    }
};
} // namespace

// With an empty user folder the listing is exactly the factory list, in the same order, and every
// entry is tagged "factory".
TEST_F (PresetCommand, ListsEveryFactoryPresetAsJson)
{
    const auto run = runCli ({ "presets" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto json = juce::JSON::parse (run.output);
    ASSERT_TRUE (json.isArray()) << run.output;

    const auto& presets = getFactoryPresets();
    ASSERT_EQ (static_cast<std::size_t> (json.size()), presets.size());
    for (std::size_t i = 0; i < presets.size(); ++i)
    {
        const auto& entry = json[static_cast<int> (i)];
        EXPECT_EQ (entry["name"].toString(), juce::String (presets[i].name));
        EXPECT_EQ (entry["category"].toString(), juce::String (presets[i].category));
        EXPECT_EQ (entry["description"].toString(), juce::String (presets[i].description));
        EXPECT_EQ (entry["source"].toString(), "factory");
    }
}

// The second run puts --set before --preset on the command line, yet it expects the preset's
// values with only steps changed to 33. The preset is therefore applied first whatever the
// argument order.
TEST_F (PresetCommand, PresetIsAppliedFirstAndSetChangesSingleValues)
{
    const auto& preset = getFactoryPresets()[17];
    ASSERT_EQ (runCli ({ "state", "--preset", juce::String (preset.name), "-o", path ("plain.state") }).exitCode, 0);
    EXPECT_EQ (valuesInState (folder.getChildFile ("plain.state")), valuesOfPreset (preset));

    ASSERT_EQ (runCli ({ "state", "--set", "steps=33", "--preset", juce::String (preset.name), "-o", path ("changed.state") }).exitCode, 0);
    EXPECT_EQ (valuesInState (folder.getChildFile ("changed.state")), valuesOfPreset (preset, ParameterIds::steps, 33.0f));
}

// All the failing commands share one environment, so the two checks at the end show that none of
// them wrote out.wav or created the user folder. Usage mistakes are expected to exit 2; deleting a
// missing preset exits 1.
TEST_F (PresetCommand, MistakesAreNamedAndLeaveNoFile)
{
    const auto& preset = getFactoryPresets()[0];
    // Writes a real state file first, so the --preset/--state case fails on the conflict and not
    // on a missing file.
    ASSERT_EQ (runCli ({ "state", "-o", path ("some.state") }).exitCode, 0);
    // A near miss, one character short: the tool is expected to quote the real name back. A name
    // unlike any preset gets a pointer to the listing command instead.
    const auto misspelt = juce::String (preset.name).dropLastCharacters (1);

    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        juce::String mentioned;
    };
    const Case cases[] = {
        { { "render", "-o", path ("out.wav"), "--preset", misspelt }, 2, "'" + juce::String (preset.name) + "'" },
        { { "render", "-o", path ("out.wav"), "--preset", "Nothing Like It At All" }, 2, "quillmere-cli presets" },
        { { "render", "-o", path ("out.wav"), "--preset", juce::String (preset.name), "--state", path ("some.state") }, 2, "exclude each other" },
        { { "preset", "save", "Init" }, 2, "Init" },
        { { "preset", "save", juce::String (preset.name) }, 2, "factory preset" },
        { { "preset", "save", "   " }, 2, "needs a name" },
        { { "preset", "delete", "Never Saved" }, 1, "Never Saved" },
        { { "preset", "rename", "A" }, 2, "save NAME" },
    };

    for (const auto& c : cases)
    {
        // The joined arguments go into each failure message, so a failing case can be told apart
        // inside the loop.
        const auto run = runCli (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode) << c.arguments.joinIntoString (" ") << "\n" << run.output;
        EXPECT_TRUE (run.output.contains (c.mentioned)) << c.arguments.joinIntoString (" ") << "\n" << run.output;
    }

    EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
    EXPECT_FALSE (userFolder().exists()) << "nothing was saved";
}

TEST_F (PresetCommand, SavedUserPresetsAreListedLoadedAndOverwrittenOnlyWhenAsked)
{
    // Combines a factory preset with a --set change, so the saved preset must store the merged
    // values. Exactly one file lands in the user folder.
    const auto save = runCli ({ "preset", "save", "Night Bus", "--description", "for the last ride home",
                                "--preset", juce::String (getFactoryPresets()[40].name), "--set", "steps=13" });
    ASSERT_EQ (save.exitCode, 0) << save.output;
    ASSERT_EQ (userFolder().findChildFiles (juce::File::findFiles, false).size(), 1);

    const auto json = juce::JSON::parse (runCli ({ "presets" }).output);
    // User presets are expected after the factory ones, so the new preset is the last entry.
    const auto& last = json[json.size() - 1];
    EXPECT_EQ (last["name"].toString(), "Night Bus");
    EXPECT_EQ (last["source"].toString(), "user");
    EXPECT_EQ (last["description"].toString(), "for the last ride home");

    ASSERT_EQ (runCli ({ "state", "--preset", "Night Bus", "-o", path ("user.state") }).exitCode, 0);
    EXPECT_EQ (valuesInState (folder.getChildFile ("user.state")), valuesOfPreset (getFactoryPresets()[40], ParameterIds::steps, 13.0f));

    // Saving under an existing name without --overwrite is a usage error, and the message has to
    // mention the flag.
    const auto again = runCli ({ "preset", "save", "Night Bus", "--set", "steps=20" });
    EXPECT_EQ (again.exitCode, 2) << again.output;
    EXPECT_TRUE (again.output.contains ("--overwrite")) << again.output;

    ASSERT_EQ (runCli ({ "preset", "save", "Night Bus", "--set", "steps=20", "--overwrite" }).exitCode, 0);
    ASSERT_EQ (runCli ({ "state", "--preset", "Night Bus", "-o", path ("replaced.state") }).exitCode, 0);
    // The overwrite gave no --preset, so the stored values are Init defaults with steps 20. The
    // new save replaces the old preset and is not merged into it.
    EXPECT_EQ (valuesInState (folder.getChildFile ("replaced.state")), valuesOfPreset (Preset::withDefaults ("Init"), ParameterIds::steps, 20.0f));

    ASSERT_EQ (runCli ({ "preset", "delete", "Night Bus" }).exitCode, 0);
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, false).size(), 0);
}

TEST_F (PresetCommand, AUserPresetDamagedSinceItWasSavedIsRefused)
{
    ASSERT_EQ (runCli ({ "preset", "save", "Fragile" }).exitCode, 0);
    const auto file = userFolder().getChildFile ("Fragile.preset");
    ASSERT_TRUE (file.existsAsFile());
    // Keeps the header but gives steps a non-numeric value. Loading must fail, name the bad value
    // "lots" and write no state file.
    ASSERT_TRUE (file.replaceWithText ("name: Fragile\ncategory: Waves\nsteps = lots\n"));

    const auto run = runCli ({ "state", "--preset", "Fragile", "-o", path ("never.state") });
    EXPECT_NE (run.exitCode, 0);
    EXPECT_TRUE (run.output.contains ("lots")) << run.output;
    EXPECT_FALSE (folder.getChildFile ("never.state").exists());
}

TEST_F (PresetCommand, ANameThatTriesToLeaveTheFolderStaysInIt)
{
    // A name full of "../" segments must still save.
    const auto run = runCli ({ "preset", "save", "../../../escape/../x" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto files = userFolder().findChildFiles (juce::File::findFiles, false);
    ASSERT_EQ (files.size(), 1);
    // A recursive count over the whole data tree is also one, so nothing was written outside the
    // user folder. The listing still shows the name unchanged.
    EXPECT_EQ (folder.getChildFile ("data").findChildFiles (juce::File::findFiles, true).size(), 1);
    EXPECT_TRUE (runCli ({ "presets" }).output.contains ("\"../../../escape/../x\""));
}

TEST_F (PresetCommand, ExportsEveryFactoryPresetAsAVst3PresetFile)
{
    // export-vst3 is expected to write one .vstpreset per factory preset into the given folder,
    // named after the preset.
    const auto target = folder.getChildFile ("vst3/presets/Morvane Audio/Quillmere");
    const auto run = runCli ({ "preset", "export-vst3", target.getFullPathName() });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto& presets = getFactoryPresets();
    ASSERT_EQ (static_cast<std::size_t> (target.findChildFiles (juce::File::findFiles, false, "*.vstpreset").size()), presets.size());

    for (const auto& preset : presets)
    {
        const auto file = target.getChildFile (juce::String (preset.name) + ".vstpreset");
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();

        // Each file is parsed back; its class id must be the one derived from the manufacturer and
        // plugin codes. Its component state, restored into a fresh processor, must give the
        // preset's name and values.
        const auto contents = Vst3PresetFile::read ({ static_cast<const char*> (bytes.getData()), bytes.getSize() });
        ASSERT_TRUE (contents.has_value()) << preset.name;
        EXPECT_EQ (contents->classId, Vst3PresetFile::componentClassId (JucePlugin_ManufacturerCode, JucePlugin_PluginCode));

        QuillmereAudioProcessor restored;
        restored.setStateInformation (contents->componentState.data(), static_cast<int> (contents->componentState.size()));
        EXPECT_EQ (restored.getCurrentPreset().getName(), juce::String (preset.name));
        std::vector<float> values;
        for (const auto& spec : parameterTable)
            values.push_back (restored.getValueTreeState().getRawParameterValue (spec.id)->load());
        EXPECT_EQ (values, valuesOfPreset (preset)) << preset.name;
    }
}

// Options may come before, between or after the action and the name; an
// option's value is the next word whatever it looks like, and after "--" a
// name may begin with "-".
TEST_F (PresetCommand, OptionsAndTheNameComeInAnyOrder)
{
    const auto& factory = getFactoryPresets();
    // Looked up by name, so the test does not depend on the preset's position in the factory list.
    const auto bells = std::find_if (factory.begin(), factory.end(), [] (const Preset& preset) { return preset.name == "Tidal Bells"; });
    ASSERT_NE (bells, factory.end());

    // Expected vectors are built once, outside the loop, from Init defaults.
    const auto defaults = valuesOfPreset (Preset::withDefaults ("Init"));
    const auto twelveSteps = valuesOfPreset (Preset::withDefaults ("Init"), ParameterIds::steps, 12.0f);

    struct Case
    {
        juce::StringArray arguments;
        const char* name;
        const char* description;
        std::vector<float> values;
    };

    // Cases run in order on one folder. The seventh reuses "Mine" from the first and sets no
    // description, so the listed description becomes empty. "--description --overwrite" shows that
    // an option's value is taken literally.
    const Case cases[] = {
        { { "preset", "save", "Mine", "--description", "Warm pad" }, "Mine", "Warm pad", defaults },
        { { "preset", "save", "--description", "Warm pad", "Mine1" }, "Mine1", "Warm pad", defaults },
        { { "preset", "--description", "Warm pad", "save", "Mine1b" }, "Mine1b", "Warm pad", defaults },
        { { "preset", "save", "--description=Warm pad", "Mine1c" }, "Mine1c", "Warm pad", defaults },
        { { "preset", "save", "--preset", "Tidal Bells", "Mine2" }, "Mine2", "", valuesOfPreset (*bells) },
        { { "preset", "save", "--set", "steps=12", "Mine3" }, "Mine3", "", twelveSteps },
        { { "preset", "save", "--overwrite", "--set", "steps=12", "Mine" }, "Mine", "", twelveSteps },
        { { "preset", "save", "--description", "--overwrite", "Mine4" }, "Mine4", "--overwrite", defaults },
        { { "preset", "save", "--description", "-dashed", "--", "-Minus" }, "-Minus", "-dashed", defaults },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" | "));
        const auto save = runCli (c.arguments);
        ASSERT_EQ (save.exitCode, 0) << save.output;

        const auto listed = juce::JSON::parse (runCli ({ "presets" }).output);
        // Only a user entry with the case's name counts; if several match, the last one wins.
        const juce::var* entry = nullptr;
        for (int i = 0; i < listed.size(); ++i)
            if (listed[i]["name"].toString() == c.name && listed[i]["source"].toString() == "user")
                entry = &listed[i];

        ASSERT_NE (entry, nullptr) << "no user preset called " << c.name;
        EXPECT_EQ ((*entry)["description"].toString(), c.description);

        // "-Minus" is passed here as the value of --preset, which is taken as the next word even
        // though it starts with a dash.
        ASSERT_EQ (runCli ({ "state", "--preset", c.name, "-o", path ("saved.state") }).exitCode, 0);
        EXPECT_EQ (valuesInState (folder.getChildFile ("saved.state")), c.values);
    }

    // Nine saves but eight distinct names, because "Mine" was overwritten and not added again.
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, false).size(), 8);

    // Delete also needs "--" before a name that starts with a dash.
    const auto removed = runCli ({ "preset", "delete", "--", "-Minus" });
    ASSERT_EQ (removed.exitCode, 0) << removed.output;
    EXPECT_FALSE (runCli ({ "presets" }).output.contains ("\"-Minus\""));
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, false).size(), 7);
}

// Names as they reach the tool: a file that holds another preset under the
// name's file is left alone, and bytes that are not UTF-8 are refused rather
// than turned into whatever they decode to.
TEST_F (PresetCommand, SavingNeverReplacesAnotherPresetAndRefusesBytesThatAreNotText)
{
    ASSERT_TRUE (userFolder().createDirectory().wasOk());
    // Plants a file at the path "Night Bus" would map to, but with "Dawn" in its header, so the
    // file name and the preset name disagree.
    const auto dawn = userFolder().getChildFile ("Night Bus.preset");
    ASSERT_TRUE (dawn.replaceWithText ("name: Dawn\ncategory: Waves\nsteps = 5\n"));
    const auto dawnText = dawn.loadFileAsString();

    const auto save = runCli ({ "preset", "save", "Night Bus" });
    ASSERT_EQ (save.exitCode, 0) << save.output;
    EXPECT_EQ (dawn.loadFileAsString(), dawnText);
    // The tool prints the path it wrote. Trimming drops the trailing newline, so the text can be
    // compared as a file.
    const auto savedTo = juce::File (save.output.trim());
    EXPECT_NE (savedTo, dawn) << "the path printed is the file written";
    EXPECT_TRUE (savedTo.loadFileAsString().contains ("name: Night Bus")) << savedTo.getFullPathName();

    const auto presets = runCli ({ "presets" }).output;
    // Both appear, which shows listing takes names from the file contents and not from the file
    // names.
    EXPECT_TRUE (presets.contains ("\"Dawn\"") && presets.contains ("\"Night Bus\"")) << presets;

    // The shell makes the byte; the test's own strings could not hold it.
    juce::ChildProcess shell;
    // sh receives the CLI path as $0 and runs it. printf adds a single byte after "Caf" that is
    // not valid UTF-8, and 2>&1 merges stderr so the error text is captured.
    ASSERT_TRUE (shell.start (juce::StringArray { "/bin/sh", "-c", "exec \"$0\" preset save \"Caf$(printf '\\303')\" 2>&1", QUILLMERE_CLI_PATH }));
    const auto output = shell.readAllProcessOutput();
    // Waits at most 10000 ms for the shell to finish.
    ASSERT_TRUE (shell.waitForProcessToFinish (10000));
    EXPECT_EQ (shell.getExitCode(), 2u) << output;
    EXPECT_TRUE (output.contains ("not valid UTF-8")) << output;
    // Only the planted Dawn file and the saved Night Bus file are in the folder.
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, false).size(), 2) << "nothing more was saved";
}
