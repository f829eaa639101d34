/*
 * Implements the three checks shared by the fuzzers and the regression test. Each takes raw bytes
 * and returns an empty string, or a description of the first rule the input broke. The state check
 * restores the bytes into a prepared processor and checks its parameters. It then saves and parses
 * the block, restores it into a second processor to compare, and renders one block. The MIDI check
 * counts a CliError refusal as success; otherwise it checks the order and kinds of events. The
 * preset check reads the text, checks the name, values and file name, and runs the writer and
 * reader through two rounds. reportProblem turns any non-empty answer into an abort.
 */
#include "FuzzEntryPoints.h"

#include "../../tools/cli/CliError.h"
#include "../../tools/cli/RenderInput.h"
#include "core/PluginProcessor.h"
#include "parameters/SavedState.h"
#include "presets/PresetFormat.h"
#include "presets/PresetName.h"
#include "presets/UserPresetStore.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cmath>

namespace
{
// Every parameter in its own units (what a saved state stores) and as the
// normalised value a host sees; both must be finite, the normalised one in 0 ... 1.
juce::String checkParameters (QuillmereAudioProcessor& processor, const char* when)
{
    for (auto* each : processor.getParameters())
    {
        // The cast supplies the ID and range; a parameter that is not ranged fails the whole check
        // rather than being skipped.
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (each);
        if (parameter == nullptr)
            return juce::String ("a parameter is not a ranged parameter ") + when;

        const auto id = parameter->getParameterID();
        // The raw value is the atomic the value tree state holds, in the parameter's own units, so
        // it is checked against range.start and range.end. The normalised value is checked against
        // 0 to 1.
        const float raw = processor.getValueTreeState().getRawParameterValue (id)->load();
        const float normalised = parameter->getValue();
        const auto& range = parameter->getNormalisableRange();

        if (! std::isfinite (raw) || ! std::isfinite (normalised))
            return "parameter " + id + " is not finite " + when + " (value " + juce::String (raw) + ", normalised " + juce::String (normalised) + ")";

        // Both bounds are inclusive: with a range of 20 to 20000, a raw value of 20000 passes and
        // 20000.5 fails.
        if (normalised < 0.0f || normalised > 1.0f || raw < range.start || raw > range.end)
            return "parameter " + id + " is out of range " + when + " (value " + juce::String (raw) + ", normalised " + juce::String (normalised) + ")";
    }

    return {};
}

// The first parameter whose normalised value differs between the two processors.
juce::String compareParameters (QuillmereAudioProcessor& expected, QuillmereAudioProcessor& actual)
{
    const auto& a = expected.getParameters();
    const auto& b = actual.getParameters();

    // Parameters are matched by position, which relies on both processors being the same class
    // with the same parameter list. Floats are compared exactly, so any difference is reported,
    // printed to 9 digits so that it shows.
    for (int i = 0; i < a.size(); ++i)
        if (a[i]->getValue() != b[i]->getValue())
            return dynamic_cast<juce::RangedAudioParameter&> (*a[i]).getParameterID() + " is "
                   + juce::String (b[i]->getValue(), 9) + " (normalised), not " + juce::String (a[i]->getValue(), 9);

    return {};
}

// One block as a host plays it right after loading a project: a key is held,
// so the sequencer, the voices and the effects all run with the restored values.
juce::String checkOneBlock (QuillmereAudioProcessor& processor)
{
    constexpr int blockSize = 512;
    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0);
    // The second note starts at sample 256, so a note-on arriving mid-block is exercised as well
    // as one at the start.
    midi.addEvent (juce::MidiMessage::noteOn (1, 67, static_cast<juce::uint8> (127)), blockSize / 2);

    processor.processBlock (buffer, midi);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < blockSize; ++i)
            if (const float sample = buffer.getSample (channel, i); ! std::isfinite (sample) || std::abs (sample) > 64.0f)
                return "the block after the restore holds sample " + juce::String (sample) + " at " + juce::String (i);

    return {};
}
} // namespace

juce::String checkStateBlock (const void* data, size_t size)
{
    // A host hands the block over with an int size.
    const int sizeInBytes = static_cast<int> (std::min<size_t> (size, INT_MAX));

    QuillmereAudioProcessor processor;
    // This processor is prepared up front because it renders the block at the end.
    processor.prepareToPlay (48000.0, 512);
    processor.setStateInformation (data, sizeInBytes);

    if (auto problem = checkParameters (processor, "after the restore"); problem.isNotEmpty())
        return problem;

    juce::MemoryBlock saved;
    processor.getStateInformation (saved);

    const auto reading = readStateBlock (saved.getData(), static_cast<int> (saved.getSize()), "PARAMETERS");
    // A null xml means readStateBlock refused the saved block, and reading.problem says why.
    if (reading.xml == nullptr)
        return "the state saved after the restore is refused: " + reading.problem;

    // One PARAM per parameter, and a TUNING exactly when a tuning was restored.
    int parameterElements = 0;
    for (const auto* child : reading.xml->getChildIterator())
        parameterElements += child->hasTagName ("PARAM") ? 1 : 0;

    const auto tuning = processor.getTuning().current();
    const int expectedOthers = tuning ? 1 : 0;

    // For example, with 40 parameters and a tuning, the root must be PARAMETERS with 41 children,
    // 40 of them PARAM.
    if (reading.xml->getTagName() != "PARAMETERS" || parameterElements != processor.getParameters().size()
        || reading.xml->getNumChildElements() - parameterElements != expectedOthers)
        return "the state saved after the restore has root <" + reading.xml->getTagName() + "> with "
               + juce::String (reading.xml->getNumChildElements()) + " children";

    // The saved block is what the host stores: restoring it elsewhere must give
    // the same parameters.
    QuillmereAudioProcessor second;
    // The second processor is only restored, never prepared, and is used only to compare
    // parameters and tuning.
    second.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    if (const auto difference = compareParameters (processor, second); difference.isNotEmpty())
        return "restoring the saved state does not reproduce the parameters: " + difference;

    // Tunings are compared by presence and by source(); either mismatch fails.
    if (const auto secondTuning = second.getTuning().current();
        tuning.has_value() != secondTuning.has_value() || (tuning && tuning->source() != secondTuning->source()))
        return "restoring the saved state does not reproduce the tuning";

    // The block is rendered by the first processor, the one restored from the fuzzed bytes.
    return checkOneBlock (processor);
}

