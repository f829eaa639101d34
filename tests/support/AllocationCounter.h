#pragma once

#include <atomic>
#include <string>
#include <vector>

// A program that links AllocationCounter.cpp replaces the global allocation
// functions (malloc, calloc, realloc, operator new) and counts every call made
// on a thread while a CountAllocationsInScope lives there. Plug-ins loaded into
// the program with dlopen call the same functions, so hosted code is counted too.
//
// Sanitizer builds bring their own allocator, whose free() must not be handed
// blocks from glibc's; there nothing is replaced and isCountingAvailable() is false.
namespace allocation_counter
{
extern std::atomic<int> count;

// Of those, the ones made while a watched function was on the stack (found by
// unwinding it), which tells a plug-in's own processing apart from the
// framework code around it: its format wrapper, its message queue, the host.
extern std::atomic<int> countInWatchedCode;

// Watches the functions of these (mangled) names in the loaded library whose
// path contains `libraryFragment`, read from its symbol table; false when the
// library is not loaded or lists none of them.
bool watchFunctions (const char* libraryFragment, const std::vector<std::string>& symbolNames);

constexpr bool isCountingAvailable()
{
#if QUILLMERE_SANITIZED
    return false;
#else
    return true;
#endif
}

void beginCountingOnThisThread() noexcept;
void endCountingOnThisThread() noexcept;
} // namespace allocation_counter

struct CountAllocationsInScope
{
    CountAllocationsInScope() noexcept { allocation_counter::beginCountingOnThisThread(); }
    ~CountAllocationsInScope() { allocation_counter::endCountingOnThisThread(); }
    CountAllocationsInScope (const CountAllocationsInScope&) = delete;
    CountAllocationsInScope& operator= (const CountAllocationsInScope&) = delete;
};
