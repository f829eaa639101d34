#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cstdint>

// The MIDI the sequencer sends to another instrument (the "Quillmere MIDI"
// plug-in, and quillmere-cli render --midi-out): note-ons, note-offs, pedal
// and pitch wheel at sample positions within the block.
//
// It remembers every note it has turned on, per channel and key, so that any
// release, however it comes about, turns off exactly what is sounding and a
// note-off is never sent for a note that is not. It holds a fixed number of
// events and always keeps room for the note-offs (and pedal releases) of
// everything it has turned on: a note-on that would eat into that room is not
// sent at all, so no flood of input can leave a note hanging, and nothing here
// allocates.
class NoteOutput
{
public:
    // Fits the 2048 bytes JUCE's VST3 wrapper reserves for a block's MIDI
    // (nine bytes per three-byte event), so handing a block over never grows
    // the host's buffer on the audio thread.
    static constexpr int capacity = 224;
    static constexpr int numChannels = 16;
    static constexpr int numKeys = 128;

    struct Event
    {
        int samplePosition = 0;
        std::array<std::uint8_t, 3> bytes {};
        int size = 3;

        juce::MidiMessage toMessage() const { return juce::MidiMessage (bytes.data(), size, static_cast<double> (samplePosition)); }
    };

    // Starts collecting the events of a block. Events sent between blocks
    // (while the host prepares or releases the processor) are kept and go out
    // at the start of the next block.
    void beginBlock() noexcept;
    // The block's events stay readable until the next one begins or the next
    // event is sent outside a block.
    void endBlock() noexcept;

    // Channels 1 ... 16, keys and values 0 ... 127; out-of-range values are
    // clamped. Each returns whether the event was sent.
    bool noteOn (int channel, int key, int velocity, int samplePosition) noexcept;
    // Only a sounding note is turned off; one note-off per note-on.
    bool noteOff (int channel, int key, int velocity, int samplePosition) noexcept;
    bool sustainPedal (int channel, int value, int samplePosition) noexcept;
    bool pitchWheel (int channel, int value14Bit, int samplePosition) noexcept;
    // Any other message of one to three bytes, as it came (for a bypassed
    // block); nothing is remembered about it.
    bool passThrough (const std::uint8_t* data, int size, int samplePosition) noexcept;

    // Turns off every sounding note and lifts every pedal that is down.
    void releaseAll (int samplePosition) noexcept;

    bool isSounding (int channel, int key) const noexcept;
    int getNumSoundingNotes() const noexcept { return soundingNotes; }
    bool isPedalDown (int channel) const noexcept;

    int getNumEvents() const noexcept { return numEvents; }
    // True when events were sent after the last block ended (the host
    // released or prepared the processor): they go out with the next block.
    bool holdsEventsForNextBlock() const noexcept { return ! blockFinished && numEvents > 0; }
    const Event* begin() const noexcept { return events.data(); }
    const Event* end() const noexcept { return events.data() + numEvents; }

    // Replaces the buffer's contents with the block's events. The host's
    // buffer keeps its storage, so this allocates only if the host reserved
    // less than `capacity` events.
    void copyTo (juce::MidiBuffer&) const;

private:
    static int slot (int channel, int key) noexcept;
    void openIfFinished() noexcept;
    // Room for `count` more events beyond what releasing everything needs.
    bool hasRoomFor (int count) const noexcept;
    void append (int samplePosition, std::uint8_t status, int data1, int data2) noexcept;

    std::array<Event, capacity> events {};
    int numEvents = 0;
    bool blockFinished = false;

    std::array<std::uint16_t, numChannels * numKeys> sounding {};  // note-ons not yet turned off
    int soundingNotes = 0;
    std::array<bool, numChannels> pedalDown {};
    int pedalsDown = 0;
};
