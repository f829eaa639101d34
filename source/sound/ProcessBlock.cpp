#include "core/PluginProcessor.h"

// The audio block. The voices and effects render into the buffer in later
// stages; until they exist the instrument produces silence, but a block already
// honours reset requests and keeps the parameter snapshot current.
void QuillmereAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    juce::ScopedNoDenormals noDenormals;

    if (resetRequested.exchange (false))
    {
        clearNoteStates();
        sequencerRunning = false;
        sequencerVoiceIndex = -1;
        gateSamplesRemaining = 0.0;
        clearLiveStep();
        delayBuffer.clear();
        delayWritePosition = 0;
        reverb.reset();
    }

    updateRuntimeParameters();

    lastMathEnabled = runtime.mathEnabled;
    lastFilterEnabled = runtime.filterEnabled;
    lastFilterMode = runtime.filterMode;
    lastFilterSlope24 = runtime.filterSlope;
    lastDelayEnabled = runtime.delayEnabled;
    lastReverbEnabled = runtime.reverbEnabled;

    midiMessages.clear();
    buffer.clear();
    outputPeak = 0.0f;
}
