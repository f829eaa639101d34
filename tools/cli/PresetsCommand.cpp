/*
 * Implements the presets listing and the save, delete and export-vst3 actions of the preset
 * subcommand. The listing reads a PresetLibrary, names unreadable files on stderr and prints the
 * entries as JSON. Saving builds a processor from the shared options and captures its parameter
 * values into a user preset with a category derived from the sound. Deleting removes a user preset
 * by name. Exporting loads each factory preset into a fresh processor and wraps its saved state in
 * a .vstpreset file. runPresetCommand reads the action and one positional argument and dispatches
 * on the action.
 */
#include "Commands.h"

#include "CliError.h"
#include "JsonWriter.h"
#include "Plural.h"
#include "ProcessorSetup.h"

#include "parameters/ParameterAccess.h"
#include "core/PluginProcessor.h"
#include "presets/PresetApplication.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetLibrary.h"
#include "presets/Vst3PresetFile.h"

const char* const presetsHelp =
    "usage: quillmere-cli presets\n"
    "\n"
    "Prints the presets as JSON in the browser's order, the factory presets by\n"
    "category and then the user's: name, category, description and source\n"
    "(factory or user). User presets live in\n"
    "$XDG_DATA_HOME/Morvane Audio/Quillmere/Presets (~/.local/share/... when\n"
    "XDG_DATA_HOME is unset); files there that cannot be read are named on stderr.\n";

const char* const presetHelp =
    "usage: quillmere-cli preset save NAME [--description TEXT] [--overwrite]\n"
    "                                      [--preset NAME | --state FILE] [--set ID=VALUE ...]\n"
    "       quillmere-cli preset delete NAME\n"
    "       quillmere-cli preset export-vst3 FOLDER\n"
    "\n"
    "'preset save' writes a user preset of every parameter's value after the\n"
    "options are applied (the defaults, unless --preset or --state says\n"
    "otherwise). Its category is the formula family, or Synth with the math\n"
    "engine off. A preset holds no tuning, so --scl and --kbm are refused.\n"
    "  --description TEXT    the preset's one-line description\n"
    "  --overwrite           replace a user preset of the same name\n"
    "                        (otherwise refused)\n"
    "%PROCESSOR_OPTIONS%"
    "\n"
    "'preset delete' removes a user preset.\n"
    "\n"
    "'preset export-vst3' writes every factory preset as a .vstpreset file into\n"
    "FOLDER (created if missing); VST3 hosts list them from\n"
    "~/.vst3/presets/Morvane Audio/Quillmere. Ardour 7.3 lists them but hangs\n"
    "when it loads one; there, use the LV2, whose presets are built in.\n";

// --overwrite is a flag, so only --description joins the shared value options.
const juce::StringArray presetValueOptions = withProcessorValueOptions ({ "--description" });

int runPresetsCommand (Arguments& arguments)
{
    arguments.expectNoneLeft();

    const PresetLibrary library;
    // Problems go to stderr so that stdout holds only the JSON.
    for (const auto& problem : library.getProblems())
        std::cerr << "quillmere-cli: skipped " << problem << std::endl;

    juce::MemoryOutputStream text;
    JsonWriter json (text);
    json.beginArray();

    // Entries are printed in the library's own order.
    for (const auto& entry : library.getEntries())
    {
        json.beginObject();
        json.field ("name", juce::String (entry.preset.name));
        json.field ("category", juce::String (entry.preset.category));
        json.field ("description", juce::String (entry.preset.description));
        json.field ("source", juce::String (entry.factory ? "factory" : "user"));
        json.endObject();
    }

    json.endArray();
    std::cout << text.toString() << std::endl;
    return 0;
}

