/*
 * Runs the render command: it reads the length, rate, block, transport and note options, gathers
 * events from --notes, a MIDI file or both, sorts them by time, and drives a configured processor
 * block by block through a RenderPlayHead whose sample position it moves before each block. Each
 * block's audio goes straight to a WavFileWriter, its peak and squared samples are summed for the
 * closing summary, and the notes the engine sends are kept in a NoteRecording. The folders and the
 * free disk space are checked before any audio is made, and the files take their names only after
 * the loop, in commitOutputs. Usage problems are thrown as UsageError, other failures as CliError.
 */
#include "Commands.h"

#include "CliError.h"
#include "NoteRecording.h"
#include "Plural.h"
#include "ProcessorSetup.h"
#include "RemovedOnInterrupt.h"
#include "RenderInput.h"
#include "RenderProgress.h"
#include "WavFileWriter.h"

#include "core/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <optional>

// The ranges and defaults quoted here are the ones runRenderCommand passes to parseNumberOption
// and value_or, so a change to one must be made in the other.
const char* const renderHelp =
    "usage: quillmere-cli render -o OUT.wav [options] [--preset NAME | --state FILE] [--scl FILE [--kbm FILE]] [--set ID=VALUE ...]\n"
    "\n"
    "Plays notes through the instrument offline, block by block exactly as a host\n"
    "would, and writes 32-bit float stereo WAV:\n"
    "  -o, --output FILE     the WAV file to write (required)\n"
    "  --seconds S           length of the render (default 8)\n"
    "  --sample-rate R       22050 to 192000 (default 48000)\n"
    "  --block N             samples per block, 1 to 8192 (default 512)\n"
    "  --bpm B               host tempo, 20 to 400 (default 120)\n"
    "  --playing on|off      host transport state (default on)\n"
    "  --song-start BEATS    the song position at the first sample, in quarter\n"
    "                        notes of a 4/4 song, -10000 to 100000 (default 0;\n"
    "                        negative for a pre-roll); it moves on at --bpm\n"
    "  --notes LIST          NOTE:START:END[:VELOCITY],... times in seconds, velocity\n"
    "                        1 to 127 (default 60:0:6:100, or none with --midi)\n"
    "  --midi FILE.mid       the notes, pedal, pitch wheel and controllers of a MIDI\n"
    "                        file, placed by its own tempo map\n"
    "  --tail S              render until S seconds past the last event (at least\n"
    "                        --seconds when both are given)\n"
    "  --midi-out FILE.mid   also write the notes the sequencer played, as the\n"
    "                        Quillmere MIDI plug-in sends them for the same input:\n"
    "                        format 0, 960 ticks per quarter note, the --bpm tempo;\n"
    "                        notes still sounding at the end are ended there\n"
    "%PROCESSOR_OPTIONS%"
    "\n"
    "The WAV file is written while the render runs, so its length is bounded by\n"
    "the disk, not the memory; it takes its name only when complete, and a render\n"
    "that fails or is interrupted leaves no file behind.\n";

// Every render option that takes a value, with both spellings of the output option; each is read
// by runRenderCommand through takeValue, directly or through parseNumberOption and parseSwitch.
const juce::StringArray renderValueOptions = withProcessorValueOptions ({ "-o", "--output", "--seconds", "--sample-rate", "--block", "--bpm",
                                                                          "--playing", "--song-start", "--notes", "--midi", "--tail", "--midi-out" });

namespace
{
// The host's transport as a render sees it: a fixed tempo, playing or not,
// and a 4/4 song that is at `songStart` quarter notes at the first sample.
class RenderPlayHead final : public juce::AudioPlayHead
{
public:
    RenderPlayHead (double bpmToUse, bool isPlaying, double rate, double songStartQuarterNotes)
        : bpm (bpmToUse), playing (isPlaying), sampleRate (rate), songStart (songStartQuarterNotes)
    {
    }

    // The position is computed from samplePosition on each call, so it stays correct however often
    // the processor asks within a block. Example at 120 bpm and 48000 Hz with songStart -6: sample
    // 0 gives -6 quarter notes, bar floor(-1.5) = -2 and a last bar start of -8; sample 96000
    // gives 2 s, -2 quarter notes, bar -1 and bar start -4.
    juce::Optional<PositionInfo> getPosition() const override
    {
        constexpr double quarterNotesPerBar = 4.0;
        const double seconds = static_cast<double> (samplePosition) / sampleRate;
        const double quarterNotes = songStart + seconds * bpm / 60.0;
        // floor rather than truncation keeps the bar start at or before the position during a
        // negative pre-roll.
        const double bar = std::floor (quarterNotes / quarterNotesPerBar);

        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds (seconds);
        info.setPpqPosition (quarterNotes);
        // JUCE's default TimeSignature is 4/4, the meter that quarterNotesPerBar assumes.
        info.setTimeSignature (TimeSignature {});
        info.setBarCount (static_cast<juce::int64> (bar));
        info.setPpqPositionOfLastBarStart (bar * quarterNotesPerBar);
        return info;
    }

