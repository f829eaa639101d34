#include "core/PluginProcessor.h"
#include "math/MathHelpers.h"

#include <algorithm>
#include <cmath>

// The MIDI the sequencer sends: the pattern's notes on the channel of the key
// that supplies the root, and the held keys themselves while the math engine
// is off. Every path that ends a note in the instrument ends it here too, so
// each note-on sent is matched by a note-off (NoteOutput keeps the count).
// Runs on the audio thread, except where the host prepares or releases the
// processor while no block runs.

namespace
{
// The velocity the instrument gives the step's voice, as a MIDI velocity.
int toMidiVelocity (float velocity) noexcept
{
    if (! std::isfinite (velocity))
        return 127;

    return std::clamp (MathHelpers::roundHalfEvenToInt (127.0 * static_cast<double> (velocity)), 1, 127);
}
} // namespace

void QuillmereAudioProcessor::startSequencerNote (int root, int note, float velocity) noexcept
{
    // playStep ended the previous step's note before this one begins.
    const int channel = noteStates[static_cast<size_t> (root)].channel;

    if (noteOutput.noteOn (channel, note, toMidiVelocity (velocity), noteOutputPosition))
    {
        sequencerOutputNote = note;
        sequencerOutputChannel = channel;
    }
}

void QuillmereAudioProcessor::endSequencerNote() noexcept
{
    if (sequencerOutputNote < 0)
        return;

    noteOutput.noteOff (sequencerOutputChannel, sequencerOutputNote, 0, noteOutputPosition);
    sequencerOutputNote = -1;
}

void QuillmereAudioProcessor::releaseNoteOutput() noexcept
{
    endSequencerNote();
    noteOutput.releaseAll (noteOutputPosition);
}

void QuillmereAudioProcessor::handOverHeldKeysToNoteOutput() noexcept
{
    // The pedal first, so that the keys it holds ring on in the receiving
    // instrument as they do in this one, and a later lift releases them.
    if (sustainPedalDown)
        noteOutput.sustainPedal (sustainPedalChannel, 127, noteOutputPosition);

    for (int note = 0; note < numMidiNotes; ++note)
    {
        const auto& state = noteStates[static_cast<size_t> (note)];
        if (! state.held)
            continue;

        const int velocity = juce::roundToInt (state.velocity * 127.0f);
        if (noteOutput.noteOn (state.channel, note, velocity, noteOutputPosition) && state.noteOnCount == 0)
            noteOutput.noteOff (state.channel, note, 0, noteOutputPosition);  // the key is up; only the pedal holds it
    }
}

//==============================================================================
void QuillmereAudioProcessor::passBypassedEvent (const juce::uint8* data, int size) noexcept
{
    if (data == nullptr || size < 1 || (data[0] & 0x80) == 0)
        return;

    const int status = data[0] & 0xf0;
    const int channel = (data[0] & 0x0f) + 1;
    const int data1 = size > 1 ? (data[1] & 0x7f) : 0;
    const int data2 = size > 2 ? (data[2] & 0x7f) : 0;

    if (status == 0x90 && size > 2 && data2 > 0)
        noteOutput.noteOn (channel, data1, data2, noteOutputPosition);
    else if ((status == 0x90 || status == 0x80) && size > 1)
        noteOutput.noteOff (channel, data1, status == 0x80 ? data2 : 0, noteOutputPosition);
    else if (status == 0xb0 && size > 2 && data1 == 64)
        noteOutput.sustainPedal (channel, data2, noteOutputPosition);
    else if (size <= 3)
        noteOutput.passThrough (data, size, noteOutputPosition);
}

// Bypassed, the MIDI plug-in gets out of the way: what it was playing ends at
// the block's first sample, the keys go back to rest, and the input passes
// through untouched, as it would if the plug-in were not there. The
// instrument keeps the framework's behaviour.
void QuillmereAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    if (variant != Variant::midiOutput)
    {
        juce::AudioProcessor::processBlockBypassed (buffer, midiMessages);
        return;
    }

    buffer.clear();
    noteOutput.beginBlock();
    noteOutputPosition = 0;

    if (! passingThroughWhileBypassed)
    {
        resetEngine();
        passingThroughWhileBypassed = true;
    }

    const int lastSample = std::max (0, buffer.getNumSamples() - 1);

    for (const auto event : midiMessages)
    {
        noteOutputPosition = std::clamp (event.samplePosition, 0, lastSample);
        passBypassedEvent (event.data, event.numBytes);
    }

    noteOutputPosition = 0;
    noteOutput.endBlock();
    noteOutput.copyTo (midiMessages);
}
