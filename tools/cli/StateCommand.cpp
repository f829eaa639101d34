/*
 * Runs the state command in two forms. With -o it builds a processor from the shared options and
 * writes what getStateInformation produces. With "state show FILE" it checks the block through
 * readStateBlock, restores it into a fresh processor and prints each parameter's id, value and
 * text, then a tuning line when the state has a tuning or a tuning problem. The show form refuses
 * every other option.
 */
#include "Commands.h"

#include "CliError.h"
#include "ParameterText.h"
#include "ProcessorSetup.h"

#include "core/PluginProcessor.h"
#include "parameters/SavedState.h"

const char* const stateHelp =
    "usage: quillmere-cli state [--preset NAME | --state FILE] [--scl FILE [--kbm FILE]] [--set ID=VALUE ...] -o FILE\n"
    "       quillmere-cli state show FILE\n"
    "\n"
    "The first form writes the saved-state block a host would store with its\n"
    "project, after applying the options:\n"
    "  -o, --output FILE     write the block here (required)\n"
    "%PROCESSOR_OPTIONS%"
    "\n"
    "'state show' prints every parameter's value and text as the block restores\n"
    "them, then the tuning it holds, if any, or why that cannot be read; or why\n"
    "the block would be refused.\n";

// Only the output option is added here; the rest come from the shared processor options.
const juce::StringArray stateValueOptions = withProcessorValueOptions ({ "-o", "--output" });

namespace
{
// "19 equal (19 degrees) from 19edo.scl and white.kbm"
juce::String describeTuning (const Tuning& tuning)
{
    const auto& source = tuning.source();
    auto text = scalaText (tuning.description()) + " (" + juce::String (tuning.degreeCount()) + " degrees) from "
                + scalaText (source.scaleFileName);

    // Without a mapping file the tuning uses the standard keyboard mapping, and the text says so.
    return source.hasMapping() ? text + " and " + scalaText (source.mappingFileName)
                               : text + " with the standard mapping";
}

int showState (const juce::File& file)
{
    const auto block = readFileOrThrow (file);
    QuillmereAudioProcessor processor;

    // The tree's type name is passed as the root element the block must have, so a block from
    // another instrument is refused here with the reason, before setStateInformation can see it.
    const auto reading = readStateBlock (block.getData(), static_cast<int> (block.getSize()),
                                         processor.getValueTreeState().state.getType().toString());
    if (reading.xml == nullptr)
        throw CliError (("state block '" + file.getFullPathName() + "' is refused: " + reading.problem).toStdString());

    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    for (auto* each : processor.getParameters())
    {
        const auto& parameter = *dynamic_cast<juce::RangedAudioParameter*> (each);
        const auto text = parameter.getCurrentValueAsText() + parameter.getLabel();
        // The id is padded to 20 characters and the value to 14, so the text column starts at 34,
        // where the tuning line's padding puts its description too.
        std::cout << parameter.getParameterID().paddedRight (' ', 20) << formatFloatShortest (getParameterValue (parameter)).paddedRight (' ', 14)
                  << text << "\n";
    }

    // Only a state that has a tuning gets the line, so the listing of any
    // other is what it always was.
    if (const auto problem = processor.getTuning().getRestoreProblem(); problem.isNotEmpty())
        std::cout << juce::String ("tuning").paddedRight (' ', 34) << problem << "\n";
    else if (const auto tuning = processor.getTuning().current())
        std::cout << juce::String ("tuning").paddedRight (' ', 34) << describeTuning (*tuning) << "\n";

    return 0;
}
} // namespace

int runStateCommand (Arguments& arguments)
{
    auto output = arguments.takeValue ("-o");
    if (! output)
        output = arguments.takeValue ("--output");

    const auto options = takeProcessorOptions (arguments);

    // A positional argument selects the show form; without one, the command writes a block.
    if (const auto first = arguments.takePositional())
    {
        if (*first != "show")
            throw UsageError (("unknown state action '" + *first + "' (expected 'show')").toStdString());

        const auto path = arguments.takePositional();
        if (! path)
            throw UsageError ("state show needs a FILE");

        arguments.expectNoneLeft();
        // The options were already taken above, so their presence is checked here to refuse them
        // for show.
        if (output || options.presetName || options.stateFile || options.scalePath || ! options.assignments.isEmpty())
            throw UsageError ("state show takes no other options");

        return showState (fileFromArgument (*path));
    }

    arguments.expectNoneLeft();

    if (! output)
        throw UsageError ("state needs an output file: -o FILE");

    // The written block is whatever the configured processor reports, so it reflects the preset,
    // state file, tuning and --set values in the order createConfiguredProcessor applies them.
    auto processor = createConfiguredProcessor (options);

    juce::MemoryBlock block;
    processor->getStateInformation (block);
    writeFileOrThrow (fileFromArgument (*output), block.getData(), block.getSize());
    return 0;
}
