#pragma once

#include "JackLibrary.h"
#include "JackTransportListener.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <functional>
#include <vector>

// One JACK client that carries the instrument's audio ports and its MIDI input
// together, so that the notes of a cycle reach the processor in the same cycle
// as the audio it renders. The device is named after the JACK client its
// ports are connected to when it opens (the sound card's "system", or any
// other client); the user can repatch them freely afterwards.
class JackAudioDevice final : public juce::AudioIODevice
{
public:
    // MIDI arriving on the client's MIDI port goes to midiTarget from JACK's
    // process thread, as JUCE's MIDI inputs deliver theirs; the transport of
    // each cycle goes to transportListener on the same thread, around the
    // audio callback. onServerShutdown is called from a JACK thread when the
    // server goes away.
    JackAudioDevice (const JackLibrary& jack,
                     const juce::String& clientName,
                     const juce::String& outputPeerName,
                     const juce::String& inputPeerName,
                     juce::MidiInputCallback& midiTarget,
                     JackTransportListener& transportListener,
                     std::function<void()> onServerShutdown);
    ~JackAudioDevice() override;

    juce::StringArray getOutputChannelNames() override;
    juce::StringArray getInputChannelNames() override;
    juce::Array<double> getAvailableSampleRates() override;
    juce::Array<int> getAvailableBufferSizes() override;
    int getDefaultBufferSize() override;

    juce::String open (const juce::BigInteger& inputChannels,
                       const juce::BigInteger& outputChannels,
                       double sampleRate,
                       int bufferSizeSamples) override;
    void close() override;
    bool isOpen() override;
    void start (juce::AudioIODeviceCallback* callback) override;
    void stop() override;
    bool isPlaying() override;
    juce::String getLastError() override;

    int getCurrentBufferSizeSamples() override;
    double getCurrentSampleRate() override;
    int getCurrentBitDepth() override;
    juce::BigInteger getActiveOutputChannels() const override;
    juce::BigInteger getActiveInputChannels() const override;
    int getOutputLatencyInSamples() override;
    int getInputLatencyInSamples() override;
    int getXRunCount() const noexcept override;

    const juce::String outputPeerName, inputPeerName;

private:
    struct PortSet
    {
        juce::StringArray peerPorts;          // full names of the peer's ports, one per channel
        juce::BigInteger active;              // the channels with a port of ours
        std::vector<jack_port_t*> ports;      // ours, one per active channel
        std::vector<float*> buffers;          // this cycle's buffers of those ports
    };

    static int processCallback (jack_nframes_t frames, void* device);
    static int xrunCallback (void* device);
    static void shutdownCallback (jack_status_t code, const char* reason, void* device);

    void process (jack_nframes_t frames);
    void deliverMidi (jack_nframes_t frames);
    juce::String registerPorts (PortSet&, const juce::BigInteger& channels, const char* prefix, unsigned long flags);
    void unregisterPorts (PortSet&);
    void connectPorts();
    int latencyOf (const PortSet&, jack_latency_callback_mode_t mode) const;
    juce::StringArray peerPorts (const juce::String& peer, unsigned long flags) const;
    bool serverIsAvailable() const;

    const JackLibrary& jack;
    juce::MidiInputCallback& midiTarget;
    JackTransportListener& transportListener;
    std::function<void()> onServerShutdown;

    jack_client_t* client = nullptr;
    jack_port_t* midiPort = nullptr;
    PortSet outputs, inputs;
    juce::String lastError;
    bool active = false;
    double sampleRate = 0.0;

    // start () and stop () hand the callback to the process thread without a
    // lock: the process thread counts itself in before it reads the pointer,
    // and whoever replaces the pointer waits until no cycle is still using the
    // old one before telling it that it has stopped.
    std::atomic<juce::AudioIODeviceCallback*> callback { nullptr };
    std::atomic<int> cyclesInCallback { 0 };

    // The client is active while open () registers its ports and close ()
    // removes them; the process thread touches the port sets only while
    // this is set, after the registrations it publishes.
    std::atomic<bool> portsPublished { false };
    std::atomic<bool> serverGone { false };
    std::atomic<int> xruns { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackAudioDevice)
};
