// libFuzzer target: arbitrary bytes as the --midi file of quillmere-cli render
// (readMidiFileEvents).

#include "FuzzEntryPoints.h"
#include "LibFuzzerCallbacks.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return reportProblem ("MIDI file fuzzer", checkMidiFile (data, size));
}
