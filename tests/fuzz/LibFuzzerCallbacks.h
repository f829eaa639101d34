#pragma once

#include <cstddef>
#include <cstdint>

// The functions libFuzzer calls in a fuzzer executable, declared as libFuzzer
// declares them, so that each fuzzer's definitions have a prototype.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
