#pragma once

#include "core/PluginProcessor.h"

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

// A parameter set as a host would, from the text its read-out shows.
inline void set (QuillmereAudioProcessor& processor, const char* id, const juce::String& text)
{
    auto* parameter = processor.getValueTreeState().getParameter (id);
    parameter->setValueNotifyingHost (parameter->getValueForText (text));
}
} // namespace BenchmarkSupport
