// libFuzzer target: arbitrary bytes as a saved-state block
// (QuillmereAudioProcessor::setStateInformation and what follows a restore).

#include "FuzzEntryPoints.h"
#include "LibFuzzerCallbacks.h"

#include <juce_events/juce_events.h>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Processors own value trees and timers, which expect JUCE's message
    // machinery. It is never shut down: libFuzzer leaves through exit(), and
    // JUCE's shutdown would then run after some of its own statics are gone.
    juce::initialiseJuce_GUI();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return reportProblem ("state fuzzer", checkStateBlock (data, size));
}
