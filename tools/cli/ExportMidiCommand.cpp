/*
 * Runs export-midi. It takes every option and checks that none is left before building a
 * configured processor, so usage errors appear before any work is done. It then steps a
 * PatternPublisher until it publishes a complete snapshot for the requested root. With -o or
 * --output it writes the MIDI bytes to that path and prints a summary. Otherwise MidiExport writes
 * into its export folder and the resulting path is printed. A pattern that MidiExport::canExport
 * rejects ends with a CliError, which gives exit code 1.
 */
#include "Commands.h"

#include "CliError.h"
#include "Plural.h"
#include "ProcessorSetup.h"

#include "core/PluginProcessor.h"
#include "core/RuntimeParameterReader.h"
#include "engine/PatternPublisher.h"
#include "export/MidiExport.h"

#include <algorithm>
#include <iostream>

const char* const exportMidiHelp =
    "usage: quillmere-cli export-midi [--root N] [-o FILE.mid] [--preset NAME | --state FILE] [--set ID=VALUE ...]\n"
    "\n"
    "Lets the instrument compute the pattern its editor shows, then writes one cycle\n"
    "of it as a standard MIDI file: the same bytes that dragging the editor's export\n"
    "button writes (format 0, one track, 960 ticks per quarter note, no tempo).\n"
    "  --root N              the note the pattern is transposed to, as if that key\n"
    "                        were held (0 to 127, default 60)\n"
    "  -o, --output FILE     the file to write; without it the file goes into the\n"
    "                        export folder under the name a drag gives it (numbered\n"
    "                        when taken), and its path is printed\n"
    "%PROCESSOR_OPTIONS%"
    "\n"
    "A pattern whose steps are all rests has nothing to export (exit code 1).\n";

// These value options, plus those that withProcessorValueOptions adds, are the words whose next
// word Arguments takes as a value.
const juce::StringArray exportMidiValueOptions = withProcessorValueOptions ({ "-o", "--output", "--root" });

namespace
{
int parseRoot (const std::optional<juce::String>& text)
{
    if (! text)
        return 60;

    const auto trimmed = text->trim();
    // Signs and other characters fail containsOnly. The empty check is needed because an empty
    // string passes containsOnly. Limiting the length to 3 digits keeps getIntValue from
    // overflowing. For example, " 64 " gives 64, while "128", "-1" and "0127" are rejected.
    if (! trimmed.containsOnly ("0123456789") || trimmed.isEmpty() || trimmed.length() > 3 || trimmed.getIntValue() > 127)
        throw UsageError (("invalid --root '" + *text + "': expected a note number from 0 to 127").toStdString());

    return trimmed.getIntValue();
}

// Lets the engine's pattern publisher compute the pattern for `root` block by
// block, as the audio thread does while the editor waits for it.
PatternSnapshot computePattern (QuillmereAudioProcessor& processor, int root)
{
    constexpr int blockSize = 512;
    // A 128-step pattern at this block size needs 4 blocks; far more is a fault.
    constexpr int maximumBlocks = 1000;

    RuntimeParameters runtime;
    // The publisher sees the parameter values read from the processor's value tree, plus the
    // tuning's keyboard. That keyboard is passed by address, so `tuning` must outlive the loop.
    RuntimeParameterReader (processor.getValueTreeState()).read (runtime);
    const auto tuning = processor.getTuning().keyboard();
    PatternPublisher publisher (runtime, &tuning);
    publisher.prepare (root, blockSize);

    for (int block = 0; block < maximumBlocks; ++block)
    {
        const auto snapshot = publisher.snapshot();
        // The snapshot is checked before the first update, and a complete snapshot for another
        // root is not accepted, so stale patterns are skipped.
        if (snapshot.complete && snapshot.rootNote == root)
            return snapshot;

        publisher.update (root, blockSize);
    }

    throw CliError ("the instrument did not finish computing the pattern");
}

int countNotes (const PatternSnapshot& snapshot)
{
    const auto count = MidiExport::getExportStepCount (snapshot);
    // Counts only the steps that are exported, and among them only the entries that are 0 or
    // above.
    return static_cast<int> (std::count_if (snapshot.stepNotes.begin(), snapshot.stepNotes.begin() + count,
                                            [] (int note) { return note >= 0; }));
}
} // namespace

int runExportMidiCommand (Arguments& arguments)
{
    // -o is tried first. If both -o and --output are given, --output is never taken, and
    // expectNoneLeft reports it as an unknown argument.
    auto output = arguments.takeValue ("-o");
    if (! output)
        output = arguments.takeValue ("--output");

    const int root = parseRoot (arguments.takeValue ("--root"));
    const auto options = takeProcessorOptions (arguments);
    arguments.expectNoneLeft();

    auto processor = createConfiguredProcessor (options);
    const auto snapshot = computePattern (*processor, root);

    if (! MidiExport::canExport (snapshot))
        throw CliError ("every step of the pattern is a rest; there is nothing to export");

    if (output)
    {
        const auto data = MidiExport::createMidiFileData (snapshot);
        const auto target = fileFromArgument (*output);
        writeFileOrThrow (target, data.getData(), data.getSize());

        std::cout << "wrote " << target.getFullPathName() << ": " << MidiExport::getTrackName (snapshot) << ", "
                  << countOf (MidiExport::getExportStepCount (snapshot), "step") << ", " << countOf (countNotes (snapshot), "note")
                  << std::endl;
        return 0;
    }

    const auto folder = MidiExport::getExportDirectory();
    const auto file = MidiExport::writeExportFile (snapshot, folder);
    // A default-constructed juce::File is how writeExportFile's result signals that nothing was
    // written.
    if (file == juce::File())
        throw CliError (("cannot write into the export folder '" + folder.getFullPathName() + "'").toStdString());

    std::cout << file.getFullPathName() << std::endl;
    return 0;
}
