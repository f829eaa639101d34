#pragma once

#include "presets/Preset.h"

#include <juce_core/juce_core.h>

#include <mutex>
#include <optional>

// Which preset the parameters came from: its name for the editor's bar, the
// host's program number and the saved state, and its values for telling
// whether anything has been changed since. The editor, the host's program
// calls and state restores may come from different threads; none of them is
// the audio thread, so a mutex is fine here.
class CurrentPreset
{
public:
    static constexpr const char* initName = "Init";

    // `values` is empty when the named preset cannot be found (a project that
    // names a user preset deleted since): nothing can then be said to match.
    void set (const juce::String& name, std::optional<Preset> values)
    {
        const std::scoped_lock lock (mutex);
        currentName = name;
        reference = std::move (values);
    }

    juce::String getName() const
    {
        const std::scoped_lock lock (mutex);
        return currentName;
    }

    std::optional<Preset> getReference() const
    {
        const std::scoped_lock lock (mutex);
        return reference;
    }

private:
    mutable std::mutex mutex;
    juce::String currentName { initName };
    std::optional<Preset> reference { Preset::withDefaults (initName) };
};
