/*
 * Counts heap allocations by replacing malloc, calloc, realloc and operator new with versions that
 * call note() and then forward to glibc's own entry points; sanitized builds replace nothing.
 * note() counts only on threads that have turned counting on, and also bumps countInWatchedCode
 * when a backtrace has a frame inside one of up to eight watched code ranges. watchFunctions fills
 * that range table: it finds a loaded object by path fragment, reads its ELF symbol table from
 * disk and shifts each function by the load address. Call it before counting starts, because it
 * warms up backtrace() and rewrites the table that note() reads without locks.
 */
#include "AllocationCounter.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <execinfo.h>
#include <elf.h>
#include <link.h>

#include <fstream>
#include <iterator>
#include <new>

namespace allocation_counter
{
std::atomic<int> count { 0 }, countInWatchedCode { 0 };

namespace
{
// Per thread, so allocations on threads outside a CountAllocationsInScope are ignored.
thread_local bool countingOnThisThread = false;
// Set only while backtrace() runs on this thread, so an allocation it makes is counted but not
// unwound again.
thread_local bool unwinding = false;

struct CodeRange
{
    std::uintptr_t start = 0, end = 0;
};

// A fixed array, since filling a vector here would allocate inside the allocator; numWatchedRanges
// bounds the valid entries.
std::array<CodeRange, 8> watchedCode;
std::atomic<int> numWatchedRanges { 0 };

bool isInWatchedCode (void* address) noexcept
{
    const auto a = reinterpret_cast<std::uintptr_t> (address);
    for (int i = 0; i < numWatchedRanges.load (std::memory_order_relaxed); ++i)
        if (a >= watchedCode[static_cast<size_t> (i)].start && a < watchedCode[static_cast<size_t> (i)].end)
            return true;
    return false;
}

bool calledFromWatchedCode() noexcept
{
    // backtrace() itself does not allocate once it has run (see watchLibrary),
    // and the flag keeps an allocation it might make from coming back here.
    if (unwinding || numWatchedRanges.load (std::memory_order_relaxed) == 0)
        return false;

    unwinding = true;
    std::array<void*, 32> frames;
    // Only the innermost 32 frames are searched, so a watched function deeper than that is not
    // seen.
    const int depth = backtrace (frames.data(), static_cast<int> (frames.size()));
    unwinding = false;

    for (int i = 0; i < depth; ++i)
        if (isInWatchedCode (frames[static_cast<size_t> (i)]))
            return true;
    return false;
}
} // namespace

void beginCountingOnThisThread() noexcept { countingOnThisThread = true; }
void endCountingOnThisThread() noexcept { countingOnThisThread = false; }

namespace
{
// The code ranges of the named functions in the ELF file, from its symbol
// table (function symbols of a plug-in are hidden from dlsym, but the table
// of a binary that has not been stripped still lists them).
std::vector<CodeRange> findFunctions (const char* path, std::uintptr_t loadAddress, const std::vector<std::string>& names)
{
    std::vector<CodeRange> ranges;
    std::ifstream file (path, std::ios::binary);
    // An unreadable file yields no bytes and falls into the size check below, returning no ranges.
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    if (bytes.size() < sizeof (Elf64_Ehdr))
        return ranges;

    const auto& header = *reinterpret_cast<const Elf64_Ehdr*> (bytes.data());
    // Accepts only 64-bit ELF whose section headers fit in the file: e_shoff 1000 with 30 headers
    // of 64 bytes needs at least 2920 bytes.
    if (std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_shoff + header.e_shnum * sizeof (Elf64_Shdr) > bytes.size())
        return ranges;

    const auto* sections = reinterpret_cast<const Elf64_Shdr*> (bytes.data() + header.e_shoff);
    for (int i = 0; i < header.e_shnum; ++i)
    {
        // sh_link must name a section that exists, because it is used as the symbol names' string
        // table.
        if (sections[i].sh_type != SHT_SYMTAB || sections[i].sh_link >= header.e_shnum)
            continue;

        const auto& strings = sections[sections[i].sh_link];
        const auto* symbols = reinterpret_cast<const Elf64_Sym*> (bytes.data() + sections[i].sh_offset);
        const auto count = sections[i].sh_size / sizeof (Elf64_Sym);

        for (size_t k = 0; k < count; ++k)
        {
            if (ELF64_ST_TYPE (symbols[k].st_info) != STT_FUNC || symbols[k].st_name >= strings.sh_size)
                continue;

            const std::string name (bytes.data() + strings.sh_offset + symbols[k].st_name);
            for (const auto& wanted : names)
                if (name == wanted || name == wanted + ".cold")
                    ranges.push_back ({ loadAddress + symbols[k].st_value, loadAddress + symbols[k].st_value + symbols[k].st_size });
        }
    }
    return ranges;
}
} // namespace

bool watchFunctions (const char* libraryFragment, const std::vector<std::string>& symbolNames)
{
    // The first backtrace() loads the unwinder, which allocates: do it here.
    std::array<void*, 4> warmUp;
    backtrace (warmUp.data(), static_cast<int> (warmUp.size()));

    struct Search
    {
        const char* fragment;
        std::string path;
        std::uintptr_t loadAddress = 0;
    } search { libraryFragment, {}, 0 };

    // Returning 1 stops the walk at the first loaded object whose name contains the fragment.
    dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* context) -> int
    {
        auto& s = *static_cast<Search*> (context);
        if (info->dlpi_name == nullptr || std::strstr (info->dlpi_name, s.fragment) == nullptr)
            return 0;
        s.path = info->dlpi_name;
        s.loadAddress = info->dlpi_addr;
        return 1;
    }, &search);

    // Cleared before the search, so a failed call leaves no earlier ranges watched.
    numWatchedRanges = 0;
    if (search.path.empty())
        return false;

    for (const auto& range : findFunctions (search.path.c_str(), search.loadAddress, symbolNames))
        if (numWatchedRanges < static_cast<int> (watchedCode.size()))
            watchedCode[static_cast<size_t> (numWatchedRanges++)] = range;

    return numWatchedRanges > 0;
}

[[maybe_unused]] static void note() noexcept
{
    // Threads that are not counting pay only this flag read.
    if (! countingOnThisThread)
        return;

    count.fetch_add (1, std::memory_order_relaxed);
    if (calledFromWatchedCode())
        countInWatchedCode.fetch_add (1, std::memory_order_relaxed);
}
} // namespace allocation_counter

#if ! QUILLMERE_SANITIZED
// glibc's internal allocators, called so the replacements below do not call themselves.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);

extern "C" void* malloc (size_t size)
{
    allocation_counter::note();
    return __libc_malloc (size);
}

extern "C" void* calloc (size_t count, size_t size)
{
    allocation_counter::note();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* pointer, size_t size)
{
    allocation_counter::note();
    return __libc_realloc (pointer, size);
}

void* operator new (size_t size)
{
    allocation_counter::note();
    // A zero-size request is raised to one byte so new still returns a usable, distinct pointer.
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size) { return operator new (size); }
// The blocks come from __libc_malloc, and free is not replaced, so plain free releases them.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, size_t) noexcept { std::free (p); }
void operator delete[] (void* p, size_t) noexcept { std::free (p); }
#endif
