// libFuzzer target: arbitrary bytes as the --midi file of quillmere-cli render
// (readMidiFileEvents).

#include "FuzzEntryPoints.h"
#include "LibFuzzerCallbacks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (const auto problem = checkMidiFile (data, size); problem.isNotEmpty())
    {
        std::fprintf (stderr, "MIDI file fuzzer: %s\n", problem.toRawUTF8());
        std::abort();
    }
    return 0;
}
