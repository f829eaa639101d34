/*
 * Holds the project's Scala tuning, passes its keyboard mapping to the engine and carries it in
 * the saved state. load, reset and restoreFrom all end in install, which under the mutex sets the
 * engine's tuning, replaces the stored tuning and restore problem, and bumps the version. writeTo
 * adds a TUNING child holding the file names and Base64 file bytes. restoreFrom parses them again,
 * and on any failure plays twelve equal steps and keeps a message saying why.
 */
#include "core/ProjectTuning.h"

#include "tuning/ScalaText.h"

#include <utility>

namespace
{
// One element under the state's root; the files' bytes travel as Base64 so
// that any text, line endings and bytes that are not UTF-8 included, comes
// back exactly.
constexpr const char* tuningTag = "TUNING";
constexpr const char* scaleText = "scale";
constexpr const char* scaleFile = "scaleFile";
constexpr const char* mappingText = "mapping";
constexpr const char* mappingFile = "mappingFile";

juce::String encoded (const std::string& bytes)
{
    return juce::Base64::toBase64 (bytes.data(), bytes.size());
}

// Returns nullopt when the text is not valid Base64.
std::optional<std::string> decoded (const juce::String& text)
{
    juce::MemoryOutputStream bytes;

    if (! juce::Base64::convertFromBase64 (bytes, text))
        return std::nullopt;

    return std::string (static_cast<const char*> (bytes.getData()), bytes.getDataSize());
}
} // namespace

// Turns file names and error messages into juce::String through ScalaText::toUtf8; file contents
// go through encoded instead.
juce::String scalaText (const std::string& bytes)
{
    const auto text = ScalaText::toUtf8 (bytes);
    return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
}

ProjectTuning::ProjectTuning (SynthEngine& engineToTune) : engine (engineToTune) {}

// On an error nothing is installed, so the earlier tuning and the engine stay as they were.
std::optional<ScalaError> ProjectTuning::load (TuningSource source)
{
    auto reading = Tuning::load (std::move (source));

    if (const auto* error = reading.error())
        return *error;

    install (*reading.value(), {});
    return std::nullopt;
}

void ProjectTuning::reset()
{
    install (std::nullopt, {});
}

// Holding the lock for all four steps lets current, keyboard and getRestoreProblem always see
// matching values. The version increments on every install, including a reset.
void ProjectTuning::install (std::optional<Tuning> newTuning, juce::String problem)
{
    const std::scoped_lock lock (mutex);
    engine.setTuning (newTuning ? newTuning->keyboard() : KeyboardTuning {});
    tuning = std::move (newTuning);
    restoreProblem = std::move (problem);
    ++version;
}

std::optional<Tuning> ProjectTuning::current() const
{
    const std::scoped_lock lock (mutex);
    return tuning;
}

KeyboardTuning ProjectTuning::keyboard() const
{
    const std::scoped_lock lock (mutex);
    return tuning ? tuning->keyboard() : KeyboardTuning {};
}

juce::String ProjectTuning::getRestoreProblem() const
{
    const std::scoped_lock lock (mutex);
    return restoreProblem;
}

void ProjectTuning::writeTo (juce::XmlElement& state) const
{
    const std::scoped_lock lock (mutex);

    // Without a tuning no element is written; restoreFrom reads that absence as twelve equal
    // steps.
    if (! tuning)
        return;

    const auto& source = tuning->source();
    auto* element = state.createNewChildElement (tuningTag);
    element->setAttribute (scaleFile, scalaText (source.scaleFileName));
    element->setAttribute (scaleText, encoded (source.scaleText));

    if (source.hasMapping())
    {
        element->setAttribute (mappingFile, scalaText (source.mappingFileName));
        element->setAttribute (mappingText, encoded (source.mappingText));
    }
}

void ProjectTuning::restoreFrom (const juce::XmlElement& state)
{
    const auto* element = state.getChildByName (tuningTag);

    // A state without tuning also clears any problem left by an earlier restore.
    if (element == nullptr)
    {
        install (std::nullopt, {});
        return;
    }

    const auto refuse = [this] (const juce::String& why)
    {
        install (std::nullopt, "The project's tuning could not be read (" + why + "); playing twelve equal steps.");
    };

    const auto scale = decoded (element->getStringAttribute (scaleText));
    const auto mapping = decoded (element->getStringAttribute (mappingText));

    // A missing attribute is checked separately from a failed decode.
    if (! element->hasAttribute (scaleText) || ! scale)
        return refuse ("its scale is missing or damaged");

    // The mapping is optional; only a mapping that is present but will not decode refuses the
    // whole tuning.
    if (element->hasAttribute (mappingText) && ! mapping)
        return refuse ("its keyboard mapping is damaged");

    TuningSource source;
    source.scaleText = *scale;
    source.scaleFileName = element->getStringAttribute (scaleFile).toStdString();

    if (element->hasAttribute (mappingText))
    {
        source.mappingText = *mapping;
        source.mappingFileName = element->getStringAttribute (mappingFile).toStdString();
    }

    // The saved bytes are parsed again rather than trusted, and a parse error becomes the refusal
    // message.
    auto reading = Tuning::load (std::move (source));

    if (const auto* error = reading.error())
        return refuse (scalaText (error->message()));

    install (*reading.value(), {});
}
