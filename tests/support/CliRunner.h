#pragma once

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

// The command-line tool as a user meets it: started as a process, judged by
// its exit code, its output and the files it leaves behind.
struct CliRun
{
    int exitCode = -1;
    juce::String output;  // stdout and stderr together
};

// `environment` holds NAME=VALUE settings for the tool's process alone; the
// test program's own environment, which other tests read, stays as it is.
inline CliRun runCli (const juce::StringArray& arguments, const juce::StringArray& environment = {})
{
    juce::StringArray command;
    if (! environment.isEmpty())
    {
        command.add ("/usr/bin/env");
        command.addArray (environment);
    }
    command.add (QUILLMERE_CLI_PATH);
    command.addArray (arguments);

    juce::ChildProcess process;
    CliRun run;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

// A fresh folder per test for the files the tool writes.
struct CliFolderTest : ::testing::Test
{
    juce::TemporaryFile folderName;
    juce::File folder = folderName.getFile();

    void SetUp() override { ASSERT_TRUE (folder.createDirectory()); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }
};
