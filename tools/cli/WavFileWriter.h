#pragma once

#include "CliError.h"
#include "RemovedOnInterrupt.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

// A 32-bit float stereo WAV file written block by block while a render runs,
// so that the render's memory does not grow with its length. The blocks go
// into a temporary file beside the target, which takes the target's name only
// in commit (); should anything fail before, or the tool be interrupted, the
// temporary file is removed and the target is left as it was.
class WavFileWriter
{
public:
    WavFileWriter (const juce::File& targetFile, double sampleRate) : temporary (targetFile), removedOnInterrupt (temporary.getFile())
    {
        if (auto stream = temporary.getFile().createOutputStream())
        {
            juce::WavAudioFormat wav;
            writer.reset (wav.createWriterFor (stream.get(), sampleRate, 2, 32, {}, 0));

            if (writer != nullptr)
            {
                fileStream = stream.release();  // the writer owns it now
                headerBytes = fileStream->getPosition();
            }
        }

        if (writer == nullptr)
            throwCannotWrite();
    }

    void write (const juce::AudioBuffer<float>& audio, int numSamples)
    {
        if (! writer->writeFromAudioSampleBuffer (audio, 0, numSamples))
            throwCannotWrite();

        samplesWritten += numSamples;
    }

    // Completes the file: its header gets the length. A stream reports a
    // write that stopped short (a full disk) only as a short file, hence the
    // size is checked as well as the stream's status.
    void finish()
    {
        const bool headerWritten = writer->flush();
        fileStream->flush();
        const bool streamOk = fileStream->getStatus().wasOk();
        writer.reset();

        const auto expectedBytes = headerBytes + samplesWritten * static_cast<juce::int64> (2 * sizeof (float));
        if (! headerWritten || ! streamOk || temporary.getFile().getSize() != expectedBytes)
            throwCannotWrite();
    }

    void commit()
    {
        if (! temporary.overwriteTargetFileWithTemporary())
            throwCannotWrite();
    }

    const juce::File& getTargetFile() const { return temporary.getTargetFile(); }

private:
    juce::TemporaryFile temporary;
    RemovedOnInterrupt removedOnInterrupt;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::FileOutputStream* fileStream = nullptr;  // owned by the writer
    juce::int64 headerBytes = 0;
    juce::int64 samplesWritten = 0;

    [[noreturn]] void throwCannotWrite() const
    {
        throw CliError (("cannot write file '" + temporary.getTargetFile().getFullPathName() + "'").toStdString());
    }
};
