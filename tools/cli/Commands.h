#pragma once

#include "Arguments.h"

// A subcommand: its name, a one-line summary for the tool's help, its own help
// text, the options it has that take a value, and what it does. run () returns
// the exit code.
struct Command
{
    const char* name;
    const char* summary;
    const char* help;
    const juce::StringArray& valueOptions;
    int (*run) (Arguments&);
};

int runParamsCommand (Arguments&);
int runStateCommand (Arguments&);
int runPatternCommand (Arguments&);
int runRenderCommand (Arguments&);
int runSnapshotCommand (Arguments&);
int runExportMidiCommand (Arguments&);
int runPresetsCommand (Arguments&);
int runPresetCommand (Arguments&);
int runTuningCommand (Arguments&);

extern const char* const paramsHelp;
extern const char* const stateHelp;
extern const char* const patternHelp;
extern const char* const renderHelp;
extern const char* const snapshotHelp;
extern const char* const exportMidiHelp;
extern const char* const presetsHelp;
extern const char* const presetHelp;
extern const char* const tuningHelp;

extern const juce::StringArray stateValueOptions;
extern const juce::StringArray patternValueOptions;
extern const juce::StringArray renderValueOptions;
extern const juce::StringArray snapshotValueOptions;
extern const juce::StringArray exportMidiValueOptions;
extern const juce::StringArray presetValueOptions;
extern const juce::StringArray tuningValueOptions;
