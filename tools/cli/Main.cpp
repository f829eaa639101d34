// quillmere-cli: the instrument's engine on the command line, built from the
// same library the plug-ins load.

#include "CliError.h"
#include "Commands.h"
#include "ProcessorSetup.h"
#include "presets/PresetName.h"

#include <juce_events/juce_events.h>

#include <array>
#include <csignal>
#include <iostream>
#include <new>

namespace
{
const juce::StringArray noValueOptions;

const std::array commands {
    Command { "params", "list the parameters as JSON", paramsHelp, noValueOptions, runParamsCommand },
    Command { "state", "write or inspect a saved-state block", stateHelp, stateValueOptions, runStateCommand },
    Command { "pattern", "print one cycle of the pattern as CSV or JSON", patternHelp, patternValueOptions, runPatternCommand },
    Command { "render", "play notes through the instrument into a WAV file", renderHelp, renderValueOptions, runRenderCommand },
    Command { "export-midi", "write the pattern as a standard MIDI file, as the drag does", exportMidiHelp, exportMidiValueOptions, runExportMidiCommand },
    Command { "presets", "list the factory and user presets as JSON", presetsHelp, noValueOptions, runPresetsCommand },
    Command { "preset", "save or delete a user preset, export the VST3 presets", presetHelp, presetValueOptions, runPresetCommand },
    Command { "snapshot", "picture of an editor page as PNG (needs an X display)", snapshotHelp, snapshotValueOptions, runSnapshotCommand },
    Command { "tuning", "print each key's degree and frequency under a Scala scale", tuningHelp, tuningValueOptions, runTuningCommand },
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
           "'quillmere-cli --version' prints the version.\n"
           "Options and arguments may come in any order; after '--' every word is an\n"
           "argument, even one that begins with '-'.\n";
}

int run (const juce::StringArray& words)
{
    // Help that was asked for is the output; help given because no command
    // was is a complaint, and goes where complaints go.
    if (words.isEmpty())
    {
        printToolHelp (std::cerr);
        return 2;
    }

    if (words[0] == "--help" || words[0] == "-h" || words[0] == "help")
    {
        printToolHelp (std::cout);
        return 0;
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

        Arguments arguments (juce::StringArray (words.begin() + 1, words.size() - 1), command.valueOptions);

        if (arguments.takeFlag ("--help") || arguments.takeFlag ("-h"))
        {
            std::cout << helpText (command);
            return 0;
        }

        return command.run (arguments);
    }

    throw UsageError (("unknown command '" + words[0] + "' (try --help)").toStdString());
}

// Every failure is one line on stderr.
void report (const char* message)
{
    std::cerr << "quillmere-cli: " << juce::String::fromUTF8 (message).replaceCharacters ("\r\n", "  ") << std::endl;
}
} // namespace

int main (int argc, char* argv[])
{
    // A file larger than the process may write (ulimit -f) fails its write
    // and is reported and removed like any other write that fails, instead
    // of the signal ending the tool with the partial file left behind.
    std::signal (SIGXFSZ, SIG_IGN);

    // Parameters and value trees expect JUCE's message machinery to exist.
    juce::ScopedJuceInitialiser_GUI juce;

    // Whatever is thrown is caught here, so that the stack unwinds and every
    // temporary file on it is removed.
    try
    {
        juce::StringArray words;
        for (int i = 1; i < argc; ++i)
        {
            // Bytes that are not UTF-8 would reach a preset's name or a file
            // name as whatever they happen to decode to.
            if (! isValidUtf8 (argv[i]))
                throw UsageError ("argument " + std::to_string (i) + " is not valid UTF-8");
            words.add (juce::CharPointer_UTF8 (argv[i]));
        }

        return run (words);
    }
    catch (const UsageError& error)
    {
        report (error.what());
        return 2;
    }
    catch (const CliError& error)
    {
        report (error.what());
        return 1;
    }
    catch (const std::bad_alloc&)
    {
        report ("out of memory");
        return 1;
    }
    catch (const std::exception& error)
    {
        report (error.what());
        return 1;
    }
    catch (...)
    {
        report ("failed for a reason it cannot name");
        return 1;
    }
}
