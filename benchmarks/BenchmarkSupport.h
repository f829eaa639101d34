#pragma once

#include "parameters/ParameterChoices.h"

#include <array>
#include <cstring>
#include <stdexcept>

#include <ctime>

namespace BenchmarkSupport
{
// CPU time of the calling thread: the work's own cost, without the moments the
// scheduler gave the core to another process (which a real-time audio thread
// would not allow), so the figures hold on a shared machine.
inline double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

// The index of a choice item by its text, as a host shows it.
template <std::size_t size>
int choiceOf (const std::array<const char*, size>& items, const char* item)
{
    for (std::size_t i = 0; i < size; ++i)
        if (std::strcmp (items[i], item) == 0)
            return static_cast<int> (i);

    throw std::invalid_argument (item);
}
} // namespace BenchmarkSupport
