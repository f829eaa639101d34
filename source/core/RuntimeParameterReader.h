#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "parameters/RuntimeParameters.h"

#include <array>
#include <atomic>

// Copies the parameters' current values into the engine's per-block record,
// converted as the sound needs them. Where each field is read from is looked
// up once, so that a block does no string comparisons.
class RuntimeParameterReader
{
public:
    explicit RuntimeParameterReader (const juce::AudioProcessorValueTreeState&);

    // Audio thread: lock-free and allocation-free.
    void read (RuntimeParameters&) const noexcept;

private:
    std::array<std::atomic<float>*, numRuntimeFields + numAddedFields> sources {};
};
