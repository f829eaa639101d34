#pragma once

#include <juce_core/juce_core.h>

#include "engine/SynthEngine.h"
#include "tuning/Tuning.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

// A Scala file's bytes (a description, a file name, the words an error
// quotes) as text: UTF-8 where they are, Latin-1 where they are not, never
// malformed text for the framework's strings to trip over.
juce::String scalaText (const std::string& bytes);

// The tuning a project plays: the loaded Scala files (or none, for twelve
// equal steps), handed to the engine whenever they change, stored in the saved
// state as the files' text and restored from it. Any thread but the audio
// thread; one at a time inside (the editor loads on the message thread while a
// host may restore a state on its own).
class ProjectTuning
{
public:
    explicit ProjectTuning (SynthEngine&);

    // Refused with the first file's error, leaving the tuning as it was.
    std::optional<ScalaError> load (TuningSource);
    // Twelve equal steps; forgets a restore's complaint too.
    void reset();

    // The loaded tuning, or none.
    std::optional<Tuning> current() const;
    // What the engine plays: the loaded tuning's keys, or twelve equal steps.
    KeyboardTuning keyboard() const;
    // Why the last restored state's tuning was refused, or empty.
    juce::String getRestoreProblem() const;
    // Bumped by every change of the above, so that a view can tell it must look again.
    std::uint64_t getVersion() const noexcept { return version.load(); }

    // Writes the tuning into the state's root element, and nothing without one,
    // so that a project that never loaded a tuning saves the bytes it did before.
    void writeTo (juce::XmlElement& state) const;
    // The state's tuning, or twelve equal steps for a state without one. A
    // tuning the state holds but that cannot be read leaves twelve equal steps
    // and says why in getRestoreProblem.
    void restoreFrom (const juce::XmlElement& state);

private:
    void install (std::optional<Tuning>, juce::String problem);

    SynthEngine& engine;
    mutable std::mutex mutex;
    std::optional<Tuning> tuning;
    juce::String restoreProblem;
    std::atomic<std::uint64_t> version { 0 };
};
