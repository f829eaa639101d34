// The preset bar in the editor's header as a user meets it: arrows, the menu,
// the modified mark, SAVE AS with its overwrite question, DELETE, RESET, and
// a user preset that can no longer be read.

#include "editor/PluginEditor.h"
#include "presets/FactoryPresets.h"

#include "support/ComponentSearch.h"
#include "support/ProcessorFixture.h"
#include "support/ScopedTemporaryFolder.h"

#include <cstdlib>
#include <functional>
#include <optional>

namespace
{
// The user's preset folder lives in the test's own temporary folder, set
// before the editor (and so the bar's library) is made.
struct ScopedDataHome
{
    // Holds the variable's earlier value, empty when it was unset, so the destructor can put back
    // exactly the environment it found.
    std::optional<std::string> previous;

    // Saves any current value, then points XDG_DATA_HOME at the given folder, overwriting an
    // existing value (last argument 1).
    explicit ScopedDataHome (const juce::File& folder)
    {
        if (const char* value = std::getenv ("XDG_DATA_HOME"))
            previous = value;
        setenv ("XDG_DATA_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    // Restores the saved value, or unsets the variable when there was none, so later tests see the
    // environment unchanged.
    ~ScopedDataHome()
    {
        if (previous)
            setenv ("XDG_DATA_HOME", previous->c_str(), 1);
        else
            unsetenv ("XDG_DATA_HOME");
    }
};

// Builds a fresh editor for each test, finds its preset bar and replaces the bar's three prompts
// with synchronous fakes that record what they were shown.
struct PresetBarTest : ProcessorFixture
{
    ScopedTemporaryFolder temporary;
    // Declared after temporary, so the folder exists when its path is exported, and before editor,
    // so the variable is already set when SetUp builds the editor and its library.
    ScopedDataHome dataHome { temporary.folder };
    // Reset in TearDown, so the editor is gone before the fixture itself is destroyed.
    std::unique_ptr<QuillmereAudioProcessorEditor> editor;
    // Points into the editor's component tree and is not owned; it is valid only while editor
    // lives.
    PresetBar* bar = nullptr;

    // What the fake dialogs were asked and how they answer.
    juce::String nameToGive;
    // When false, confirm still records the question but never calls onYes, which models a "no".
    bool answerYes = true;
    juce::StringArray questions, problems;

    void SetUp() override
    {
        editor = std::make_unique<QuillmereAudioProcessorEditor> (processor);
        bar = findDescendant<PresetBar> (*editor);
        ASSERT_NE (bar, nullptr);

        // Answers at once with nameToGive, whatever the prompt shows, so a SAVE AS click runs to
        // completion inside onClick.
        bar->prompts.askForName = [this] (const juce::String&, std::function<void (juce::String)> onName) { onName (nameToGive); };
        bar->prompts.confirm = [this] (const juce::String& question, std::function<void()> onYes)
        {
            // Recorded before deciding, so tests can count questions even when the answer is no.
            questions.add (question);
            if (answerYes)
                onYes();
        };
        // Problems are only collected; tests count and inspect them to check refusals and read
        // failures.
        bar->prompts.tell = [this] (const juce::String& problem) { problems.add (problem); };
    }

    void TearDown() override { editor.reset(); }

    // The per-user preset folder expected under the temporary data home; tests check files there
    // directly.
    juce::File userFolder() const { return temporary.folder.getChildFile ("Morvane Audio/Quillmere/Presets"); }

    juce::TextButton& button (const juce::String& text)
    {
        // First descendant button of the bar whose label matches exactly; EXPECT is used because
        // ASSERT macros need a function returning void, and the failure message names the label.
        auto* found = findDescendant<juce::TextButton> (*bar, [&] (juce::TextButton& b) { return b.getButtonText() == text; });
        EXPECT_NE (found, nullptr) << text;
        return *found;
    }

    juce::String shownName()
    {
        // Refreshes first, so the name reflects changes made straight on the processor, including
        // the modified mark.
        editor->refreshFromProcessor();
        return bar->getShownName();
    }

    void saveAs (const juce::String& name)
    {
        // Set before the click because the fake prompt reads it synchronously.
        nameToGive = name;
        button ("SAVE AS").onClick();
    }

    // Every item ID of a menu and its sub-menus, with the text of each, in order.
    static void collectItems (const juce::PopupMenu& menu, std::vector<std::pair<int, juce::String>>& items, juce::StringArray& sections)
    {
        // Recurses depth-first into sub-menus, so items keep menu order and each section title is
        // added before its items.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            if (item.subMenu != nullptr)
            {
                sections.add (item.text);
                collectItems (*item.subMenu, items, sections);
            }
            else if (item.itemID != 0)
            {
                items.emplace_back (item.itemID, item.text);
            }
        }
    }
};
} // namespace

// Starting at Init with presets A, B, …, Z: next gives A, next gives B, two previous presses give
// A then Z, and next from Z gives A again.
TEST_F (PresetBarTest, ArrowsStepThroughTheLibraryInMenuOrderAndWrapAround)
{
    const auto& presets = getFactoryPresets();
    // At least three presets so that the first, second and last are distinct and the wrap can be
    // seen.
    ASSERT_GE (presets.size(), 3u);
    EXPECT_EQ (shownName(), "Init");

    auto& next = button (juce::String::fromUTF8 ("\xe2\x80\xba"));
    auto& previous = button (juce::String::fromUTF8 ("\xe2\x80\xb9"));

    next.onClick();
    EXPECT_EQ (shownName(), juce::String (presets[0].name));
    next.onClick();
    EXPECT_EQ (shownName(), juce::String (presets[1].name));
    previous.onClick();
    previous.onClick();
    EXPECT_EQ (shownName(), juce::String (presets.back().name)) << "back from the first wraps to the last";
    next.onClick();
    EXPECT_EQ (shownName(), juce::String (presets[0].name)) << "on from the last wraps to the first";

    // Each parameter's normalised value must equal the first preset's stored plain value converted
    // to 0–1, within 1e-6.
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
        EXPECT_NEAR (parameter (parameterTable[i].id).getValue(), parameter (parameterTable[i].id).convertTo0to1 (presets[0].values[i]), 1.0e-6f)
            << parameterTable[i].id;
}

TEST_F (PresetBarTest, TheMenuGroupsFactoryPresetsByCategoryThenTheUsers)
{
    // Gives the user section an entry to list.
    saveAs ("Zz Mine");
    const auto menu = bar->createMenu();

    std::vector<std::pair<int, juce::String>> items;
    juce::StringArray sections;
    collectItems (menu, items, sections);

    juce::StringArray expectedSections;
    for (const auto* category : PresetCategories::factory)
        expectedSections.add (category);
    expectedSections.add (PresetCategories::user);
    // Sections must be the factory categories in their listed order, followed by the user section.
    EXPECT_EQ (sections, expectedSections);

    const auto& entries = bar->getLibrary().getEntries();
    // One item more than the library because Init heads the menu; the user preset is in the
    // library too, so it is the last item.
    ASSERT_EQ (items.size(), entries.size() + 1);
    EXPECT_EQ (items[0].second, "Init");
    for (std::size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ (items[i + 1].second, juce::String (entries[i].preset.name));
    EXPECT_EQ (items.back().second, "Zz Mine");

    // Choosing an item loads it; Init returns to the defaults.
    bar->chooseMenuItem (items[10].first);
    EXPECT_EQ (shownName(), items[10].second);
    bar->chooseMenuItem (items[0].first);
    EXPECT_EQ (shownName(), "Init");
    // Every parameter must be back at its default, compared in the 0–1 range.
    for (auto* each : processor.getParameters())
        EXPECT_FLOAT_EQ (each->getValue(), each->getDefaultValue()) << each->getName (64);
}

TEST_F (PresetBarTest, TheNameIsMarkedOnceAnyParameterDiffers)
{
    bar->loadEntry (4);
    const auto name = shownName();
    EXPECT_FALSE (name.endsWith (PresetBar::modifiedMark));

    const auto steps = valueOf (ParameterIds::steps);
    // Picks 30, or 31 when steps already is 30, so the change is never a no-op.
    setValue (ParameterIds::steps, steps == 30.0f ? 31.0f : 30.0f);
    EXPECT_EQ (shownName(), name + PresetBar::modifiedMark);

    // Restoring the value clears the mark, so the mark compares current values with the preset
    // rather than tracking edits.
    setValue (ParameterIds::steps, steps);
    EXPECT_EQ (shownName(), name);
}

TEST_F (PresetBarTest, SaveAsWritesAUserPresetAndAsksBeforeOverwriting)
{
    setValue (ParameterIds::steps, 29.0f);
    // Surrounding spaces are trimmed in both the shown name and the file name; no question is
    // asked since nothing of that name exists yet.
    saveAs ("  Night Bus  ");
    EXPECT_TRUE (questions.isEmpty());
    EXPECT_EQ (shownName(), "Night Bus");
    EXPECT_TRUE (bar->canDelete());
    ASSERT_TRUE (userFolder().getChildFile ("Night Bus.preset").existsAsFile());

    // A second save under the same name asks; "no" keeps the file as it was.
    setValue (ParameterIds::steps, 37.0f);
    const auto before = userFolder().getChildFile ("Night Bus.preset").loadFileAsString();
    // With "no" the file stays as before and the name keeps the mark, since the sound still
    // differs from what is stored.
    answerYes = false;
    saveAs ("Night Bus");
    ASSERT_EQ (questions.size(), 1);
    EXPECT_TRUE (questions[0].contains ("Night Bus"));
    EXPECT_EQ (userFolder().getChildFile ("Night Bus.preset").loadFileAsString(), before);
    EXPECT_EQ (shownName(), juce::String ("Night Bus") + PresetBar::modifiedMark);

    answerYes = true;
    saveAs ("Night Bus");
    EXPECT_EQ (questions.size(), 2);
    EXPECT_EQ (shownName(), "Night Bus");
    // After "yes" the new steps value is in the file.
    EXPECT_TRUE (userFolder().getChildFile ("Night Bus.preset").loadFileAsString().contains ("steps = 37"));

    // Names the library keeps for itself are refused with a message.
    for (const auto& reserved : { juce::String ("Init"), juce::String (getFactoryPresets()[0].name), juce::String ("   ") })
    {
        // Init, a factory name and an all-space name must each produce exactly one message.
        problems.clear();
        saveAs (reserved);
        EXPECT_EQ (problems.size(), 1) << reserved;
    }
    // Only Night Bus.preset is left: the refused names wrote nothing.
    EXPECT_EQ (userFolder().findChildFiles (juce::File::findFiles, false).size(), 1);
}

TEST_F (PresetBarTest, DeleteRemovesOnlyUserPresets)
{
    // Entry 0 is a factory preset, so DELETE must not be offered.
    bar->loadEntry (0);
    editor->refreshFromProcessor();
    EXPECT_FALSE (bar->canDelete()) << "factory presets stay";

    saveAs ("Short Lived");
    ASSERT_TRUE (bar->canDelete());
    // answerYes is still true, so the fake confirm goes ahead and the file is removed.
    button ("DELETE").onClick();

    EXPECT_EQ (questions.size(), 1);
    EXPECT_FALSE (userFolder().getChildFile ("Short Lived.preset").exists());
    EXPECT_FALSE (bar->canDelete());
    // Parameters are untouched; the name stays but is marked because no stored preset matches any
    // more.
    EXPECT_EQ (shownName(), juce::String ("Short Lived") + PresetBar::modifiedMark) << "the sound stays, no longer saved";
}

TEST_F (PresetBarTest, AUserPresetThatCannotBeReadLeavesTheParametersAlone)
{
    saveAs ("Fragile");
    // Init followed by a steps change gives a state unlike both Init and the saved preset, which a
    // failed load must keep exactly.
    bar->loadInit();
    setValue (ParameterIds::steps, 19.0f);
    const auto before = allValues();

    // Looked up while the file still holds a valid preset.
    const auto index = bar->getLibrary().indexOf ("Fragile");
    ASSERT_TRUE (index.has_value());
    // "soon" is not a number, so reading fails and the message must quote the bad value.
    ASSERT_TRUE (userFolder().getChildFile ("Fragile.preset").replaceWithText ("name: Fragile\ncategory: Waves\nattack = soon\n"));

    bar->loadEntry (*index);
    ASSERT_EQ (problems.size(), 1);
    EXPECT_TRUE (problems[0].contains ("soon")) << problems[0];
    EXPECT_EQ (allValues(), before);
    // Still shows Init with the mark: the failed load changed neither the parameters nor the
    // selection.
    EXPECT_EQ (shownName(), juce::String ("Init") + PresetBar::modifiedMark);
}

TEST_F (PresetBarTest, ResetLoadsTheDefaultsAndShowsInit)
{
    bar->loadEntry (20);
    // Searched in the whole editor rather than only the bar.
    auto* reset = findDescendant<juce::TextButton> (*editor, [] (juce::TextButton& b) { return b.getButtonText() == "RESET"; });
    ASSERT_NE (reset, nullptr);
    reset->onClick();
    EXPECT_EQ (shownName(), "Init");
}

TEST_F (PresetBarTest, SitsInTheHeaderBetweenTheStatusLineAndReset)
{
    auto* reset = findDescendant<juce::TextButton> (*editor, [] (juce::TextButton& b) { return b.getButtonText() == "RESET"; });
    ASSERT_NE (reset, nullptr);
    // The bar must end left of RESET and share its top and height.
    EXPECT_LT (bar->getRight(), reset->getX());
    EXPECT_EQ (bar->getY(), reset->getY());
    EXPECT_EQ (bar->getHeight(), reset->getHeight());

    // The status line's text for every formula ends before the bar begins.
    editor->refreshFromProcessor();
    // Finds the status label by the separator character that the test also uses to build the texts
    // below.
    auto* status = findDescendant<juce::Label> (*editor, [] (juce::Label& l) { return l.getText().contains (juce::String::fromUTF8 ("\xe2\x80\xa2")); });
    ASSERT_NE (status, nullptr);
    // One formula list per family, in the order of ParameterChoices::families, since family
    // indexes both.
    const std::span<const char* const> formulas[] = { ParameterChoices::waveFormulas, ParameterChoices::geometryFormulas,
                                                      ParameterChoices::sequenceFormulas, ParameterChoices::chaosFormulas,
                                                      ParameterChoices::bitwiseFormulas };
    for (std::size_t family = 0; family < std::size (formulas); ++family)
    {
        for (const auto* formula : formulas[family])
        {
            const auto text = juce::String (ParameterChoices::families[family]).toUpperCase() + juce::String::fromUTF8 ("  \xe2\x80\xa2  ")
                              + juce::String (formula).toUpperCase();
            // Right edge of the text: label x plus its left border plus the measured width of the
            // family, separator and formula in capitals; every combination must end left of the
            // bar.
            const auto right = static_cast<float> (status->getX() + status->getBorderSize().getLeft()) + status->getFont().getStringWidthFloat (text);
            EXPECT_LT (right, static_cast<float> (bar->getX())) << text;
        }
    }
}

TEST_F (PresetBarTest, HostsAreToldOfEveryChangeOfTheProgramsName)
{
    // Hosts that show the program's name (a title bar, a preset field) learn
    // of a change only through the processor's listeners.
    struct ProgramChanges final : juce::AudioProcessorListener
    {
        int count = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        // Counts only notifications flagged programChanged; parameter changes are ignored.
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override { count += details.programChanged ? 1 : 0; }
    } changes;

    processor.addListener (&changes);

    // Order matters: SAVE AS creates "Told", which DELETE then removes, and DELETE needs a user
    // preset selected.
    const std::pair<const char*, std::function<void()>> actions[] = {
        { "an arrow", [this] { bar->loadEntry (1); } },
        { "RESET", [this] { findDescendant<juce::TextButton> (*editor, [] (juce::TextButton& b) { return b.getButtonText() == "RESET"; })->onClick(); } },
        { "SAVE AS", [this] { saveAs ("Told"); } },
        { "DELETE", [this] { button ("DELETE").onClick(); } },
        { "the host's program list", [this] { processor.setCurrentProgram (2); } },
    };

    for (const auto& [name, action] : actions)
    {
        const int before = changes.count;
        action();
        // Each action must raise exactly one program-change notification.
        EXPECT_EQ (changes.count, before + 1) << name;
    }

    // Removed before changes goes out of scope, so the processor keeps no pointer to it.
    processor.removeListener (&changes);
}
