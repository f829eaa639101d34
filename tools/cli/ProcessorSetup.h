#pragma once

#include "Arguments.h"

#include "tuning/TuningSource.h"

#include <memory>

class QuillmereAudioProcessor;

// The options every processor-building subcommand shares: a preset or a saved
// state to load first, then a tuning, then single parameters to set.
struct ProcessorOptions
{
    std::optional<juce::String> presetName;
    std::optional<juce::File> stateFile;
    std::optional<juce::String> scalePath;    // as typed, for messages
    std::optional<juce::String> mappingPath;  // only with scalePath
    juce::StringArray assignments;  // "ID=VALUE"
};

inline constexpr const char* processorOptionsHelp =
    "  --preset NAME         load a factory or user preset first\n"
    "                        (see 'quillmere-cli presets')\n"
    "  --state FILE          load a saved-state block first (as a host restores a\n"
    "                        project); not together with --preset\n"
    "  --scl FILE            tune the keys to a Scala scale (.scl), replacing the\n"
    "                        tuning of --state\n"
    "  --kbm FILE            the keyboard mapping (.kbm) for --scl; without it,\n"
    "                        key 60 plays degree 0 and key 69 sounds at 440 Hz\n"
    "  --set ID=VALUE        set one parameter, repeatable; VALUE in the parameter's\n"
    "                        own units, a choice item's text (--set scale=Dorian) or\n"
    "                        an index, on/off/true/false for a switch\n";

ProcessorOptions takeProcessorOptions (Arguments&);

// A command's own options that take a value, and those above.
juce::StringArray withProcessorValueOptions (juce::StringArray commandValueOptions);

struct Preset;

// The preset of this name (factory, user, or "Init" for the defaults); throws
// UsageError naming the closest names when there is none.
Preset findPresetOrThrow (const juce::String& name);

// Builds a processor with the options applied; throws UsageError or CliError
// naming what was wrong before anything is written.
std::unique_ptr<QuillmereAudioProcessor> createConfiguredProcessor (const ProcessorOptions&);

// Reads a whole file or throws CliError naming it.
juce::MemoryBlock readFileOrThrow (const juce::File&);

// Writes atomically through a temporary file, so a failure leaves no partial file.
void writeFileOrThrow (const juce::File&, const void* data, size_t size);

// A path argument resolved against the current directory.
juce::File fileFromArgument (const juce::String& path);

// The tuning of a .scl file and an optional .kbm file, checked as the
// instrument will load it; throws CliError naming the file as typed, with
// the line at fault ("FILE:LINE: reason").
TuningSource readTuningSourceOrThrow (const juce::String& scalePath, const std::optional<juce::String>& mappingPath);
