// libFuzzer target: arbitrary bytes as the text of a user's preset file
// (the reader, the name's normal form and file name, and the writer).

#include "FuzzEntryPoints.h"
#include "LibFuzzerCallbacks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (const auto problem = checkPresetText (data, size); problem.isNotEmpty())
    {
        std::fprintf (stderr, "preset fuzzer: %s\n", problem.toRawUTF8());
        std::abort();
    }
    return 0;
}
