/*
 * Builds a processor from the command-line options that several subcommands share, and supplies
 * the file helpers they use. takeProcessorOptions collects the options and refuses combinations
 * that cannot work. createConfiguredProcessor then applies them in a fixed order: a preset or a
 * saved state, then a Scala tuning, then the --set assignments. A mistake in the command line
 * throws UsageError, and a file or state that cannot be used throws CliError, before the processor
 * is returned. Files are written through a temporary file that replaces the target only after a
 * complete, flushed write.
 */
#include "ProcessorSetup.h"

#include "CliError.h"
#include "ParameterText.h"
#include "RemovedOnInterrupt.h"

#include "core/PluginProcessor.h"
#include "parameters/SavedState.h"
#include "presets/PresetLibrary.h"
#include "tuning/ScalaFile.h"
#include "tuning/Tuning.h"

ProcessorOptions takeProcessorOptions (Arguments& arguments)
{
    ProcessorOptions options;

    options.presetName = arguments.takeValue ("--preset");

    if (const auto state = arguments.takeValue ("--state"))
        options.stateFile = fileFromArgument (*state);

    // Either source sets every value, so the pair is refused rather than letting one silently win.
    if (options.presetName && options.stateFile)
        throw UsageError ("--preset and --state exclude each other: a saved state already holds every value");

    options.scalePath = arguments.takeValue ("--scl");
    options.mappingPath = arguments.takeValue ("--kbm");

    if (options.mappingPath && ! options.scalePath)
        throw UsageError ("--kbm needs --scl: a keyboard mapping places the degrees of a scale on the keys");

    // --set may repeat; all assignments are kept in order and parsed only once the processor
    // exists.
    options.assignments = arguments.takeAllValues ("--set");
    return options;
}

juce::StringArray withProcessorValueOptions (juce::StringArray commandValueOptions)
{
    // The shared options are appended after the command's own.
    commandValueOptions.addArray (juce::StringArray { "--preset", "--state", "--scl", "--kbm", "--set" });
    return commandValueOptions;
}

