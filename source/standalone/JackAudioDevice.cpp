#include "JackAudioDevice.h"

#include <thread>

namespace
{
// Channel voice and system common messages fit in three bytes and are copied
// into a MidiMessage without allocating. System exclusive messages would
// allocate on the process thread, and the instrument has no use for them.
bool isShortMessage (const jack_midi_event_t& event)
{
    return event.size >= 1 && event.size <= 3 && event.buffer[0] >= 0x80 && event.buffer[0] != 0xf0;
}

// JUCE's MIDI collector places a message in the next audio block by its time
// stamp, counted back from the moment the block is asked for, which here is
// right after this cycle's events are handed over. Stamping each event with
// that moment less its distance from the end of the cycle puts it at its own
// frame of the block whenever cycles come at their regular pace.
double timeStampOf (const jack_midi_event_t& event, jack_nframes_t cycleFrames, double cycleEndSeconds, double sampleRate)
{
    return cycleEndSeconds - static_cast<double> (cycleFrames - event.time) / sampleRate;
}

juce::String shortPortName (const juce::String& fullName)
{
    return fullName.fromFirstOccurrenceOf (":", false, false);
}
} // namespace

JackAudioDevice::JackAudioDevice (const JackLibrary& library,
                                  const juce::String& clientName,
                                  const juce::String& outputPeer,
                                  const juce::String& inputPeer,
                                  juce::MidiInputCallback& target,
                                  JackTransportListener& listener,
                                  std::function<void()> shutdownHandler)
    : juce::AudioIODevice (outputPeer.isNotEmpty() ? outputPeer : inputPeer, "JACK"),
      outputPeerName (outputPeer),
      inputPeerName (inputPeer),
      jack (library),
      midiTarget (target),
      transportListener (listener),
      onServerShutdown (std::move (shutdownHandler))
{
    jack_status_t status {};
    client = jack.clientOpen (clientName.toRawUTF8(), JackNoStartServer, &status);

    if (client == nullptr)
    {
        lastError = "Cannot connect to the JACK server";
        return;
    }

    sampleRate = jack.getSampleRate (client);
    jack.setProcessCallback (client, processCallback, this);
    jack.setXRunCallback (client, xrunCallback, this);
    jack.onInfoShutdown (client, shutdownCallback, this);

    outputs.peerPorts = peerPorts (outputPeerName, JackPortIsInput);
    inputs.peerPorts = peerPorts (inputPeerName, JackPortIsOutput);
}

JackAudioDevice::~JackAudioDevice()
{
    close();

    // Closing also releases a client whose server has gone.
    if (client != nullptr)
        jack.clientClose (client);
}

juce::StringArray JackAudioDevice::peerPorts (const juce::String& peer, unsigned long flags) const
{
    juce::StringArray names;

    if (client == nullptr || peer.isEmpty())
        return names;

    // Filtered by prefix rather than by JACK's regular expression: client
    // names (PipeWire's especially) may contain characters a pattern treats
    // specially.
    if (const char** ports = jack.getPorts (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags))
    {
        const auto prefix = peer + ":";

        for (auto** port = ports; *port != nullptr; ++port)
            if (juce::String (juce::CharPointer_UTF8 (*port)).startsWith (prefix))
                names.add (juce::CharPointer_UTF8 (*port));

        jack.free (ports);
    }

    return names;
}

juce::StringArray JackAudioDevice::getOutputChannelNames()
{
    juce::StringArray names;
    for (const auto& port : outputs.peerPorts)
        names.add (shortPortName (port));
    return names;
}

juce::StringArray JackAudioDevice::getInputChannelNames()
{
    juce::StringArray names;
    for (const auto& port : inputs.peerPorts)
        names.add (shortPortName (port));
    return names;
}

bool JackAudioDevice::serverIsAvailable() const
{
    return client != nullptr && ! serverGone.load();
}

// JACK runs at the server's rate and period; the device offers nothing else.
juce::Array<double> JackAudioDevice::getAvailableSampleRates()
{
    if (! serverIsAvailable())
        return {};

    return { sampleRate };
}

juce::Array<int> JackAudioDevice::getAvailableBufferSizes()
{
    if (! serverIsAvailable())
        return {};

    return { getCurrentBufferSizeSamples() };
}

int JackAudioDevice::getDefaultBufferSize()
{
    return getCurrentBufferSizeSamples();
}

