// A JACK client of the test's own: it plays one note into another client's
// MIDI input and records what that client's audio outputs send back, on the
// same server and in the same cycles. Written against libjack directly, with
// nothing of JUCE or of the instrument.
//
// quillmere-jack-probe --target CLIENT --output FILE.raw [--name NAME]
//     [--before S] [--hold S] [--after S] [--note N] [--velocity V]
//     [--connect-audio] [--timebase-bpm B] [--timeout S]
//
// Without --connect-audio the target's outputs must already be connected to
// the probe's inputs (the instrument connects them itself when the probe is
// the device it remembers). With --timebase-bpm the probe is the JACK
// transport's timebase master, in 4/4 at B beats per minute and 1920 ticks
// per beat, and starts the transport rolling from frame 0 before it reports
// that it is ready. The recording goes to FILE.raw as interleaved 32-bit
// float stereo; a JSON line on stdout describes it.

#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/transport.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
struct Options
{
    std::string name = "quillmere-probe";
    std::string target = "Quillmere";
    std::string output;
    double before = 1.0, hold = 1.0, after = 1.5, timeout = 30.0;
    int note = 60, velocity = 100;
    bool connectAudio = false;
    double timebaseBpm = 0.0;   // 0: no timebase master
};

struct Probe
{
    jack_client_t* client = nullptr;
    jack_port_t* midiOut = nullptr;
    jack_port_t* inputs[2] {};
    std::vector<float> recording;   // interleaved stereo, allocated before activation
    jack_nframes_t noteOnFrame = 0, noteOffFrame = 0, totalFrames = 0;
    unsigned char note = 60, velocity = 100;
    double timebaseBpm = 0.0;
    std::atomic<bool> recordingStarted { false };
    std::atomic<jack_nframes_t> framesRecorded { 0 };
    std::atomic<int> xruns { 0 };
};

int process (jack_nframes_t frames, void* argument)
{
    auto& probe = *static_cast<Probe*> (argument);
    void* midi = jack_port_get_buffer (probe.midiOut, frames);
    jack_midi_clear_buffer (midi);

    if (! probe.recordingStarted.load())
        return 0;

    const auto start = probe.framesRecorded.load();
    if (start >= probe.totalFrames)
        return 0;

    const auto count = std::min (frames, probe.totalFrames - start);
    const auto* left = static_cast<const float*> (jack_port_get_buffer (probe.inputs[0], frames));
    const auto* right = static_cast<const float*> (jack_port_get_buffer (probe.inputs[1], frames));

    for (jack_nframes_t i = 0; i < count; ++i)
    {
        probe.recording[2 * (start + i)] = left[i];
        probe.recording[2 * (start + i) + 1] = right[i];
    }

    // Each message at its own frame of the cycle in which it falls.
    const auto send = [&] (jack_nframes_t at, unsigned char status, unsigned char velocity)
    {
        if (at >= start && at < start + count)
        {
            const unsigned char message[] = { status, probe.note, velocity };
            jack_midi_event_write (midi, at - start, message, sizeof (message));
        }
    };

    send (probe.noteOnFrame, 0x90, probe.velocity);
    send (probe.noteOffFrame, 0x80, 0);

    probe.framesRecorded.store (start + count);
    return 0;
}

// The bar, beat and tick of the transport's frame, as a master with one
// tempo and one 4/4 bar from frame 0 on tells them: independent of the cycle
// before, so a relocation or a late cycle cannot make it drift.
void provideTimebase (jack_transport_state_t, jack_nframes_t, jack_position_t* position, int, void* argument)
{
    const auto& probe = *static_cast<const Probe*> (argument);
    constexpr int beatsPerBar = 4;
    constexpr double ticksPerBeat = 1920.0;

    const double rate = position->frame_rate > 0 ? position->frame_rate : 48000.0;
    const double beats = static_cast<double> (position->frame) * probe.timebaseBpm / (60.0 * rate);
    const double wholeBeats = std::floor (beats);
    const auto beatCount = static_cast<long long> (wholeBeats);

    position->valid = static_cast<jack_position_bits_t> (position->valid | JackPositionBBT);
    position->bar = static_cast<int32_t> (beatCount / beatsPerBar + 1);
    position->beat = static_cast<int32_t> (beatCount % beatsPerBar + 1);
    position->tick = static_cast<int32_t> ((beats - wholeBeats) * ticksPerBeat);
    position->bar_start_tick = static_cast<double> (position->bar - 1) * beatsPerBar * ticksPerBeat;
    position->beats_per_bar = static_cast<float> (beatsPerBar);
    position->beat_type = 4.0f;
    position->ticks_per_beat = ticksPerBeat;
    position->beats_per_minute = probe.timebaseBpm;
}

