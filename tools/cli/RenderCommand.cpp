#include "Commands.h"

#include "CliError.h"
#include "NoteRecording.h"
#include "ProcessorSetup.h"
#include "RenderInput.h"

#include "core/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

const char* const renderHelp =
    "usage: quillmere-cli render -o OUT.wav [options] [--preset NAME | --state FILE] [--set ID=VALUE ...]\n"
    "\n"
    "Plays notes through the instrument offline, block by block exactly as a host\n"
    "would, and writes 32-bit float stereo WAV:\n"
    "  -o, --output FILE     the WAV file to write (required)\n"
    "  --seconds S           length of the render (default 8)\n"
    "  --sample-rate R       22050 to 192000 (default 48000)\n"
    "  --block N             samples per block, 1 to 8192 (default 512)\n"
    "  --bpm B               host tempo, 20 to 400 (default 120)\n"
    "  --playing on|off      host transport state (default on)\n"
    "  --notes LIST          NOTE:START:END[:VELOCITY],... times in seconds, velocity\n"
    "                        1 to 127 (default 60:0:6:100, or none with --midi)\n"
    "  --midi FILE.mid       the notes, pedal, pitch wheel and controllers of a MIDI file,\n"
    "                        placed by its own tempo map\n"
    "  --tail S              render until S seconds past the last event (at least\n"
    "                        --seconds when both are given)\n"
    "  --midi-out FILE.mid   also write the notes the sequencer played, as the\n"
    "                        Quillmere MIDI plug-in sends them for the same input:\n"
    "                        format 0, 960 ticks per quarter note, the --bpm tempo;\n"
    "                        notes still sounding at the end are ended there\n"
    "%PROCESSOR_OPTIONS%";

namespace
{
// The host's transport as a render sees it: a fixed tempo, playing or not.
class RenderPlayHead final : public juce::AudioPlayHead
{
public:
    RenderPlayHead (double bpmToUse, bool isPlaying, double rate) : bpm (bpmToUse), playing (isPlaying), sampleRate (rate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setIsPlaying (playing);
        info.setTimeInSamples (samplePosition);
        info.setTimeInSeconds (static_cast<double> (samplePosition) / sampleRate);
        info.setPpqPosition (static_cast<double> (samplePosition) / sampleRate * bpm / 60.0);
        info.setTimeSignature (TimeSignature {});
        return info;
    }

    juce::int64 samplePosition = 0;

private:
    double bpm;
    bool playing;
    double sampleRate;
};

std::optional<double> parseNumberOption (Arguments& arguments, const char* name, double minimum, double maximum)
{
    const auto text = arguments.takeValue (name);
    if (! text)
        return std::nullopt;

    const auto trimmed = text->trim();
    const bool numeric = trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789.")
                         && trimmed.indexOfChar ('.') == trimmed.lastIndexOfChar ('.');
    const double value = trimmed.getDoubleValue();

    if (! numeric || value < minimum || value > maximum)
        throw UsageError ((juce::String ("invalid ") + name + " '" + *text + "': expected a number from "
                           + juce::String (minimum) + " to " + juce::String (maximum)).toStdString());
    return value;
}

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
    return gain > 0.0f ? juce::String (juce::Decibels::gainToDecibels (gain, -200.0f), 2) + " dBFS" : juce::String ("-inf dBFS");
}

[[noreturn]] void throwCannotWrite (const juce::File& target)
{
    throw CliError (("cannot write file '" + target.getFullPathName() + "'").toStdString());
}

void writeWav (juce::TemporaryFile& temporary, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    bool written = false;

    if (auto stream = temporary.getFile().createOutputStream())
    {
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 32, {}, 0));

        if (writer != nullptr)
        {
            stream.release();  // the writer owns it now
            written = writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
            writer.reset();
        }
    }

    if (! written)
        throwCannotWrite (temporary.getTargetFile());
}

void writeData (juce::TemporaryFile& temporary, const juce::MemoryBlock& data)
{
    if (data.isEmpty() || ! temporary.getFile().replaceWithData (data.getData(), data.getSize()))
        throwCannotWrite (temporary.getTargetFile());
}

// Both files are complete before either takes its name, so a failed render
// leaves neither behind.
void writeOutputs (const juce::File& wavTarget, const juce::AudioBuffer<float>& audio, double sampleRate,
                   const juce::File* midiTarget, const juce::MemoryBlock& midiData)
{
    juce::TemporaryFile wavTemporary (wavTarget);
    writeWav (wavTemporary, audio, sampleRate);

    if (midiTarget == nullptr)
    {
        if (! wavTemporary.overwriteTargetFileWithTemporary())
            throwCannotWrite (wavTarget);
        return;
    }

    juce::TemporaryFile midiTemporary (*midiTarget);
    writeData (midiTemporary, midiData);

    if (! midiTemporary.overwriteTargetFileWithTemporary())
        throwCannotWrite (*midiTarget);

    if (! wavTemporary.overwriteTargetFileWithTemporary())
    {
        midiTarget->deleteFile();
        throwCannotWrite (wavTarget);
    }
}

