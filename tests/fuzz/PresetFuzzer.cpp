// libFuzzer target: arbitrary bytes as the text of a user's preset file
// (the reader, the name's normal form and file name, and the writer).

#include "FuzzEntryPoints.h"
#include "LibFuzzerCallbacks.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    return reportProblem ("preset fuzzer", checkPresetText (data, size));
}
