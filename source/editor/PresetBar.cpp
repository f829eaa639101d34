/*
 * Builds the header's preset controls and what they do: arrows step through the library with
 * wrap-around, the name button opens a menu grouped by category, SAVE AS names and writes a user
 * preset, and DELETE removes the current user preset. Loads go through the processor, and every
 * change ends with refresh(), so the name, the modified mark and DELETE's enablement follow.
 * Questions to the user go through the Prompts callbacks and may answer later. Each deferred step
 * therefore holds a SafePointer and does nothing once the bar is gone.
 */
#include "editor/PresetBar.h"

#include "core/PluginProcessor.h"
#include "presets/PresetApplication.h"

namespace
{
// Dialogs are owned by the framework's modal stack and delete themselves
// when dismissed.
PresetBar::Prompts makeDialogPrompts()
{
    PresetBar::Prompts prompts;

    // The window is made with new and handed to the modal stack with deletion on dismissal, so the
    // text is read inside the callback, before the window goes. Result 1 is Save (or Return); 0 is
    // Cancel (or Escape) and calls nothing.
    prompts.askForName = [] (const juce::String& suggestion, std::function<void (juce::String)> onName)
    {
        auto* window = new juce::AlertWindow ("Save preset", "A name for the preset:", juce::MessageBoxIconType::NoIcon);
        window->addTextEditor ("name", suggestion);
        window->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
        window->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
        window->enterModalState (true, juce::ModalCallbackFunction::create ([window, onName = std::move (onName)] (int result)
        {
            if (result == 1)
                onName (window->getTextEditorContents ("name"));
        }), true);
    };

    prompts.confirm = [] (const juce::String& question, std::function<void()> onYes)
    {
        // Yes answers a nonzero result, and only then does onYes run.
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, "Quillmere", question, "Yes", "Cancel", nullptr,
                                            juce::ModalCallbackFunction::create ([onYes = std::move (onYes)] (int result)
        {
            if (result != 0)
                onYes();
        }));
    };

    prompts.tell = [] (const juce::String& problem)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Quillmere", problem);
    };

    return prompts;
}
} // namespace

// The prompts are set to the real dialogs first; tests can replace the public member after
// construction.
PresetBar::PresetBar (QuillmereAudioProcessor& processorToUse) : prompts (makeDialogPrompts()), processor (processorToUse)
{
    // The bar's own empty area lets clicks through to what lies beneath, while the buttons still
    // take theirs.
    setInterceptsMouseClicks (false, true);

    struct Part
    {
        juce::TextButton& button;
        const char* componentId;
        juce::Rectangle<int> bounds;
        std::function<void()> action;
    };
    // One table gives each button its style ID, place and action. The small gaps between the x
    // ranges leave the whole bar 288 units wide.
    const Part parts[] = {
        { previousButton, "preset-arrow", { 0, 0, 22, 28 }, [this] { stepBy (-1); } },
        { nameButton, "preset-name", { 25, 0, 124, 28 }, [this] { showMenu(); } },
        { nextButton, "preset-arrow", { 152, 0, 22, 28 }, [this] { stepBy (1); } },
        { saveButton, "preset-action", { 180, 0, 56, 28 }, [this] { saveAs(); } },
        { deleteButton, "preset-action", { 240, 0, 48, 28 }, [this] { deleteCurrent(); } },
    };
    for (const auto& part : parts)
    {
        part.button.setComponentID (part.componentId);
        part.button.setLookAndFeel (&buttonLookAndFeel.getObject());
        part.button.setBounds (part.bounds);
        part.button.onClick = part.action;
        addAndMakeVisible (part.button);
    }

    previousButton.setButtonText (juce::String::fromUTF8 ("\xe2\x80\xb9"));  // single angle quotation marks
    nextButton.setButtonText (juce::String::fromUTF8 ("\xe2\x80\xba"));
    previousButton.setTooltip ("Previous preset");
    nextButton.setTooltip ("Next preset");
    nameButton.setTooltip ("Choose a preset");

    // Without this, the name and DELETE's state would be blank until the first external refresh.
    refresh();
}