namespace
{
int savePreset (const juce::String& name, Arguments& arguments)
{
    // Without --description the preset's description is empty.
    const auto description = arguments.takeValue ("--description").value_or (juce::String());
    const bool overwrite = arguments.takeFlag ("--overwrite");
    const auto options = takeProcessorOptions (arguments);
    // takeProcessorOptions already refuses --kbm without --scl, so refusing --scl below refuses
    // both tuning options.
    arguments.expectNoneLeft();

    // Taken and dropped, the tuning would leave a preset that does not sound
    // as the command line asked.
    if (options.scalePath)
        throw UsageError ("a preset holds the parameters but no tuning: --scl would be lost");

    // The checks run in this order (name, existing preset, then processor), so every refusal
    // happens before a processor is built and before anything is written.
    if (const auto allowed = PresetLibrary::checkUserPresetName (name); allowed.failed())
        throw UsageError (("cannot save preset: " + allowed.getErrorMessage()).toStdString());

    const UserPresetStore store;
    // Without --overwrite an existing name is refused, and the message shows the name in
    // cleanName's form.
    if (store.contains (name) && ! overwrite)
        throw UsageError (("a user preset called '" + UserPresetStore::cleanName (name) + "' exists; add --overwrite to replace it").toStdString());

    const auto processor = createConfiguredProcessor (options);

    // The values are captured after every option is applied, so --set changes are in the preset;
    // name, category and description are filled in afterwards.
    auto preset = capturePresetValues (processor->getValueTreeState());
    preset.name = name.toStdString();
    preset.category = soundCategory (processor->getValueTreeState());
    preset.description = description.toStdString();

    juce::File savedTo;
    // save reports the file it wrote through savedTo, which is printed on success.
    if (const auto saved = store.save (preset, &savedTo); saved.failed())
        throw CliError (saved.getErrorMessage().toStdString());

    std::cout << savedTo.getFullPathName() << std::endl;
    return 0;
}
} // namespace

namespace
{
int exportVst3Presets (const juce::File& folder)
{
    // A missing folder is created first; if that fails the command stops before writing any
    // preset.
    if (! folder.isDirectory())
        if (const auto created = folder.createDirectory(); created.failed())
            throw CliError (("cannot create folder '" + folder.getFullPathName() + "': " + created.getErrorMessage()).toStdString());

    // The class ID comes from the plug-in's manufacturer and plug-in codes and is the same for
    // every file.
    const auto classId = Vst3PresetFile::componentClassId (JucePlugin_ManufacturerCode, JucePlugin_PluginCode);
    // This store, rooted at the target folder, serves only to turn preset names into file names;
    // the extension is then replaced by vstpreset.
    const UserPresetStore names (folder);

    for (const auto& preset : getFactoryPresets())
    {
        // Each preset starts from a new processor, so no value set by the previous preset is
        // carried into this one.
        QuillmereAudioProcessor processor;
        processor.loadPreset (preset);
        juce::MemoryBlock state;
        processor.getStateInformation (state);

        const auto file = names.fileFor (juce::String (preset.name)).withFileExtension ("vstpreset");
        const auto bytes = Vst3PresetFile::write (classId, { static_cast<const char*> (state.getData()), state.getSize() });
        // The first file that cannot be written stops the export, and the files written before it
        // remain.
        writeFileOrThrow (file, bytes.data(), bytes.size());
    }

    // The count is the number of factory presets, which is also the number of files written by the
    // loop.
    std::cout << "wrote " << countOf (getFactoryPresets().size(), "preset") << " to " << folder.getFullPathName() << std::endl;
    return 0;
}
} // namespace

int runPresetCommand (Arguments& arguments)
{
    // Both positionals are taken first; the second is the NAME for save and delete, or the FOLDER
    // for export-vst3.
    const auto action = arguments.takePositional();
    const auto name = arguments.takePositional();

    // export-vst3 is handled before the checks for the others because its argument is a folder,
    // and it takes no further options.
    if (action && *action == "export-vst3")
    {
        if (! name)
            throw UsageError ("preset export-vst3 needs a FOLDER");
        arguments.expectNoneLeft();
        return exportVst3Presets (fileFromArgument (*name));
    }

    if (! action || (*action != "save" && *action != "delete"))
        throw UsageError ("preset expects 'save NAME', 'delete NAME' or 'export-vst3 FOLDER'");
    if (! name)
        throw UsageError (("preset " + *action + " needs a NAME").toStdString());

    // save takes its own options from the remaining arguments; delete accepts none.
    if (*action == "save")
        return savePreset (*name, arguments);

    arguments.expectNoneLeft();
    // A failed removal ends in a CliError carrying the store's message; success prints nothing.
    if (const auto removed = UserPresetStore().remove (*name); removed.failed())
        throw CliError (removed.getErrorMessage().toStdString());
    return 0;
}
