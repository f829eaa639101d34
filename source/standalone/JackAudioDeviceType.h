#pragma once

#include "JackTransportListener.h"

#include <juce_audio_devices/juce_audio_devices.h>

// "JACK" in the standalone's audio settings. Its devices are the JACK clients
// the instrument's ports can be connected to when it starts: for outputs, the
// clients with audio inputs (the sound card's "system" first), for inputs the
// clients with audio outputs. Opening one opens a single client carrying the
// audio ports and a MIDI input (see JackAudioDevice). Without libjack, or
// without a running server, the type lists no device and the settings fall
// back to ALSA.
class JackAudioDeviceType final : public juce::AudioIODeviceType,
                                  private juce::AsyncUpdater
{
public:
    // clientName is the name the instrument's client asks JACK for; MIDI
    // from its MIDI port goes to midiTarget, the transport of each cycle to
    // transportListener.
    JackAudioDeviceType (const juce::String& clientName, juce::MidiInputCallback& midiTarget,
                         JackTransportListener& transportListener);
    ~JackAudioDeviceType() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName,
                                       const juce::String& inputDeviceName) override;

private:
    // The server went away: the device list is read again, so that the
    // device manager sees its device gone and falls back to another one.
    void handleAsyncUpdate() override;

    const juce::String clientName;
    juce::MidiInputCallback& midiTarget;
    JackTransportListener& transportListener;
    juce::StringArray inputNames, outputNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackAudioDeviceType)
};
