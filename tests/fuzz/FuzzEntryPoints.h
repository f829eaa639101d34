#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

// What the fuzzers and the regression test feed their inputs through. Each
// returns an empty string when the input was handled as it must be, otherwise
// a description of what went wrong; memory errors and undefined behaviour are
// left to the sanitizers of the build.

// The bytes as a host's saved-state block: restored into a fresh processor,
// which must then save a valid block, restore that block unchanged, keep every
// parameter finite and in range, and render one block of finite, bounded audio.
juce::String checkStateBlock (const void* data, size_t size);

// The bytes as a --midi file for quillmere-cli render: either refused with
// CliError, or turned into finite, non-negative times in order.
juce::String checkMidiFile (const void* data, size_t size);

// The bytes as the text of a user's preset file: either refused with a reason,
// or read into a named preset whose values are finite and in range, whose name
// is already in the form names are compared in and leads to a file inside the
// preset folder, and whose written text reads back to the same preset and the
// same text.
juce::String checkPresetText (const void* data, size_t size);

// What a fuzzer does with a check's answer: nothing when it is empty,
// otherwise the problem on stderr and an abort, so that libFuzzer keeps the
// input. Returns libFuzzer's "input handled".
int reportProblem (const char* fuzzer, const juce::String& problem);