juce::File fileFromArgument (const juce::String& path)
{
    // getChildFile keeps an absolute path as given and resolves a relative one against the current
    // directory.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

juce::MemoryBlock readFileOrThrow (const juce::File& file)
{
    juce::MemoryBlock data;

    // A directory, a missing path and a failed read all give the same message.
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        throw CliError (("cannot read file '" + file.getFullPathName() + "'").toStdString());

    return data;
}

void writeFileOrThrow (const juce::File& file, const void* data, size_t size)
{
    // These checks come first so the message names the real problem rather than a generic write
    // failure.
    if (file.isDirectory())
        throw CliError (("'" + file.getFullPathName() + "' is a directory").toStdString());

    if (! file.getParentDirectory().isDirectory())
        throw CliError (("folder '" + file.getParentDirectory().getFullPathName() + "' does not exist").toStdString());

    // The temporary file sits beside the target, and the target stays untouched until
    // overwriteTargetFileWithTemporary succeeds.
    juce::TemporaryFile temporary (file);
    const RemovedOnInterrupt removedOnInterrupt (temporary.getFile());

    bool written = false;
    if (auto stream = temporary.getFile().createOutputStream())
    {
        written = stream->write (data, size);
        // Errors that show up only when buffered data is flushed are caught by checking the status
        // after the flush.
        stream->flush();
        written = written && stream->getStatus().wasOk();
    }

    // On failure the TemporaryFile destructor deletes the temporary file, leaving any existing
    // target as it was.
    if (! written || ! temporary.overwriteTargetFileWithTemporary())
        throw CliError (("cannot write file '" + file.getFullPathName() + "'").toStdString());
}

TuningSource readTuningSourceOrThrow (const juce::String& scalePath, const std::optional<juce::String>& mappingPath)
{
    const auto scaleName = scalePath.toStdString();
    const auto mappingName = mappingPath ? std::optional<std::string> (mappingPath->toStdString()) : std::nullopt;

    // sourceFrom reads and parses the files; its error is thrown with its own message.
    const auto files = ScalaFile::sourceFrom (scaleName, mappingName);
    if (const auto* error = files.error())
        throw CliError (error->message());

    // The source keeps the files' names without folders, which is what a
    // project stores; checked under the paths as typed instead, an error
    // leads the user to the file they named.
    auto typed = *files.value();
    typed.scaleFileName = scaleName;
    typed.mappingFileName = mappingName.value_or ("");

    // Loading here is only a check; the loaded tuning is discarded.
    if (const auto tuning = Tuning::load (std::move (typed)); const auto* error = tuning.error())
        throw CliError (error->message());

    // The returned source keeps the bare file names, not the copy with typed paths that was
    // checked.
    return *files.value();
}

Preset findPresetOrThrow (const juce::String& name)
{
    const PresetLibrary library;

    // "Init" is answered before the library is consulted, so it always gives the defaults, even
    // when a user preset has that name.
    if (name == CurrentPreset::initName)
        return Preset::withDefaults (CurrentPreset::initName);

    const auto* entry = library.find (name);
    if (entry == nullptr)
    {
        // A user preset whose file no longer reads is not in the library;
        // saying why is more use than the nearest names alone.
        const auto unreadable = library.getProblems().isEmpty()
                                    ? juce::String()
                                    : "; preset files that cannot be read: " + library.getProblems().joinIntoString ("; ");
        // The message lists the library's closest names, then any unreadable preset files.
        throw UsageError (("unknown preset '" + name + "'; the closest are '" + library.closestNames (name).joinIntoString ("', '")
                           + "' (see 'quillmere-cli presets')" + unreadable).toStdString());
    }

    // An entry that is found can still fail to read; that ends in a CliError, not a usage error.
    auto reading = PresetLibrary::read (*entry);
    if (! reading.preset)
        throw CliError (("cannot load preset '" + name + "': " + juce::String (reading.problem)).toStdString());

    return std::move (*reading.preset);
}

std::unique_ptr<QuillmereAudioProcessor> createConfiguredProcessor (const ProcessorOptions& options)
{
    auto processor = std::make_unique<QuillmereAudioProcessor>();

    // The preset is loaded first so that the later steps change its values instead of being
    // overwritten by them.
    if (options.presetName)
        processor->loadPreset (findPresetOrThrow (*options.presetName));

    if (options.stateFile)
    {
        const auto block = readFileOrThrow (*options.stateFile);
        // readStateBlock checks the block against the type of the processor's state tree before
        // anything is applied, so a block of another kind is refused with a reason.
        const auto reading = readStateBlock (block.getData(), static_cast<int> (block.getSize()),
                                             processor->getValueTreeState().state.getType().toString());

        if (reading.xml == nullptr)
            throw CliError (("cannot load state '" + options.stateFile->getFullPathName() + "': " + reading.problem).toStdString());

        // The block is checked, then applied as a host would restore a project.
        processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));

        // A host plays such a project in twelve equal steps and the editor
        // says why; here nobody would see it, so unless --scl replaces the
        // tuning anyway the command stops rather than play something else.
        if (const auto problem = processor->getTuning().getRestoreProblem(); problem.isNotEmpty() && ! options.scalePath)
            throw CliError (("cannot load state '" + options.stateFile->getFullPathName() + "': " + problem).toStdString());
    }

    // After the state, which may hold a tuning of its own that this replaces.
    if (options.scalePath)
        if (const auto refused = processor->loadTuning (readTuningSourceOrThrow (*options.scalePath, options.mappingPath)))
            throw CliError (refused->message());

    // Every assignment is checked before the first is applied.
    std::vector<std::pair<juce::RangedAudioParameter*, float>> changes;

    for (const auto& assignment : options.assignments)
    {
        // Everything after the first "=" is the value, so "a=b=c" gives ID "a" and value "b=c".
        const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
        const auto text = assignment.fromFirstOccurrenceOf ("=", false, false).trim();

        // Without "=" the split above would have made the whole text the ID, so this is checked
        // before the lookup.
        if (! assignment.contains ("="))
            throw UsageError (("--set expects ID=VALUE, got '" + assignment + "'").toStdString());

        auto* parameter = processor->getValueTreeState().getParameter (id);
        if (parameter == nullptr)
            throw UsageError (("unknown parameter ID '" + id + "' (see 'quillmere-cli params')").toStdString());

        // Repeated IDs are all kept, so with "--set x=1 --set x=2" the later value is applied last
        // and wins.
        changes.emplace_back (parameter, parseParameterValue (*parameter, text));
    }

    for (const auto& [parameter, value] : changes)
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

    return processor;
}