    // Set by the render loop to the first sample of each block just before processBlock.
    juce::int64 samplePosition = 0;

private:
    double bpm;
    bool playing;
    double sampleRate;
    double songStart;
};

// Returns nullopt only when the option is absent; a value that is present but bad throws. A
// leading minus is stripped for the check only when the range allows negatives, so "-5" for
// --seconds is refused while "-2.5" for --song-start passes. Signs like "+", exponents, a lone "."
// and a second dot are all refused. Example: "1.5.2" fails because its first and last dots differ.
std::optional<double> parseNumberOption (Arguments& arguments, const char* name, double minimum, double maximum)
{
    const auto text = arguments.takeValue (name);
    if (! text)
        return std::nullopt;

    const auto trimmed = text->trim();
    const auto digits = trimmed.startsWithChar ('-') && minimum < 0.0 ? trimmed.substring (1) : trimmed;
    const bool numeric = digits.isNotEmpty() && digits.containsOnly ("0123456789.") && digits != "."
                         && digits.indexOfChar ('.') == digits.lastIndexOfChar ('.');
    const double value = trimmed.getDoubleValue();

    if (! numeric || value < minimum || value > maximum)
        throw UsageError ((juce::String ("invalid ") + name + " '" + *text + "': expected a number from "
                           + juce::String (minimum) + " to " + juce::String (maximum)).toStdString());
    return value;
}

// Matches exactly and is case-sensitive: "On" or "1" is refused. An absent option gives the
// fallback.
bool parseSwitch (Arguments& arguments, const char* name, bool fallback)
{
    const auto text = arguments.takeValue (name);
    if (! text)
        return fallback;
    if (*text == "on" || *text == "true")
        return true;
    if (*text == "off" || *text == "false")
        return false;
    throw UsageError ((juce::String ("invalid ") + name + " '" + *text + "': expected on or off").toStdString());
}

juce::String decibels (float gain)
{
    // Zero or silence gives "-inf dBFS" instead of a logarithm of zero; otherwise the value has
    // two decimals, for example a gain of 0.5 prints about -6.02 dBFS.
    return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain, -200.0f), 2) + " dBFS" : juce::String ("-inf dBFS");
}

[[noreturn]] void throwCannotWrite (const juce::File& target)
{
    // Names the file the user asked for, not the temporary file being written.
    throw CliError (("cannot write file '" + target.getFullPathName() + "'").toStdString());
}

void writeData (juce::TemporaryFile& temporary, const juce::MemoryBlock& data)
{
    // Empty data counts as a failure as well, and both are reported against the target file.
    if (data.isEmpty() || ! temporary.getFile().replaceWithData (data.getData(), data.getSize()))
        throwCannotWrite (temporary.getTargetFile());
}

// Both files are complete before either takes its name, so a failed render
// leaves neither behind.
void commitOutputs (WavFileWriter& wav, const juce::File* midiTarget, const juce::MemoryBlock& midiData)
{
    // The WAV data is completed before any renaming, so a failure here leaves both names
    // untouched.
    wav.finish();

    if (midiTarget == nullptr)
    {
        wav.commit();
        return;
    }

    juce::TemporaryFile midiTemporary (*midiTarget);
    // While the MIDI temporary file exists, an interrupting signal removes it as well.
    const RemovedOnInterrupt midiRemovedOnInterrupt (midiTemporary.getFile());
    writeData (midiTemporary, midiData);

    // The MIDI file takes its name first; should the WAV then fail to take its own, it is deleted
    // again so that neither output is left.
    if (! midiTemporary.overwriteTargetFileWithTemporary())
        throwCannotWrite (*midiTarget);

    try
    {
        wav.commit();
    }
    catch (const CliError&)
    {
        midiTarget->deleteFile();
        throw;
    }
}

void expectFolderExists (const juce::File& target)
{
    // Checked before rendering, so a missing folder fails at once rather than after the whole
    // render.
    if (! target.getParentDirectory().isDirectory())
        throw CliError (("folder '" + target.getParentDirectory().getFullPathName() + "' does not exist").toStdString());
}

// Two channels of 32-bit float samples: 8 bytes per frame.
constexpr juce::int64 bytesPerFrame = 2 * sizeof (float);
constexpr juce::int64 wavHeaderBytes = 104;  // RIFF or RF64: JUCE pads the first to the size of the second