// Every way out of the program closes the client. One that exits while it
// is active leaves a synchronous server waiting for its cycle, ten times the
// server's timeout, and every other client with it: a probe that fails must
// fail alone, not freeze the server under the program it tests.
struct ClientCloser
{
    void operator() (jack_client_t* client) const { jack_client_close (client); }
};

using ClientHandle = std::unique_ptr<jack_client_t, ClientCloser>;

int countXrun (void* argument)
{
    static_cast<Probe*> (argument)->xruns.fetch_add (1);
    return 0;
}

// SIGTERM or SIGINT ends whatever the probe is waiting for, so that it leaves
// through the same door as a failure: its client closed.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop (int)
{
    stopRequested = 1;
}

bool waitFor (double seconds, const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);
    while (! condition())
    {
        if (stopRequested != 0 || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
    return true;
}

int fail (const std::string& message)
{
    std::fprintf (stderr, "quillmere-jack-probe: %s%s\n", message.c_str(), stopRequested != 0 ? " (stopped by a signal)" : "");
    return 1;
}

bool parse (int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string word = argv[i];
        const auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* text = nullptr;

        if (word == "--connect-audio") { options.connectAudio = true; continue; }
        if ((text = value()) == nullptr) return false;

        if (word == "--name") options.name = text;
        else if (word == "--target") options.target = text;
        else if (word == "--output") options.output = text;
        else if (word == "--before") options.before = std::atof (text);
        else if (word == "--hold") options.hold = std::atof (text);
        else if (word == "--after") options.after = std::atof (text);
        else if (word == "--timeout") options.timeout = std::atof (text);
        else if (word == "--note") options.note = std::atoi (text);
        else if (word == "--velocity") options.velocity = std::atoi (text);
        else if (word == "--timebase-bpm") options.timebaseBpm = std::atof (text);
        else return false;
    }
    return ! options.output.empty() && options.timebaseBpm >= 0.0;
}
} // namespace