PresetBar::~PresetBar()
{
    // Detaches the shared look-and-feel from each button before the buttons are destroyed.
    for (auto* button : { &previousButton, &nameButton, &nextButton, &saveButton, &deleteButton })
        button->setLookAndFeel (nullptr);
}

void PresetBar::refresh()
{
    // This uses the library as last refreshed: saveUnder and deleteCurrent refresh it before
    // calling here.
    const auto name = processor.getCurrentPreset().getName();
    const auto shown = processor.isCurrentPresetModified() ? name + modifiedMark : name;

    if (nameButton.getButtonText() != shown)
        nameButton.setButtonText (shown);

    // The look-and-feel draws enabled and disabled buttons alike, so a
    // DELETE that does not apply is dimmed here.
    const auto* entry = library.find (name);
    const bool deletable = entry != nullptr && ! entry->factory;
    deleteButton.setEnabled (deletable);
    deleteButton.setAlpha (deletable ? 1.0f : 0.45f);
}

// Reads the library again so files added or removed since the last look are counted. An empty
// library leaves the preset as it is.
void PresetBar::stepBy (int delta)
{
    library.refresh();
    const auto& entries = library.getEntries();
    if (entries.empty())
        return;

    // Example with count 5 and the current preset at 0: delta -1 gives (0 + (-1) + 5) % 5 = 4, the
    // last entry. Taking delta % count first keeps the sum non-negative for any delta. With no
    // current index, a delta of 0 counts as backward.
    const auto count = static_cast<int> (entries.size());
    const auto current = library.indexOf (processor.getCurrentPreset().getName());

    // From "Init" or a preset no longer in the library, forward starts at
    // the first entry and backward at the last.
    const int next = current ? (static_cast<int> (*current) + delta % count + count) % count
                             : (delta > 0 ? 0 : count - 1);
    loadEntry (static_cast<std::size_t> (next));
}

juce::PopupMenu PresetBar::createMenu()
{
    library.refresh();
    const auto currentName = processor.getCurrentPreset().getName();

    juce::PopupMenu menu;
    // Init always comes first, with item ID 1, and is ticked when it is the current preset.
    menu.addItem (initItemId, CurrentPreset::initName, true, currentName == CurrentPreset::initName);

    const auto& entries = library.getEntries();
    std::string category;
    juce::PopupMenu section;
    bool sectionHoldsCurrent = false;

    // The category of the current preset is ticked, so the way to it shows.
    const auto closeSection = [&]
    {
        if (! category.empty())
            menu.addSubMenu (juce::String (category), section, true, nullptr, sectionHoldsCurrent);
    };

    // Entries are grouped by runs of equal category in library order, one submenu per run. Item
    // IDs are firstEntryItemId plus the entry's index, so ID 103 is entry 3. A separator goes in
    // only at a category change onto a user entry that starts the list or follows a factory entry,
    // which sets the user sections apart.
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const auto& entry = entries[i];
        if (entry.preset.category != category)
        {
            closeSection();
            if (! entry.factory && (i == 0 || entries[i - 1].factory))
                menu.addSeparator();
            category = entry.preset.category;
            section = juce::PopupMenu();
            sectionHoldsCurrent = false;
        }

        const juce::String name (entry.preset.name);
        sectionHoldsCurrent = sectionHoldsCurrent || name == currentName;
        section.addItem (juce::PopupMenu::Item (name)
                             .setID (firstEntryItemId + static_cast<int> (i))
                             .setTicked (name == currentName));
    }
    // The last run has no following category change to close it.
    closeSection();

    return menu;
}

void PresetBar::showMenu()
{
    // The menu's look is set on the menu itself. The result arrives asynchronously, so the
    // callback checks that the bar still exists.
    auto menu = createMenu();
    menu.setLookAndFeel (&menuLookAndFeel.getObject());
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (nameButton),
                        [safeThis = juce::Component::SafePointer<PresetBar> (this)] (int itemId)
                        {
                            if (safeThis != nullptr)
                                safeThis->chooseMenuItem (itemId);
                        });
}

