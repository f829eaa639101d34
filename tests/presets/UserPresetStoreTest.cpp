// The user's preset folder: names that try to leave it, saving, listing and
// deleting, and where the folder is.

#include "presets/PresetLibrary.h"

#include "support/ScopedEnvironment.h"
#include "support/ScopedTemporaryFolder.h"

#include <gtest/gtest.h>

#include <future>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    {
        const ScopedEnvironment dataHome ("XDG_DATA_HOME", temporary.folder.getFullPathName().toStdString());
        EXPECT_EQ (UserPresetStore::getDefaultFolder(), temporary.folder.getChildFile ("Morvane Audio/Quillmere/Presets"));
    }

    // Relative values are to be ignored, as the XDG rules say.
    const ScopedEnvironment dataHome ("XDG_DATA_HOME", "relative/data");
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    EXPECT_EQ (UserPresetStore::getDefaultFolder(), home.getChildFile (".local/share/Morvane Audio/Quillmere/Presets"));
}

TEST (PresetNames, UserPresetsCannotTakeReservedNames)
{
    EXPECT_TRUE (PresetLibrary::checkUserPresetName ("My Own Patch").wasOk());
    EXPECT_TRUE (PresetLibrary::checkUserPresetName ("   ").failed());
    EXPECT_TRUE (PresetLibrary::checkUserPresetName ("\n\t").failed());
    EXPECT_TRUE (PresetLibrary::checkUserPresetName ("init").failed());
}

namespace
{
std::string textOf (const juce::File& file)
{
    return file.loadFileAsString().toStdString();
}

juce::StringArray namesIn (const UserPresetStore::Listing& listing)
{
    juce::StringArray names;
    for (const auto& entry : listing.presets)
        names.add (juce::String (entry.preset.name));
    return names;
}
} // namespace

// A file is named after the name it was first saved under, but its text may
// hold another (edited by hand, or written by another version): saving must
// never replace a preset other than the one of the name saved.
TEST_F (UserPresetStoreTest, SavingNeverReplacesAFileHoldingAnotherPreset)
{
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto dawnFile = store.fileFor ("Night Bus");
    ASSERT_TRUE (dawnFile.replaceWithText ("name: Dawn\ncategory: Waves\nsteps = 5\n"));
    const auto brokenFile = store.fileFor ("Broken");
    ASSERT_TRUE (brokenFile.replaceWithText ("name: Broken\ncategory: Waves\nsteps = many\n"));
    const auto dawnText = textOf (dawnFile), brokenText = textOf (brokenFile);

    juce::File nightBusFile, brokenSavedTo;
    ASSERT_TRUE (store.save (presetNamed ("Night Bus", 12.0f), &nightBusFile).wasOk());
    ASSERT_TRUE (store.save (presetNamed ("Broken", 13.0f), &brokenSavedTo).wasOk());

    EXPECT_EQ (textOf (dawnFile), dawnText);
    EXPECT_EQ (textOf (brokenFile), brokenText);
    EXPECT_NE (nightBusFile, dawnFile);
    EXPECT_NE (brokenSavedTo, brokenFile);
    EXPECT_EQ (nightBusFile.getParentDirectory(), folder);

    // Saving the name again replaces its own file, wherever that is, and
    // makes no third copy.
    ASSERT_TRUE (store.save (presetNamed ("Night Bus", 24.0f)).wasOk());
    const auto listing = store.list();
    EXPECT_EQ (namesIn (listing), juce::StringArray ({ "Broken", "Dawn", "Night Bus" }));
    const auto nightBus = std::find_if (listing.presets.begin(), listing.presets.end(), [] (const auto& e) { return e.preset.name == "Night Bus"; });
    ASSERT_NE (nightBus, listing.presets.end());
    EXPECT_EQ (nightBus->file, nightBusFile);
    EXPECT_EQ (nightBus->preset.values[static_cast<std::size_t> (ParameterIndex::steps)], 24.0f);

    // Found again by name without a listing, where restoring a project looks.
    const auto found = store.find ("Night Bus");
    ASSERT_TRUE (found.has_value());
    EXPECT_EQ (found->file, nightBusFile);
    EXPECT_FALSE (store.find ("Dawn").has_value()) << "a preset whose file has another name is only found by a listing";

    // With the file that pushed it aside gone, it is still found where it is.
    ASSERT_TRUE (dawnFile.deleteFile());
    const auto foundAlone = store.find ("Night Bus");
    ASSERT_TRUE (foundAlone.has_value());
    EXPECT_EQ (foundAlone->file, nightBusFile);
}