juce::String JackAudioDevice::registerPorts (PortSet& set, const juce::BigInteger& channels, const char* prefix,
                                             unsigned long flags)
{
    for (int channel = 0; channel < set.peerPorts.size(); ++channel)
    {
        if (! channels[channel])
            continue;

        // Numbered after the peer's channel, so that out_1 is the first
        // channel whichever channels are chosen.
        const auto portName = juce::String (prefix) + juce::String (channel + 1);
        auto* port = jack.portRegister (client, portName.toRawUTF8(), JACK_DEFAULT_AUDIO_TYPE, flags, 0);

        if (port == nullptr)
            return "Cannot register the JACK port " + portName;

        set.ports.push_back (port);
        set.active.setBit (channel);
    }

    set.buffers.assign (set.ports.size(), nullptr);
    return {};
}

void JackAudioDevice::unregisterPorts (PortSet& set)
{
    if (serverIsAvailable())
        for (auto* port : set.ports)
            jack.portUnregister (client, port);

    set.ports.clear();
    set.buffers.clear();
    set.active.clear();
}

juce::String JackAudioDevice::open (const juce::BigInteger& inputChannels,
                                    const juce::BigInteger& outputChannels,
                                    double, int)
{
    close();

    if (! serverIsAvailable())
        return lastError = "The JACK server is not running";

    // Activated before its ports exist: JACK refuses connections to the
    // ports of an inactive client, and a patchbay or session manager connects
    // a port as soon as it appears, so no port of ours may be seen before the
    // client runs. Until the ports are published, its cycles skip them.
    if (jack.activate (client) != 0)
        return lastError = "Cannot activate the JACK client";

    active = true;
    lastError = registerPorts (outputs, outputChannels, "out_", JackPortIsOutput);

    if (lastError.isEmpty())
        lastError = registerPorts (inputs, inputChannels, "in_", JackPortIsInput);

    if (lastError.isEmpty())
    {
        midiPort = jack.portRegister (client, "midi_in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);

        if (midiPort == nullptr)
            lastError = "Cannot register the JACK MIDI input";
    }

    if (lastError.isNotEmpty())
    {
        close();
        return lastError;
    }

    portsPublished.store (true, std::memory_order_release);
    connectPorts();
    return {};
}

void JackAudioDevice::connectPorts()
{
    // A connection that already exists, or that the user's patchbay makes
    // at the same time, is not a failure: the ports are only a starting point.
    int index = 0;
    for (int channel = 0; channel < outputs.peerPorts.size(); ++channel)
        if (outputs.active[channel])
            jack.connect (client, jack.portName (outputs.ports[(size_t) index++]), outputs.peerPorts[channel].toRawUTF8());

    index = 0;
    for (int channel = 0; channel < inputs.peerPorts.size(); ++channel)
        if (inputs.active[channel])
            jack.connect (client, inputs.peerPorts[channel].toRawUTF8(), jack.portName (inputs.ports[(size_t) index++]));
}

void JackAudioDevice::close()
{
    stop();
    portsPublished.store (false, std::memory_order_release);

    // Deactivated before its ports go, for the same reason as it is
    // activated before they come: the process thread is out of the client's
    // cycle once jack_deactivate returns.
    if (active && serverIsAvailable())
        jack.deactivate (client);

    active = false;
    unregisterPorts (outputs);
    unregisterPorts (inputs);

    if (midiPort != nullptr && serverIsAvailable())
        jack.portUnregister (client, midiPort);

    midiPort = nullptr;
}

bool JackAudioDevice::isOpen()
{
    return active;
}

void JackAudioDevice::start (juce::AudioIODeviceCallback* newCallback)
{
    if (! active || newCallback == callback.load())
        return;

    if (newCallback != nullptr)
        newCallback->audioDeviceAboutToStart (this);

    auto* oldCallback = callback.exchange (newCallback);

    while (cyclesInCallback.load() != 0)
        std::this_thread::yield();

    if (oldCallback != nullptr && newCallback == nullptr)
        transportListener.deviceStopped();

    if (oldCallback != nullptr)
        oldCallback->audioDeviceStopped();
}

void JackAudioDevice::stop()
{
    auto* oldCallback = callback.exchange (nullptr);

    while (cyclesInCallback.load() != 0)
        std::this_thread::yield();

    if (oldCallback != nullptr)
    {
        // No cycle reaches the listener any more. Only a device that ran
        // says so: the device manager also makes devices it never starts,
        // only to ask them their rates, while another one plays.
        transportListener.deviceStopped();
        oldCallback->audioDeviceStopped();
    }
}

bool JackAudioDevice::isPlaying()
{
    return callback.load() != nullptr;
}

juce::String JackAudioDevice::getLastError()
{
    return lastError;
}

int JackAudioDevice::getCurrentBufferSizeSamples()
{
    return serverIsAvailable() ? static_cast<int> (jack.getBufferSize (client)) : 0;
}

double JackAudioDevice::getCurrentSampleRate()
{
    return serverIsAvailable() ? sampleRate : 0.0;
}

int JackAudioDevice::getCurrentBitDepth()
{
    return 32;
}

juce::BigInteger JackAudioDevice::getActiveOutputChannels() const
{
    return outputs.active;
}

juce::BigInteger JackAudioDevice::getActiveInputChannels() const
{
    return inputs.active;
}

int JackAudioDevice::latencyOf (const PortSet& set, jack_latency_callback_mode_t mode) const
{
    jack_nframes_t latency = 0;

    if (serverIsAvailable())
    {
        for (auto* port : set.ports)
        {
            jack_latency_range_t range {};
            jack.portGetLatencyRange (port, mode, &range);
            latency = std::max (latency, range.max);
        }
    }

    return static_cast<int> (latency);
}

int JackAudioDevice::getOutputLatencyInSamples()
{
    return latencyOf (outputs, JackPlaybackLatency);
}

int JackAudioDevice::getInputLatencyInSamples()
{
    return latencyOf (inputs, JackCaptureLatency);
}

int JackAudioDevice::getXRunCount() const noexcept
{
    return xruns.load();
}

int JackAudioDevice::processCallback (jack_nframes_t frames, void* device)
{
    static_cast<JackAudioDevice*> (device)->process (frames);
    return 0;
}

int JackAudioDevice::xrunCallback (void* device)
{
    static_cast<JackAudioDevice*> (device)->xruns.fetch_add (1);
    return 0;
}

void JackAudioDevice::shutdownCallback (jack_status_t, const char*, void* device)
{
    auto& self = *static_cast<JackAudioDevice*> (device);
    self.serverGone.store (true);

    if (self.onServerShutdown != nullptr)
        self.onServerShutdown();
}

void JackAudioDevice::process (jack_nframes_t frames)
{
    if (! portsPublished.load (std::memory_order_acquire))
        return;

    for (size_t i = 0; i < outputs.ports.size(); ++i)
        outputs.buffers[i] = static_cast<float*> (jack.portGetBuffer (outputs.ports[i], frames));

    for (size_t i = 0; i < inputs.ports.size(); ++i)
        inputs.buffers[i] = static_cast<float*> (jack.portGetBuffer (inputs.ports[i], frames));

    cyclesInCallback.fetch_add (1);

    if (auto* target = callback.load())
    {
        deliverMidi (frames);

        // Asked here, on the process thread, the transport is the one of
        // this cycle's first frame and holds for the whole cycle.
        jack_position_t position {};
        const auto state = jack.transportQuery (client, &position);
        transportListener.cycleStarts (readJackTransport (state, position));

        target->audioDeviceIOCallbackWithContext (inputs.buffers.data(),
                                                  static_cast<int> (inputs.buffers.size()),
                                                  outputs.buffers.data(),
                                                  static_cast<int> (outputs.buffers.size()),
                                                  static_cast<int> (frames),
                                                  {});

        transportListener.cycleEnds();
    }
    else
    {
        for (auto* buffer : outputs.buffers)
            std::fill (buffer, buffer + frames, 0.0f);
    }

    cyclesInCallback.fetch_sub (1);
}

void JackAudioDevice::deliverMidi (jack_nframes_t frames)
{
    void* buffer = jack.portGetBuffer (midiPort, frames);
    const auto count = jack.midiGetEventCount (buffer);

    if (count == 0)
        return;

    const auto cycleEnd = juce::Time::getMillisecondCounterHiRes() * 0.001;

    for (uint32_t i = 0; i < count; ++i)
    {
        jack_midi_event_t event {};

        if (jack.midiEventGet (&event, buffer, i) == 0 && isShortMessage (event))
            midiTarget.handleIncomingMidiMessage (
                nullptr, juce::MidiMessage (event.buffer, static_cast<int> (event.size),
                                            timeStampOf (event, frames, cycleEnd, sampleRate)));
    }
}