void PresetBar::chooseMenuItem (int itemId)
{
    // An ID of 0 (menu dismissed) and any ID beyond the current entries do nothing, so a library
    // that shrank since the menu was built cannot index past its end.
    if (itemId == initItemId)
        loadInit();
    else if (itemId >= firstEntryItemId && static_cast<std::size_t> (itemId - firstEntryItemId) < library.getEntries().size())
        loadEntry (static_cast<std::size_t> (itemId - firstEntryItemId));
}

void PresetBar::loadEntry (std::size_t index)
{
    // Reads the entry's file now. Callers keep index below the entries' count, and a failed read
    // reports the reader's problem and leaves the sound unchanged.
    const auto reading = PresetLibrary::read (library.getEntries()[index]);

    if (! reading.preset)
    {
        prompts.tell ("The preset cannot be loaded: " + juce::String (reading.problem));
        return;
    }

    processor.loadPreset (*reading.preset);
    refresh();
}

void PresetBar::loadInit()
{
    processor.loadInitPreset();
    refresh();
}

void PresetBar::saveAs()
{
    const auto name = processor.getCurrentPreset().getName();
    const auto* entry = library.find (name);
    // Only the user's own preset's name is offered for overwriting. A factory or unknown name gets
    // no suggestion.
    const auto suggestion = entry != nullptr && ! entry->factory ? name : juce::String();

    prompts.askForName (suggestion, [safeThis = juce::Component::SafePointer<PresetBar> (this)] (juce::String chosen)
    {
        if (safeThis != nullptr)
            safeThis->saveUnder (chosen);
    });
}

void PresetBar::saveUnder (const juce::String& requested)
{
    // The name is cleaned first, so the check and the existence test below see the name that will
    // be stored.
    const auto name = UserPresetStore::cleanName (requested);

    if (const auto allowed = PresetLibrary::checkUserPresetName (name); allowed.failed())
    {
        prompts.tell ("The preset cannot be saved: " + allowed.getErrorMessage() + ".");
        return;
    }

    // The write runs now or after the replace question. It captures the name by value and the bar
    // through a SafePointer because the question may answer after the bar is gone.
    const auto write = [safeThis = juce::Component::SafePointer<PresetBar> (this), name]
    {
        if (safeThis == nullptr)
            return;

        auto& bar = *safeThis;
        auto preset = capturePresetValues (bar.processor.getValueTreeState());
        preset.name = name.toStdString();
        preset.category = soundCategory (bar.processor.getValueTreeState());

        // On a failed save, the current preset and the host's display stay as they were.
        if (const auto saved = bar.library.getUserStore().save (preset); saved.failed())
        {
            bar.prompts.tell ("The preset cannot be saved: " + saved.getErrorMessage() + ".");
            return;
        }

        bar.processor.getCurrentPreset().set (name, preset);
        // Hosts that show the program's name follow the new one.
        bar.processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
        // The library is read again before the bar's refresh, so find() sees the new file and
        // DELETE becomes available.
        bar.library.refresh();
        bar.refresh();
    };

    if (library.getUserStore().contains (name))
        prompts.confirm ("A preset called \"" + name + "\" exists. Replace it?", write);
    else
        write();
}

void PresetBar::deleteCurrent()
{
    // Refreshed so that find() reflects the files on disk. This also runs from tests without the
    // button, so the factory check is repeated here.
    library.refresh();
    const auto name = processor.getCurrentPreset().getName();
    const auto* entry = library.find (name);

    if (entry == nullptr || entry->factory)
        return;

    prompts.confirm ("Delete the preset \"" + name + "\"?", [safeThis = juce::Component::SafePointer<PresetBar> (this), name]
    {
        if (safeThis == nullptr)
            return;

        // A failure is reported to the user.
        if (const auto removed = safeThis->library.getUserStore().remove (name); removed.failed())
            safeThis->prompts.tell ("The preset cannot be deleted: " + removed.getErrorMessage() + ".");

        // The sound stays as it is, now belonging to no saved preset.
        safeThis->processor.getCurrentPreset().set (name, std::nullopt);
        safeThis->processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
        safeThis->library.refresh();
        safeThis->refresh();
    });
}
