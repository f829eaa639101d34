/*
 * Finds the JACK clients the instrument's client could be connected to and builds devices from
 * them. scanForDevices opens a short-lived client of its own without starting a server, fills
 * outputNames with clients owning audio inputs and inputNames with clients owning audio outputs,
 * then closes that client. getDeviceNames and getIndexOfDevice answer from those two lists.
 * createDevice accepts only names from the last scan, and gives the device a callback that queues
 * a rescan and a listener notification for the message thread when the server goes away.
 */
#include "JackAudioDeviceType.h"

#include "JackAudioDevice.h"
#include "JackLibrary.h"

namespace
{
// The clients that own ports of the given direction, those with physical
// ports (the sound card) first, each once, in the order JACK lists them.
juce::StringArray clientsWithPorts (const JackLibrary& jack, jack_client_t* client, unsigned long flags,
                                    const juce::StringArray& excluded)
{
    juce::StringArray names;

    // Two passes: physical ports only, then every port. Because addIfNotAlreadyThere keeps each
    // client once, the first pass puts the sound card's clients at the front.
    for (const auto physicalFlag : { static_cast<unsigned long> (JackPortIsPhysical), 0ul })
    {
        if (const char** ports = jack.getPorts (client, nullptr, JACK_DEFAULT_AUDIO_TYPE, flags | physicalFlag))
        {
            for (auto** port = ports; *port != nullptr; ++port)
            {
                // A full port name reads "client:port", so the text before the first colon names
                // the owning client.
                const auto owner = juce::String (juce::CharPointer_UTF8 (*port)).upToFirstOccurrenceOf (":", false, false);

                if (! excluded.contains (owner))
                    names.addIfNotAlreadyThere (owner);
            }

            // jack_get_ports returns a null-terminated array that must be released with jack_free.
            // When no port matches it returns nullptr, and then there is nothing to free.
            jack.free (ports);
        }
    }

    return names;
}
} // namespace

JackAudioDeviceType::JackAudioDeviceType (const juce::String& name, juce::MidiInputCallback& target,
                                          JackTransportListener& listener)
    : juce::AudioIODeviceType ("JACK"),
      clientName (name),
      midiTarget (target),
      transportListener (listener)
{
}

JackAudioDeviceType::~JackAudioDeviceType()
{
    // A device's shutdown callback may still have a rescan queued; cancelling it keeps
    // handleAsyncUpdate from running on a destroyed type.
    cancelPendingUpdate();
}

void JackAudioDeviceType::scanForDevices()
{
    // Both lists are cleared first, so without libjack or a running server each direction lists no
    // device.
    inputNames.clear();
    outputNames.clear();

    const auto* jack = JackLibrary::get();

    if (jack == nullptr)
        return;

    jack_status_t status {};
    // JackNoStartServer stops the scan from launching a server; with none running the open fails
    // and the lists stay empty.
    auto* client = jack->clientOpen ((clientName + " scan").toRawUTF8(), JackNoStartServer, &status);

    if (client == nullptr)
        return;

    // The instrument's own client is no place to send its sound.
    const juce::StringArray excluded { clientName, juce::CharPointer_UTF8 (jack->getClientName (client)) };
    // An output device is a client that can receive our audio, so it needs ports flagged as
    // inputs; input devices are the reverse.
    outputNames = clientsWithPorts (*jack, client, JackPortIsInput, excluded);
    inputNames = clientsWithPorts (*jack, client, JackPortIsOutput, excluded);

    jack->clientClose (client);
}

juce::StringArray JackAudioDeviceType::getDeviceNames (bool wantInputNames) const
{
    return wantInputNames ? inputNames : outputNames;
}

int JackAudioDeviceType::getDefaultDeviceIndex (bool) const
{
    // The scan lists clients with physical ports first, so index 0 is the sound card when there is
    // one.
    return 0;
}

int JackAudioDeviceType::getIndexOfDevice (juce::AudioIODevice* device, bool asInput) const
{
    // Devices of other types give -1, and so does a JACK device whose peer has left the list since
    // the last scan.
    if (auto* jackDevice = dynamic_cast<JackAudioDevice*> (device))
        return asInput ? inputNames.indexOf (jackDevice->inputPeerName)
                       : outputNames.indexOf (jackDevice->outputPeerName);

    return -1;
}

bool JackAudioDeviceType::hasSeparateInputsAndOutputs() const
{
    return true;
}

juce::AudioIODevice* JackAudioDeviceType::createDevice (const juce::String& outputDeviceName,
                                                        const juce::String& inputDeviceName)
{
    const auto* jack = JackLibrary::get();
    // Names missing from the last scan become empty; a device is made only if at least one
    // direction still names a known client.
    const auto outputPeer = outputNames.contains (outputDeviceName) ? outputDeviceName : juce::String();
    const auto inputPeer = inputNames.contains (inputDeviceName) ? inputDeviceName : juce::String();

    if (jack == nullptr || (outputPeer.isEmpty() && inputPeer.isEmpty()))
        return nullptr;

    // The lambda captures this; the destructor's cancelPendingUpdate keeps a late shutdown from
    // reaching a freed type.
    return new JackAudioDevice (*jack, clientName, outputPeer, inputPeer, midiTarget, transportListener,
                                [this] { triggerAsyncUpdate(); });
}

void JackAudioDeviceType::handleAsyncUpdate()
{
    // Rescanning first means the listeners see a list that no longer holds the vanished server's
    // clients.
    scanForDevices();
    callDeviceChangeListeners();
}
