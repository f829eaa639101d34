/*
 * Loads libjack at run time with dlopen and fills one static JackLibrary with its entry points.
 * get keeps the result of the first load, so the search happens once per process and a failed load
 * stays failed. loadJackLibrary tries the versioned name first, then the unversioned one. It hands
 * out the table only when every symbol resolved, and silences libjack's error and info output
 * before returning it.
 */
#include "JackLibrary.h"

#include <dlfcn.h>

namespace
{
// Casts dlsym's untyped result to the member's own function-pointer type and reports whether the
// symbol was found.
template <typename Function>
bool lookUp (void* handle, const char* name, Function& function)
{
    function = reinterpret_cast<Function> (dlsym (handle, name));
    return function != nullptr;
}

// libjack reports a missing server on stderr at every attempt to connect,
// which the device scan makes whenever the audio settings are shown; the
// device reports its own errors instead.
void ignoreJackMessage (const char*) {}

const JackLibrary* loadJackLibrary()
{
    // libjack.so.0 is the name every JACK implementation installs for
    // programs (jackd2, PipeWire's replacement); the unversioned name only
    // exists with the development files.
    void* handle = dlopen ("libjack.so.0", RTLD_NOW | RTLD_LOCAL);

    // The unversioned name is tried only when the versioned one is absent.
    if (handle == nullptr)
        handle = dlopen ("libjack.so", RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
        return nullptr;

    // The table is static, so the returned pointer stays valid for the rest of the program.
    static JackLibrary library;

    // The && chain stops at the first missing symbol and leaves every later member null. Returning
    // nullptr in that case means no caller ever sees a partial table.
    const bool complete = lookUp (handle, "jack_client_open", library.clientOpen)
                       && lookUp (handle, "jack_client_close", library.clientClose)
                       && lookUp (handle, "jack_get_client_name", library.getClientName)
                       && lookUp (handle, "jack_activate", library.activate)
                       && lookUp (handle, "jack_deactivate", library.deactivate)
                       && lookUp (handle, "jack_get_sample_rate", library.getSampleRate)
                       && lookUp (handle, "jack_get_buffer_size", library.getBufferSize)
                       && lookUp (handle, "jack_set_process_callback", library.setProcessCallback)
                       && lookUp (handle, "jack_set_xrun_callback", library.setXRunCallback)
                       && lookUp (handle, "jack_on_info_shutdown", library.onInfoShutdown)
                       && lookUp (handle, "jack_set_error_function", library.setErrorFunction)
                       && lookUp (handle, "jack_set_info_function", library.setInfoFunction)
                       && lookUp (handle, "jack_port_register", library.portRegister)
                       && lookUp (handle, "jack_port_unregister", library.portUnregister)
                       && lookUp (handle, "jack_port_get_buffer", library.portGetBuffer)
                       && lookUp (handle, "jack_port_name", library.portName)
                       && lookUp (handle, "jack_port_get_latency_range", library.portGetLatencyRange)
                       && lookUp (handle, "jack_get_ports", library.getPorts)
                       && lookUp (handle, "jack_connect", library.connect)
                       && lookUp (handle, "jack_free", library.free)
                       && lookUp (handle, "jack_midi_get_event_count", library.midiGetEventCount)
                       && lookUp (handle, "jack_midi_event_get", library.midiEventGet)
                       && lookUp (handle, "jack_transport_query", library.transportQuery);

    if (! complete)
        return nullptr;

    // This happens once every function is known, and before any client is opened, so scans made
    // while no server runs print nothing.
    library.setErrorFunction (ignoreJackMessage);
    library.setInfoFunction (ignoreJackMessage);
    return &library;
}
} // namespace

const JackLibrary* JackLibrary::get()
{
    // A function-local static is initialised once, even if first calls race. A nullptr result is
    // kept as well, so a libjack installed later is not picked up until restart.
    static const JackLibrary* const library = loadJackLibrary();
    return library;
}
