// libFuzzer target: arbitrary bytes as a saved-state block
// (QuillmereAudioProcessor::setStateInformation and what follows a restore).

#include "FuzzEntryPoints.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Processors own value trees and timers, which expect JUCE's message
    // machinery; it lives for the whole run (libFuzzer never returns to main).
    static juce::ScopedJuceInitialiser_GUI juce;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (const auto problem = checkStateBlock (data, size); problem.isNotEmpty())
    {
        std::fprintf (stderr, "state fuzzer: %s\n", problem.toRawUTF8());
        std::abort();
    }
    return 0;
}
