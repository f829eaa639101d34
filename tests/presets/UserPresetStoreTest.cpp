// The user's preset folder: names that try to leave it, saving, listing and
// deleting, and where the folder is.

#include "presets/PresetLibrary.h"

#include "support/ScopedTemporaryFolder.h"

#include <gtest/gtest.h>

namespace
{
struct UserPresetStoreTest : ::testing::Test
{
    ScopedTemporaryFolder temporary;
    juce::File folder = temporary.folder.getChildFile ("Presets");
    UserPresetStore store { folder };

    static Preset presetNamed (const juce::String& name, float steps = 12.0f)
    {
        auto preset = Preset::withDefaults (name.toStdString());
        preset.category = "Waves";
        preset.values[static_cast<std::size_t> (ParameterIndex::steps)] = steps;
        return preset;
    }
};

const juce::String hostileNames[] = {
    "../escape",
    "../../../../etc/passwd",
    "..",
    ".",
    ".hidden",
    "a/b/c",
    "/absolute/path",
    "back\\slash",
    "tab\there and\nnew line",
    juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9 \xe2\x99\xab caf\xc3\xa9"),
    "100% sure",
    "%2E%2E",
    "trailing dot.",
    " spaced ",
    "*?<>|\"':;",
    juce::String::repeatedString ("long name ", 80),
    juce::String::repeatedString ("/..", 200),
    juce::String::repeatedString (juce::String::fromUTF8 ("\xe2\x99\xab"), 120),
};
} // namespace

TEST_F (UserPresetStoreTest, EveryNameStaysInsideTheFolder)
{
    for (const auto& name : hostileNames)
    {
        const auto file = store.fileFor (name);
        EXPECT_EQ (file.getParentDirectory(), folder) << name;
        EXPECT_LE (file.getFileName().getNumBytesAsUTF8(), 200u) << name;
        EXPECT_FALSE (file.getFileName().startsWithChar ('.')) << name;
        EXPECT_FALSE (file.getFileName().containsAnyOf ("/\\")) << name;
    }
}

TEST_F (UserPresetStoreTest, DifferentNamesNeverShareAFile)
{
    juce::StringArray files;
    for (const auto& name : hostileNames)
        files.addIfNotAlreadyThere (store.fileFor (name).getFileName());

    juce::StringArray cleanedNames;
    for (const auto& name : hostileNames)
        cleanedNames.addIfNotAlreadyThere (UserPresetStore::cleanName (name));

    EXPECT_EQ (files.size(), cleanedNames.size());
    EXPECT_NE (store.fileFor ("a/b").getFileName(), store.fileFor ("a_b").getFileName());
    EXPECT_NE (store.fileFor ("a%2Fb").getFileName(), store.fileFor ("a/b").getFileName());
}

TEST_F (UserPresetStoreTest, SavedPresetsListUnderTheirOwnNames)
{
    for (const auto& name : hostileNames)
        ASSERT_TRUE (store.save (presetNamed (name)).wasOk()) << name;

    // Nothing was written anywhere but in the folder, and no temporary file is left.
    EXPECT_EQ (temporary.folder.findChildFiles (juce::File::findFilesAndDirectories, false).size(), 1);
    const auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
    for (const auto& file : files)
        EXPECT_TRUE (file.hasFileExtension ("preset")) << file.getFullPathName();

    const auto listing = store.list();
    EXPECT_TRUE (listing.problems.isEmpty()) << listing.problems.joinIntoString ("\n");

    juce::StringArray listed;
    for (const auto& entry : listing.presets)
        listed.add (juce::String (entry.preset.name));

    for (const auto& name : hostileNames)
        EXPECT_TRUE (listed.contains (UserPresetStore::cleanName (name))) << name;
}

TEST_F (UserPresetStoreTest, SavingAgainReplacesAndDeletingRemoves)
{
    ASSERT_TRUE (store.save (presetNamed ("Night Bus", 12.0f)).wasOk());
    ASSERT_TRUE (store.save (presetNamed ("Night Bus", 24.0f)).wasOk());

    const auto listing = store.list();
    ASSERT_EQ (listing.presets.size(), 1u);
    EXPECT_EQ (listing.presets[0].preset.values[static_cast<std::size_t> (ParameterIndex::steps)], 24.0f);
    EXPECT_TRUE (store.contains ("Night Bus"));

    EXPECT_TRUE (store.remove ("Night Bus").wasOk());
    EXPECT_FALSE (store.contains ("Night Bus"));
    EXPECT_TRUE (store.remove ("Night Bus").failed());
}

TEST_F (UserPresetStoreTest, UnreadableFilesAreReportedAndSkipped)
{
    ASSERT_TRUE (store.save (presetNamed ("Good")).wasOk());
    ASSERT_TRUE (folder.getChildFile ("broken.preset").replaceWithText ("name: Broken\ncategory: Waves\nsteps = many\n"));

    const auto listing = store.list();
    ASSERT_EQ (listing.presets.size(), 1u);
    EXPECT_EQ (listing.presets[0].preset.name, "Good");
    ASSERT_EQ (listing.problems.size(), 1);
    EXPECT_TRUE (listing.problems[0].contains ("broken.preset")) << listing.problems[0];
}

TEST_F (UserPresetStoreTest, TheFolderFollowsXdgDataHome)
{
    const auto* previous = std::getenv ("XDG_DATA_HOME");
    const std::optional<std::string> saved = previous != nullptr ? std::optional<std::string> (previous) : std::nullopt;

    setenv ("XDG_DATA_HOME", temporary.folder.getFullPathName().toRawUTF8(), 1);
    EXPECT_EQ (UserPresetStore::getDefaultFolder(), temporary.folder.getChildFile ("Morvane Audio/Quillmere/Presets"));

    // Relative values are to be ignored, as the XDG rules say.
    setenv ("XDG_DATA_HOME", "relative/data", 1);
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (UserPresetStore::getDefaultFolder(), home.getChildFile (".local/share/Morvane Audio/Quillmere/Presets"));

    if (saved)
        setenv ("XDG_DATA_HOME", saved->c_str(), 1);
    else
        unsetenv ("XDG_DATA_HOME");
}

TEST (PresetNames, UserPresetsCannotTakeReservedNames)
{
    EXPECT_TRUE (PresetLibrary::checkUserPresetName ("My Own Patch").wasOk());
    EXPECT_TRUE (PresetLibrary::checkUserPresetName ("   ").failed());
    EXPECT_TRUE (PresetLibrary::checkUserPresetName ("\n\t").failed());
    EXPECT_TRUE (PresetLibrary::checkUserPresetName ("init").failed());
}