// What else may lie in the folder: nothing there may block, exhaust memory
// or show as a preset, and what is skipped is said.
TEST_F (UserPresetStoreTest, ListingReadsOnlySmallRegularFiles)
{
    ASSERT_TRUE (store.save (presetNamed ("Good")).wasOk());

    const auto fifo = folder.getChildFile ("stuck.preset");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (folder.getChildFile ("zero.preset"), false));
    const auto huge = folder.getChildFile ("huge.preset");
    ASSERT_TRUE (huge.create().wasOk());
    ASSERT_EQ (::truncate (huge.getFullPathName().toRawUTF8(), 512 * 1024 * 1024), 0);  // sparse: no disk used
    ASSERT_TRUE (folder.getChildFile ("folder.preset").createDirectory().wasOk());

    // Leftovers of a save cut short, by this version and by earlier ones.
    const auto presetText = formatPreset (presetNamed ("Warm Pad"));
    ASSERT_TRUE (folder.getChildFile (".Warm Pad_temp1a2b3c.preset").replaceWithText (presetText));
    ASSERT_TRUE (folder.getChildFile (".Warm Pad_1a2b3c.partial").replaceWithText (presetText));

    auto listingInBackground = std::async (std::launch::async, [this] { return store.list(); });
    const bool finished = listingInBackground.wait_for (std::chrono::seconds (10)) == std::future_status::ready;
    if (! finished)
    {
        // Opening the FIFO's other end lets the blocked reader go, so the
        // failure is reported rather than the test hanging.
        const int writer = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY);
        ::close (writer);
    }
    ASSERT_TRUE (finished) << "listing blocked on a FIFO";

    const auto listing = listingInBackground.get();
    EXPECT_EQ (namesIn (listing), juce::StringArray ({ "Good" }));

    const std::pair<const char*, const char*> skipped[] = {
        { "stuck.preset", "not a regular file" },
        { "zero.preset", "not a regular file" },
        { "folder.preset", "not a regular file" },
        { "huge.preset", "larger than 64 KiB" },
    };
    for (const auto& [file, reason] : skipped)
    {
        const auto report = std::find_if (listing.problems.begin(), listing.problems.end(), [file = file] (const juce::String& p) { return p.contains (file); });
        ASSERT_NE (report, listing.problems.end()) << file << " is not reported in:\n" << listing.problems.joinIntoString ("\n");
        EXPECT_TRUE (report->contains (reason)) << *report;
    }
    EXPECT_EQ (listing.problems.size(), 4) << listing.problems.joinIntoString ("\n");
}

// Two spellings of one name, or a name with characters the listing drops,
// must be one preset that can be saved over and deleted under the name shown.
TEST_F (UserPresetStoreTest, ANameIsOnePresetHoweverItIsSpelled)
{
    const auto composed = juce::String::fromUTF8 ("Caf\xc3\xa9");
    const auto decomposed = juce::String::fromUTF8 ("Cafe\xcc\x81");

    ASSERT_TRUE (store.save (presetNamed (composed, 12.0f)).wasOk());
    ASSERT_TRUE (store.save (presetNamed (decomposed, 13.0f)).wasOk());
    EXPECT_EQ (namesIn (store.list()), juce::StringArray ({ composed }));
    EXPECT_TRUE (store.contains (decomposed));

    // Files written by hand: the second holding a name already listed is
    // reported, not shown as a twin.
    ASSERT_TRUE (folder.getChildFile ("zz-by-hand.preset").replaceWithText ("name: " + decomposed + "\ncategory: Waves\n"));
    ASSERT_TRUE (folder.getChildFile ("tabbed.preset").replaceWithText ("name: Night\tBus\x7f\ncategory: Waves\n"));

    const auto listing = store.list();
    EXPECT_EQ (namesIn (listing), juce::StringArray (composed, "NightBus"));
    ASSERT_EQ (listing.problems.size(), 1) << listing.problems.joinIntoString ("\n");
    EXPECT_TRUE (listing.problems[0].contains ("zz-by-hand.preset") && listing.problems[0].contains ("second preset")) << listing.problems[0];

    // Deleted under the name the listing shows, and under the name as typed.
    EXPECT_TRUE (store.remove ("NightBus").wasOk());
    EXPECT_TRUE (store.remove (decomposed).wasOk());
    EXPECT_TRUE (store.remove (composed).wasOk()) << "the hand-written twin surfaces once the first is gone";
    EXPECT_TRUE (namesIn (store.list()).isEmpty());
}