juce::String checkMidiFile (const void* data, size_t size)
{
    std::vector<TimedMidiEvent> events;

    // Only CliError is treated as a refusal; any other exception leaves this function.
    try
    {
        events = readMidiFileEvents (data, size);
    }
    catch (const CliError&)
    {
        return {};  // refused with a message, as the tool reports it
    }

    // Starting at 0 makes a negative first time fail, and each time must be at least the one
    // before. Times 0.5 then 0.25 fail, while two events at 0.5 pass.
    double previous = 0.0;
    for (const auto& event : events)
    {
        if (! std::isfinite (event.seconds) || event.seconds < previous)
            return "event at " + juce::String (event.seconds, 9) + " s after one at " + juce::String (previous, 9) + " s";

        const auto& message = event.message;
        // Only note-on/off, controller and pitch-wheel messages may come back.
        if (! (message.isNoteOnOrOff() || message.isController() || message.isPitchWheel()))
            return "an unwanted event was returned: " + message.getDescription();

        previous = event.seconds;
    }

    return {};
}

namespace
{
juce::String checkPresetValues (const Preset& preset)
{
    // parameterTable and preset.values are indexed together, and each value must lie inclusively
    // within its spec's minimum and maximum.
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto& spec = parameterTable[i];
        const float value = preset.values[i];
        if (! std::isfinite (value) || value < spec.minimum || value > spec.maximum)
            return juce::String (spec.id) + " was read as " + juce::String (value, 9) + ", outside its range";
    }
    return {};
}

// Returns only the first difference, checking name, then category, then each value with exact
// float equality.
juce::String describeDifference (const Preset& first, const Preset& second)
{
    if (first.name != second.name)
        return "the name \"" + juce::String (first.name) + "\" reads back as \"" + juce::String (second.name) + "\"";
    if (first.category != second.category)
        return "the category \"" + juce::String (first.category) + "\" reads back as \"" + juce::String (second.category) + "\"";

    for (std::size_t i = 0; i < parameterTable.size(); ++i)
        if (first.values[i] != second.values[i])
            return juce::String (parameterTable[i].id) + " " + juce::String (first.values[i], 9) + " reads back as " + juce::String (second.values[i], 9);

    return {};
}
} // namespace

juce::String checkPresetText (const void* data, size_t size)
{
    // The view covers exactly size bytes, so the text need not be null-terminated and may hold
    // zero bytes.
    const std::string_view text (static_cast<const char*> (data), size);
    const auto reading = parsePreset (text);

    // With no preset, the input passes only if a reason was given.
    if (! reading.preset)
        return reading.problem.empty() ? juce::String ("a refused text gives no reason") : juce::String();

    const auto& preset = *reading.preset;
    // A reading must give either a preset or a problem, never both.
    if (! reading.problem.empty())
        return "a preset was read and a problem reported as well: " + juce::String (reading.problem);

    if (preset.name.empty())
        return "a preset was read without a name";

    // Normalising an accepted name must return it unchanged, so that stored names are already in
    // the form used for comparison.
    if (const auto normalised = normalisePresetName (preset.name); ! normalised.name || *normalised.name != preset.name)
        return "the name read, \"" + juce::String (preset.name) + "\", is not in the form names are compared in";

    if (auto problem = checkPresetValues (preset); problem.isNotEmpty())
        return problem;

    // The name becomes a file name: it must stay a plain, visible file in the folder.
    const juce::File folder ("/presets");
    const auto file = UserPresetStore (folder).fileFor (juce::String::fromUTF8 (preset.name.c_str()));
    // The file must sit directly in the folder, not start with a dot, and have a file name of at
    // most 255 UTF-8 bytes.
    if (file.getParentDirectory() != folder || file.getFileName().startsWithChar ('.') || file.getFileName().getNumBytesAsUTF8() > 255)
        return "the name \"" + juce::String (preset.name) + "\" leads to the file " + file.getFullPathName();

    // What is written reads back as the same preset, and writing that again
    // gives the same text: a saved preset survives any number of saves.
    const auto written = formatPreset (preset);
    const auto again = parsePreset (written);
    if (! again.preset)
        return "the written text is refused: " + juce::String (again.problem);

    if (auto difference = describeDifference (preset, *again.preset); difference.isNotEmpty())
        return difference;

    // The second write must match the first, so the text is stable after one round.
    if (formatPreset (*again.preset) != written)
        return "writing the preset read back gives another text";

    return {};
}

int reportProblem (const char* fuzzer, const juce::String& problem)
{
    // Returns 0 only when the problem is empty; otherwise it prints the fuzzer's name and the
    // problem, then aborts.
    if (problem.isNotEmpty())
    {
        std::fprintf (stderr, "%s: %s\n", fuzzer, problem.toRawUTF8());
        std::abort();
    }
    return 0;
}
