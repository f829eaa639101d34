#pragma once

#include "JackTransportReading.h"

// Whoever wants the JACK transport the instrument's client sees. The device
// reads it on JACK's process thread at the start of every cycle in which it
// runs the audio callback, and brackets the callback with the two calls
// below, so a listener can answer the processor from that cycle's reading on
// the same thread, with no lock and no copy shared across threads.
class JackTransportListener
{
public:
    virtual ~JackTransportListener() = default;

    // JACK's process thread, before the audio callback of a cycle.
    virtual void cycleStarts (const JackTransportReading&) noexcept = 0;

    // JACK's process thread, once that callback has returned.
    virtual void cycleEnds() noexcept = 0;

    // The device's caller's thread (the message thread), once the device has
    // stopped or closed: no cycle reaches the listener until it starts again.
    virtual void deviceStopped() noexcept = 0;
};
