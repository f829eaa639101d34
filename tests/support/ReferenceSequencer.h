#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <vector>

// An independent model of the MIDI the sequencer sends with the math engine
// on, written from the rules a user is told rather than from the processor's
// code: a held key starts the pattern at its own sample; a step lasts the
// rate's length at the block's tempo (kept as a running count of samples, so
// fractional lengths add up); an open step sends its note at the step's
// sample with the step's velocity factor times the root key's velocity, on
// the root key's channel, and ends it after the gate length, at the next
// step, or when the pattern stops; the newest held key is the root; a key
// pressed while others are held restarts the pattern only with "Reset On
// Note"; the pedal holds released keys; the pitch wheel passes through; the
// pattern restarts when the host starts playing, and what sounds ends when it
// stops. What a step holds (gate, note, velocity factor) comes from outside:
// the processor's math in the unit tests, quillmere-cli pattern in the host
// tests.
namespace reference
{
struct Step
{
    bool gate = false;
    int note = -1;
    float velocity = 0.0f;  // the step's factor, 0 ... 1
};

// The step at a position of the sequencer's cycle, keyed to a root.
using PatternLookup = std::function<Step (int counter, int root)>;

// A MIDI event of up to three bytes at an absolute sample.
struct SentEvent
{
    std::int64_t sample = 0;
    std::array<int, 3> bytes {};

    int status() const { return bytes[0] & 0xf0; }
    int channel() const { return (bytes[0] & 0x0f) + 1; }
    bool isNoteOn() const { return status() == 0x90 && bytes[2] > 0; }
    bool isNoteOff() const { return status() == 0x80 || (status() == 0x90 && bytes[2] == 0); }

    friend bool operator== (const SentEvent& a, const SentEvent& b) { return a.sample == b.sample && a.bytes == b.bytes; }

    friend std::ostream& operator<< (std::ostream& out, const SentEvent& e)
    {
        return out << "{" << e.sample << ": " << std::hex << e.bytes[0] << std::dec << " " << e.bytes[1] << " " << e.bytes[2] << "}";
    }
};

inline SentEvent noteOn (std::int64_t sample, int channel, int note, int velocity) { return { sample, { 0x90 | (channel - 1), note, velocity } }; }
inline SentEvent noteOff (std::int64_t sample, int channel, int note) { return { sample, { 0x80 | (channel - 1), note, 0 } }; }

// Note-ons minus note-offs per (channel, key), keeping only the unbalanced
// ones: what would still sound after these events.
inline std::map<std::pair<int, int>, int> unbalancedNotes (const std::vector<SentEvent>& events)
{
    std::map<std::pair<int, int>, int> counts;
    for (const auto& event : events)
    {
        if (event.isNoteOn())
            ++counts[{ event.channel(), event.bytes[1] }];
        else if (event.isNoteOff())
            --counts[{ event.channel(), event.bytes[1] }];
    }
    std::erase_if (counts, [] (const auto& entry) { return entry.second == 0; });
    return counts;
}

// The MIDI velocity of a step: its factor times the key's velocity (as the
// instrument scales its voice), as 0 ... 127, rounded half to even, at least 1.
inline int stepVelocity (float stepFactor, int keyVelocity)
{
    const float scaled = stepFactor * (static_cast<float> (keyVelocity) / 127.0f);
    const double value = 127.0 * static_cast<double> (scaled);
    const double rounded = std::nearbyint (value);  // the default rounding mode: half to even
    return std::clamp (static_cast<int> (rounded), 1, 127);
}

struct Settings
{
    double sampleRate = 48000.0;
    double stepQuarterNotes = 0.25;
    float gate = 0.72f;
    int cycleLength = 16;
    bool resetOnNote = true;
};

class Sequencer
{
public:
    Sequencer (Settings s, PatternLookup lookup) : settings (s), pattern (std::move (lookup)) {}

    // One input event within a block: a note-on, note-off, pedal or pitch wheel.
    struct Input
    {
        int offset = 0;
        std::array<int, 3> bytes {};
    };

