// quillmere-cli: the instrument's engine on the command line, built from the
// same library the plug-ins load.

#include "CliError.h"
#include "Commands.h"
#include "ProcessorSetup.h"

#include <juce_events/juce_events.h>

#include <array>
#include <iostream>

namespace
{
const std::array commands {
    Command { "params", "list the parameters as JSON", paramsHelp, runParamsCommand },
    Command { "state", "write or inspect a saved-state block", stateHelp, runStateCommand },
    Command { "pattern", "print one cycle of the pattern as CSV or JSON", patternHelp, runPatternCommand },
    Command { "render", "play notes through the instrument into a WAV file", renderHelp, runRenderCommand },
    Command { "export-midi", "write the pattern as a standard MIDI file, as the drag does", exportMidiHelp, runExportMidiCommand },
    Command { "presets", "list the factory and user presets as JSON", presetsHelp, runPresetsCommand },
    Command { "preset", "save or delete a user preset, export the VST3 presets", presetHelp, runPresetCommand },
    Command { "snapshot", "picture of an editor page as PNG (needs an X display)", snapshotHelp, runSnapshotCommand },
};

juce::String helpText (const Command& command)
{
    return juce::String (command.help).replace ("%PROCESSOR_OPTIONS%", processorOptionsHelp);
}

void printToolHelp (std::ostream& out)
{
    out << "usage: quillmere-cli COMMAND [OPTIONS]\n\n"
           "Quillmere's engine without a host. Commands:\n";

    for (const auto& command : commands)
        out << "  " << juce::String (command.name).paddedRight (' ', 12) << command.summary << "\n";

    out << "\n'quillmere-cli COMMAND --help' describes a command.\n"
           "'quillmere-cli --version' prints the version.\n";
}

int run (const juce::StringArray& words)
{
    if (words.isEmpty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help")
    {
        printToolHelp (std::cout);
        return words.isEmpty() ? 2 : 0;
    }

    // The instrument's version, which the build takes from the project's.
    if (words[0] == "--version")
    {
        std::cout << "quillmere-cli " << JucePlugin_VersionString << "\n";
        return 0;
    }

    for (const auto& command : commands)
    {
        if (words[0] != command.name)
            continue;

        Arguments arguments (juce::StringArray (words.begin() + 1, words.size() - 1));

        if (arguments.takeFlag ("--help") || arguments.takeFlag ("-h"))
        {
            std::cout << helpText (command);
            return 0;
        }

        return command.run (arguments);
    }

    throw UsageError (("unknown command '" + words[0] + "' (try --help)").toStdString());
}
} // namespace

int main (int argc, char* argv[])
{
    // Parameters and value trees expect JUCE's message machinery to exist.
    juce::ScopedJuceInitialiser_GUI juce;

    juce::StringArray words;
    for (int i = 1; i < argc; ++i)
        words.add (juce::CharPointer_UTF8 (argv[i]));

    try
    {
        return run (words);
    }
    catch (const UsageError& error)
    {
        std::cerr << "quillmere-cli: " << error.what() << std::endl;
        return 2;
    }
    catch (const CliError& error)
    {
        std::cerr << "quillmere-cli: " << error.what() << std::endl;
        return 1;
    }
}