// Up to 2^53 samples a double counts exactly, and the sums on them stay far
// from overflowing; no disk holds a render that long.
juce::int64 countSamples (double seconds, double sampleRate)
{
    // ceil counts a partial last sample as a whole one: 0.001 s at 22050 Hz is 22.05, so 23
    // samples. The negated comparison also refuses NaN.
    const double samples = std::ceil (seconds * sampleRate);
    if (! (samples <= 9007199254740992.0))
        throw UsageError (("a render of " + juce::String (seconds, 3) + " s is too long to write").toStdString());

    return static_cast<juce::int64> (samples);
}

// A render that cannot fit is refused before it starts, not when it has
// filled the disk for everything else on it too.
void expectRoomFor (const juce::File& target, juce::int64 totalSamples)
{
    // Example: 8 s at 48000 Hz is 384000 samples, which need 104 + 384000 × 8 = 3072104 bytes.
    const auto needed = wavHeaderBytes + totalSamples * bytesPerFrame;
    const auto available = target.getParentDirectory().getBytesFreeOnVolume();

    // A volume reporting no free bytes skips the check instead of refusing every render.
    if (available > 0 && needed > available)
        throw CliError (("the render needs " + juce::File::descriptionOfSizeInBytes (needed) + " for '" + target.getFullPathName()
                         + "', and its folder has " + juce::File::descriptionOfSizeInBytes (available) + " free").toStdString());
}
} // namespace