    // Runs one block of `length` samples at `bpm` with the host playing or
    // not; what it sends is appended to `sent`. Input events are at offsets
    // 0 ... length - 1, in order.
    void processBlock (int length, const std::vector<Input>& inputs, double bpm, bool playing, std::vector<SentEvent>& sent)
    {
        out = &sent;
        position = blockStart;

        if (playing && ! wasPlaying && anyHeld())
            restart();
        if (! playing && wasPlaying)
            endNote();
        wasPlaying = playing;

        const double samplesPerStep = settings.sampleRate * 60.0 / std::clamp (bpm, 20.0, 400.0) * settings.stepQuarterNotes;
        auto input = inputs.begin();

        for (int i = 0; i < length; ++i)
        {
            position = blockStart + i;
            for (; input != inputs.end() && input->offset <= i; ++input)
                handle (*input);
            tick (samplesPerStep);
        }

        blockStart += length;
    }

private:
    struct Key
    {
        int channel = 1;
        int velocity = 0;
        std::uint64_t arrival = 0;
        bool down = true;  // false: held only by the pedal
    };

    bool anyHeld() const { return ! keys.empty(); }

    int newestKey() const
    {
        return std::max_element (keys.begin(), keys.end(), [] (const auto& a, const auto& b) { return a.second.arrival < b.second.arrival; })->first;
    }

    void send (SentEvent event) { out->push_back (event); }

    void endNote()
    {
        if (soundingNote < 0)
            return;
        send (noteOff (position, soundingChannel, soundingNote));
        soundingNote = -1;
    }

    void restart()
    {
        endNote();
        running = true;
        counter = -1;
        untilNextStep = 0.0;
        gateRemaining = 0.0;
    }

    void stop()
    {
        endNote();
        running = false;
    }

    void handle (const Input& input)
    {
        const int status = input.bytes[0] & 0xf0;
        const int channel = (input.bytes[0] & 0x0f) + 1;

        if (status == 0x90 && input.bytes[2] > 0)
        {
            const bool another = anyHeld();
            keys[input.bytes[1]] = { channel, input.bytes[2], ++arrivals, true };
            if (! another || settings.resetOnNote)
                restart();
        }
        else if (status == 0x80 || status == 0x90)
        {
            const auto key = keys.find (input.bytes[1]);
            if (key == keys.end() || ! key->second.down)
                return;
            if (pedalDown)
                key->second.down = false;
            else
                keys.erase (key);
            if (! anyHeld())
                stop();
        }
        else if (status == 0xb0 && input.bytes[1] == 64)
        {
            pedalDown = input.bytes[2] >= 64;
            if (pedalDown)
                return;
            std::erase_if (keys, [] (const auto& key) { return ! key.second.down; });
            if (! anyHeld())
                stop();
        }
        else if (status == 0xe0)
        {
            send ({ position, input.bytes });
        }
    }

    void tick (double samplesPerStep)
    {
        if (! running && anyHeld())
            restart();
        if (! running)
            return;

        if (gateRemaining <= 0.0)
            endNote();

        if (untilNextStep <= 0.0)
        {
            const int root = newestKey();
            endNote();
            counter = (counter + 1) % settings.cycleLength;
            const auto step = pattern (counter, root);
            const auto& key = keys.at (root);

            if (step.gate)
            {
                send (noteOn (position, key.channel, step.note, stepVelocity (step.velocity, key.velocity)));
                soundingNote = step.note;
                soundingChannel = key.channel;
                gateRemaining = std::max (1.0, static_cast<double> (settings.gate) * samplesPerStep);
            }
            else
            {
                gateRemaining = 0.0;
            }

            untilNextStep += std::max (1.0, samplesPerStep);
        }

        untilNextStep -= 1.0;
        gateRemaining -= 1.0;
    }

    Settings settings;
    PatternLookup pattern;
    std::vector<SentEvent>* out = nullptr;

    std::map<int, Key> keys;
    std::uint64_t arrivals = 0;
    bool pedalDown = false;
    bool running = false;
    bool wasPlaying = false;
    int counter = -1;
    double untilNextStep = 0.0;
    double gateRemaining = 0.0;
    int soundingNote = -1;
    int soundingChannel = 1;
    std::int64_t blockStart = 0;
    std::int64_t position = 0;
};
} // namespace reference