int main (int argc, char** argv)
{
    Options options;
    if (! parse (argc, argv, options))
        return fail ("usage: --target CLIENT --output FILE.raw [--name NAME] [--before S] [--hold S] [--after S] "
                     "[--note N] [--velocity V] [--connect-audio] [--timebase-bpm B] [--timeout S]");

    std::signal (SIGTERM, requestStop);
    std::signal (SIGINT, requestStop);

    Probe probe;
    jack_status_t status {};
    ClientHandle client (jack_client_open (options.name.c_str(), static_cast<jack_options_t> (JackNoStartServer | JackUseExactName), &status));
    if (client == nullptr)
        return fail ("cannot open a client on the JACK server (status " + std::to_string (status) + ")");

    probe.client = client.get();

    const auto rate = jack_get_sample_rate (probe.client);
    probe.note = static_cast<unsigned char> (options.note);
    probe.velocity = static_cast<unsigned char> (options.velocity);
    probe.timebaseBpm = options.timebaseBpm;
    probe.noteOnFrame = static_cast<jack_nframes_t> (options.before * rate);
    probe.noteOffFrame = probe.noteOnFrame + static_cast<jack_nframes_t> (options.hold * rate);
    probe.totalFrames = probe.noteOffFrame + static_cast<jack_nframes_t> (options.after * rate);
    probe.recording.assign (2 * static_cast<size_t> (probe.totalFrames), 0.0f);

    probe.midiOut = jack_port_register (probe.client, "midi_out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    probe.inputs[0] = jack_port_register (probe.client, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    probe.inputs[1] = jack_port_register (probe.client, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    if (probe.midiOut == nullptr || probe.inputs[0] == nullptr || probe.inputs[1] == nullptr)
        return fail ("cannot register the probe's ports");

    jack_set_process_callback (probe.client, process, &probe);
    jack_set_xrun_callback (probe.client, countXrun, &probe);

    if (probe.timebaseBpm > 0.0 && jack_set_timebase_callback (probe.client, 0, provideTimebase, &probe) != 0)
        return fail ("cannot become the transport's timebase master");

    if (jack_activate (probe.client) != 0)
        return fail ("cannot activate the probe");

    if (probe.timebaseBpm > 0.0)
    {
        jack_transport_locate (probe.client, 0);
        jack_transport_start (probe.client);

        // Ready means rolling with bar, beat and tick, as any client sees it.
        const bool rolling = waitFor (options.timeout, [&]
        {
            jack_position_t position {};
            return jack_transport_query (probe.client, &position) == JackTransportRolling
                && (position.valid & JackPositionBBT) != 0;
        });
        if (! rolling)
            return fail ("the transport does not roll with the probe as its timebase master");
    }

    // The probe's ports exist now: a caller waiting for them may start the target.
    std::printf ("{\"ready\": true}\n");
    std::fflush (stdout);

    const auto targetPort = [&] (const char* port) { return options.target + ":" + port; };
    const bool targetUp = waitFor (options.timeout, [&]
    {
        return jack_port_by_name (probe.client, targetPort ("midi_in").c_str()) != nullptr
            && jack_port_by_name (probe.client, targetPort ("out_1").c_str()) != nullptr
            && jack_port_by_name (probe.client, targetPort ("out_2").c_str()) != nullptr;
    });
    if (! targetUp)
        return fail ("no ports " + targetPort ("midi_in") + ", out_1 and out_2 appeared");

    if (jack_connect (probe.client, jack_port_name (probe.midiOut), targetPort ("midi_in").c_str()) != 0)
        return fail ("cannot connect to " + targetPort ("midi_in"));

    for (int channel = 0; channel < 2; ++channel)
    {
        const auto source = targetPort (channel == 0 ? "out_1" : "out_2");

        if (options.connectAudio && jack_connect (probe.client, source.c_str(), jack_port_name (probe.inputs[channel])) != 0)
            return fail ("cannot connect " + source);

        if (! waitFor (options.timeout, [&] { return jack_port_connected_to (probe.inputs[channel], source.c_str()) != 0; }))
            return fail (source + " is not connected to the probe");
    }

    probe.recordingStarted.store (true);

    const auto seconds = static_cast<double> (probe.totalFrames) / rate;
    if (! waitFor (seconds + options.timeout, [&] { return probe.framesRecorded.load() >= probe.totalFrames; }))
        return fail ("the recording did not finish (is the server running?)");

    jack_deactivate (probe.client);
    const auto period = jack_get_buffer_size (probe.client);
    client.reset();
    probe.client = nullptr;

    if (auto* file = std::fopen (options.output.c_str(), "wb"))
    {
        const auto written = std::fwrite (probe.recording.data(), sizeof (float), probe.recording.size(), file);
        std::fclose (file);
        if (written != probe.recording.size())
            return fail ("cannot write " + options.output);
    }
    else
    {
        return fail ("cannot create " + options.output);
    }

    std::printf ("{\"sampleRate\": %u, \"period\": %u, \"frames\": %u, \"noteOnFrame\": %u, \"noteOffFrame\": %u, "
                 "\"note\": %d, \"velocity\": %d, \"xruns\": %d}\n",
                 rate, period, probe.totalFrames, probe.noteOnFrame, probe.noteOffFrame, options.note,
                 options.velocity, probe.xruns.load());
    return 0;
}