// Every option is taken before expectNoneLeft, and only then are required values and combinations
// checked, so leftover arguments are reported first.
int runRenderCommand (Arguments& arguments)
{
    auto output = arguments.takeValue ("-o");
    if (! output)
        output = arguments.takeValue ("--output");

    const auto seconds = parseNumberOption (arguments, "--seconds", 0.001, 3600.0);
    const double sampleRate = parseNumberOption (arguments, "--sample-rate", 22050.0, 192000.0).value_or (48000.0);
    const auto blockOption = parseNumberOption (arguments, "--block", 1.0, 8192.0);
    const double bpm = parseNumberOption (arguments, "--bpm", 20.0, 400.0).value_or (120.0);
    const bool playing = parseSwitch (arguments, "--playing", true);
    const double songStart = parseNumberOption (arguments, "--song-start", -10000.0, 100000.0).value_or (0.0);
    const auto tail = parseNumberOption (arguments, "--tail", 0.0, 3600.0);
    const auto notes = arguments.takeValue ("--notes");
    const auto midiPath = arguments.takeValue ("--midi");
    const auto midiOutPath = arguments.takeValue ("--midi-out");
    const auto options = takeProcessorOptions (arguments);
    arguments.expectNoneLeft();

    if (! output)
        throw UsageError ("render needs an output file: -o OUT.wav");

    // The cast happens before the whole-number check, but a fractional value such as 256.5 is
    // refused on the next line, so its truncation is never used.
    const int blockSize = static_cast<int> (blockOption.value_or (512.0));
    if (blockOption && *blockOption != std::floor (*blockOption))
        throw UsageError ("invalid --block: expected a whole number of samples");

    const auto target = fileFromArgument (*output);
    expectFolderExists (target);

    std::optional<juce::File> midiTarget;
    if (midiOutPath)
    {
        midiTarget = fileFromArgument (*midiOutPath);
        expectFolderExists (*midiTarget);

        // Both commits would otherwise write the same path, and the later one would replace the
        // earlier one.
        if (*midiTarget == target)
            throw UsageError ("--midi-out names the same file as -o");
    }

    std::vector<TimedMidiEvent> events;
    // The default note is used only when neither --notes nor --midi is given; given both, the list
    // and the file's events are merged.
    if (notes || ! midiPath)
        events = parseNoteList (notes.value_or ("60:0:6:100"));

    if (midiPath)
    {
        const auto file = fileFromArgument (*midiPath);
        const auto data = readFileOrThrow (file);

        try
        {
            const auto fromFile = readMidiFileEvents (data.getData(), data.getSize());
            events.insert (events.end(), fromFile.begin(), fromFile.end());
        }
        catch (const CliError& error)
        {
            throw CliError (("cannot use '" + file.getFullPathName() + "': " + error.what()).toStdString());
        }
    }

    // The stable sort keeps each note-on ahead of its note-off when START equals END, and at the
    // same time keeps --notes events ahead of the file's.
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.seconds < b.seconds; });

    // --seconds is the length; --tail asks for at least that much after the
    // last event, and alone sets the length by itself.
    const double lastEvent = events.empty() ? 0.0 : events.back().seconds;
    // Example: last event at 6 s with --tail 2 gives 8 s alone, and still 8 s with --seconds 5,
    // but 10 s with --seconds 10. Without --tail the length is --seconds or 8 s; with --tail 0 and
    // no events it is 0, and the loop below writes no samples.
    const double totalSeconds = tail ? std::max (seconds.value_or (0.0), lastEvent + *tail) : seconds.value_or (8.0);
    const auto totalSamples = countSamples (totalSeconds, sampleRate);
    // Done before the processor is built, so a render that cannot fit costs no setup.
    expectRoomFor (target, totalSamples);

    // The play head outlives the processor that points to it, should the
    // render end in an exception.
    RenderPlayHead playHead (bpm, playing, sampleRate, songStart);
    auto processor = createConfiguredProcessor (options);
    processor->setPlayHead (&playHead);
    // The rate and block size are set before prepareToPlay, as a host does.
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    // The writer is made only after every check has passed.
    WavFileWriter wav (target, sampleRate);
    // One buffer of the full block size is reused; each block views only its first length samples.
    juce::AudioBuffer<float> audio (2, blockSize);
    juce::MidiBuffer midi;
    size_t nextEvent = 0;
    NoteRecording sent;

    float peak = 0.0f;
    double sumsOfSquares[2] {};

    RenderProgress progress (totalSamples);

    for (juce::int64 position = 0; position < totalSamples; position += blockSize)
    {
        // Only the last block can be shorter: 1000 samples at 512 gives blocks of 512 and 488.
        const int length = static_cast<int> (std::min<juce::int64> (blockSize, totalSamples - position));

        midi.clear();
        for (; nextEvent < events.size(); ++nextEvent)
        {
            // Event times are rounded to the nearest sample. Events at or after the block's end
            // wait for a later block, and those after the render's end are never sent.
            const auto sample = static_cast<juce::int64> (std::llround (events[nextEvent].seconds * sampleRate));
            if (sample >= position + length)
                break;
            midi.addEvent (events[nextEvent].message, static_cast<int> (std::max<juce::int64> (0, sample - position)));
        }

        // Every block starts silent, as each stretch of a cleared whole-length
        // buffer would.
        audio.clear();
        // This buffer refers to the channels of audio without copying, so the processor sees a
        // short last block with no new allocation.
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, 0, length);
        playHead.samplePosition = position;
        processor->processBlock (block, midi);
        // The engine's note output is stamped with the block's first sample, which places it in
        // render time for the MIDI file.
        sent.addBlock (processor->getEngine().noteOutput(), position);
        wav.write (block, length);

        for (int channel = 0; channel < 2; ++channel)
        {
            // Peak and sums are read from the processed block, as written to the WAV; the squares
            // are summed in double so that an hour's render keeps its precision.
            peak = std::max (peak, block.getMagnitude (channel, 0, length));
            for (int i = 0; i < length; ++i)
                sumsOfSquares[channel] += static_cast<double> (block.getSample (channel, i)) * block.getSample (channel, i);
        }

        progress.update (position + length);
    }

    // The plug-in sends these with its next block, after the render's end.
    processor->releaseResources();
    // They are stamped at totalSamples, the first sample after the render.
    if (processor->getEngine().noteOutput().holdsEventsForNextBlock())
        sent.addBlock (processor->getEngine().noteOutput(), totalSamples);

    processor->setPlayHead (nullptr);

    progress.finish();

    // The MIDI data is built only when --midi-out was given; otherwise an empty block is passed
    // and never written.
    const auto midiData = midiTarget ? sent.createMidiFileData (sampleRate, bpm, totalSamples) : juce::MemoryBlock();
    commitOutputs (wav, midiTarget ? &*midiTarget : nullptr, midiData);

    // Both channels count: 1000 frames give 2000 values. The floor of 1 keeps a zero-length render
    // from dividing by zero and gives an RMS of 0.
    const auto sampleCount = static_cast<double> (std::max<juce::int64> (1, 2 * totalSamples));
    const auto rms = static_cast<float> (std::sqrt ((sumsOfSquares[0] + sumsOfSquares[1]) / sampleCount));
    const auto& engine = processor->getEngine();

    std::cout << "wrote " << target.getFullPathName() << ": " << juce::String (totalSeconds, 3) << " s, "
              << juce::String (sampleRate, 0) << " Hz, stereo 32-bit float\n"
              << "peak " << decibels (peak) << ", RMS " << decibels (rms) << ", "
              << countOf (engine.voices().getStartCount(), "note") << " played, "
              << countOf (engine.sequencer().getStepsPlayed(), "step") << " played" << std::endl;

    if (midiTarget)
    {
        // Only note-ons count as notes sent; the event count includes note-offs and everything
        // else recorded.
        const auto noteOns = std::count_if (sent.getEvents().begin(), sent.getEvents().end(),
                                            [] (const auto& event) { return event.message.isNoteOn(); });
        std::cout << "wrote " << midiTarget->getFullPathName() << ": " << countOf (noteOns, "note") << " sent, "
                  << countOf (sent.getEvents().size(), "MIDI event") << std::endl;
    }
    return 0;
}