void expectFolderExists (const juce::File& target)
{
    if (! target.getParentDirectory().isDirectory())
        throw CliError (("folder '" + target.getParentDirectory().getFullPathName() + "' does not exist").toStdString());
}
} // namespace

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
    const auto tail = parseNumberOption (arguments, "--tail", 0.0, 3600.0);
    const auto notes = arguments.takeValue ("--notes");
    const auto midiPath = arguments.takeValue ("--midi");
    const auto midiOutPath = arguments.takeValue ("--midi-out");
    const auto options = takeProcessorOptions (arguments);
    arguments.expectNoneLeft();

    if (! output)
        throw UsageError ("render needs an output file: -o OUT.wav");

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

        if (*midiTarget == target)
            throw UsageError ("--midi-out names the same file as -o");
    }

    std::vector<TimedMidiEvent> events;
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

    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.seconds < b.seconds; });

    // --seconds is the length; --tail asks for at least that much after the
    // last event, and alone sets the length by itself.
    const double lastEvent = events.empty() ? 0.0 : events.back().seconds;
    const double totalSeconds = tail ? std::max (seconds.value_or (0.0), lastEvent + *tail) : seconds.value_or (8.0);
    const auto totalSamples = static_cast<int> (std::ceil (totalSeconds * sampleRate));

    auto processor = createConfiguredProcessor (options);
    RenderPlayHead playHead (bpm, playing, sampleRate);
    processor->setPlayHead (&playHead);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> audio (2, totalSamples);
    audio.clear();
    juce::MidiBuffer midi;
    size_t nextEvent = 0;
    NoteRecording sent;

    const auto started = std::chrono::steady_clock::now();
    auto lastReport = started;
    bool reported = false;

    for (int position = 0; position < totalSamples; position += blockSize)
    {
        const int length = std::min (blockSize, totalSamples - position);

        midi.clear();
        for (; nextEvent < events.size(); ++nextEvent)
        {
            const auto sample = static_cast<juce::int64> (std::llround (events[nextEvent].seconds * sampleRate));
            if (sample >= position + length)
                break;
            midi.addEvent (events[nextEvent].message, static_cast<int> (std::max<juce::int64> (0, sample - position)));
        }

        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, position, length);
        playHead.samplePosition = position;
        processor->processBlock (block, midi);
        sent.addBlock (processor->getEngine().noteOutput(), position);

        const auto now = std::chrono::steady_clock::now();
        if (now - started > std::chrono::seconds (1) && now - lastReport > std::chrono::milliseconds (250))
        {
            std::cerr << "\rrendering " << (100 * (position + length)) / totalSamples << "%" << std::flush;
            lastReport = now;
            reported = true;
        }
    }

    // The plug-in sends these with its next block, after the render's end.
    processor->releaseResources();
    if (processor->getEngine().noteOutput().holdsEventsForNextBlock())
        sent.addBlock (processor->getEngine().noteOutput(), totalSamples);

    processor->setPlayHead (nullptr);

    if (reported)
        std::cerr << "\rrendering 100%" << std::endl;

    const auto midiData = midiTarget ? sent.createMidiFileData (sampleRate, bpm, totalSamples) : juce::MemoryBlock();
    writeOutputs (target, audio, sampleRate, midiTarget ? &*midiTarget : nullptr, midiData);

    float peak = 0.0f;
    double sumOfSquares = 0.0;
    for (int channel = 0; channel < 2; ++channel)
    {
        peak = std::max (peak, audio.getMagnitude (channel, 0, totalSamples));
        for (int i = 0; i < totalSamples; ++i)
            sumOfSquares += static_cast<double> (audio.getSample (channel, i)) * audio.getSample (channel, i);
    }
    const auto rms = static_cast<float> (std::sqrt (sumOfSquares / std::max (1, 2 * totalSamples)));

    std::cout << "wrote " << target.getFullPathName() << ": " << juce::String (totalSeconds, 3) << " s, "
              << juce::String (sampleRate, 0) << " Hz, stereo 32-bit float\n"
              << "peak " << decibels (peak) << ", RMS " << decibels (rms) << ", "
              << processor->getEngine().voices().getStartCount() << " notes played, " << processor->getEngine().sequencer().getStepsPlayed() << " steps played" << std::endl;

    if (midiTarget)
    {
        const auto noteOns = std::count_if (sent.getEvents().begin(), sent.getEvents().end(),
                                            [] (const auto& event) { return event.message.isNoteOn(); });
        std::cout << "wrote " << midiTarget->getFullPathName() << ": " << noteOns << " notes sent, "
                  << sent.getEvents().size() << " MIDI events" << std::endl;
    }
    return 0;
}
