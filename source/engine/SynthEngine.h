#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "concurrency/TripleBuffer.h"
#include "engine/KeyState.h"
#include "engine/MidiRouter.h"
#include "engine/PatternPublisher.h"
#include "engine/SongGrid.h"
#include "engine/StepSequencer.h"
#include "engine/Transport.h"
#include "engine/VoicePublisher.h"
#include "parameters/RuntimeParameters.h"
#include "sound/OutputStage.h"
#include "sound/StereoDelay.h"
#include "sound/VoiceBank.h"
#include "tuning/KeyboardTuning.h"

#include <atomic>

// The instrument without a host: MIDI and a transport in, sound and MIDI out.
// It owns its parts (keys, step clock, voices, delay, output stage, MIDI
// output, the published pattern), which know nothing of each other; the
// engine passes each event between them. The processor copies the parameters
// into `parameters()` before each block; tools and tests may fill the record
// themselves.
//
// Audio thread: prepare, release, process, processBypassed (the host calls
// the first two while no block runs). Any thread: requestReset, the snapshot
// and the peak; setTuning from one thread at a time.
class SynthEngine
{
public:
    enum class Output
    {
        sound,  // the instrument: voices and effects; the MIDI is collected, not sent
        midi    // the MIDI plug-in: the notes are the output, nothing sounds
    };

    explicit SynthEngine (Output);

    RuntimeParameters& parameters() noexcept { return runtime; }
    const RuntimeParameters& parameters() const noexcept { return runtime; }

    // Allocates; the parameters are read as the starting point of every smoother.
    void prepare (double sampleRate, int maximumBlockSize);
    // The same silence as PANIC; the MIDI output's note-offs go out at the
    // start of the next block.
    void release() noexcept;

    // One block. The buffer is overwritten; the MIDI plug-in's buffer is
    // replaced by the notes it sends.
    void process (juce::AudioBuffer<float>&, juce::MidiBuffer&, const Transport&) noexcept;
    // Bypassed, the instrument is silent and the MIDI plug-in passes its
    // input through; what either was playing ends first, the keys and pedal
    // are released, and what passed through ends when it comes back.
    void processBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) noexcept;

    // Everything stops and empties at the start of the next block (PANIC,
    // RESET, a restored state or a loaded preset).
    void requestReset() noexcept { resetRequested.store (true); }
    bool isResetPending() const noexcept { return resetRequested.load(); }

    // The tuning the voices and patterns play from the next block on (the
    // default record: twelve equal steps, no tuning loaded). Callers on
    // several threads take turns; the audio thread never waits for one.
    void setTuning (const KeyboardTuning& tuning) { tuningHandover.publish (tuning); }
    // The tuning the last block played: audio thread, or between blocks.
    const KeyboardTuning& tuning() const noexcept { return keyboardTuning; }

    PatternSnapshot patternSnapshot() const noexcept { return publisher.snapshot(); }
    float getOutputPeak() const noexcept { return outputStage.getPeak(); }
    // The voices as the last block left them; false (and `copy` untouched)
    // when the audio thread was publishing through every try.
    bool readVoiceActivity (VoiceActivity& copy) const noexcept { return voicePublisher.read (copy); }

    // The parts, for the tools and tests that look inside.
    const KeyState& keys() const noexcept { return keyState; }
    const StepSequencer& sequencer() const noexcept { return stepSequencer; }
    VoiceBank& voices() noexcept { return voiceBank; }
    const VoiceBank& voices() const noexcept { return voiceBank; }
    StereoDelay& delay() noexcept { return stereoDelay; }
    const StereoDelay& delay() const noexcept { return stereoDelay; }
    OutputStage& output() noexcept { return outputStage; }
    const NoteOutput& noteOutput() const noexcept { return router.getOutput(); }
    double getSampleRate() const noexcept { return sampleRate; }
    // The voice of the step being played, or -1 between gates.
    int getStepVoice() const noexcept { return stepVoice; }

private:
    void resetAll() noexcept;
    void handleMessage (const juce::uint8* data, int size) noexcept;
    void noteOn (int note, float velocity, int channel) noexcept;
    void noteOff (int note, int releaseVelocity, int channel) noexcept;
    void sustainPedal (int value, int channel) noexcept;
    void allNotesOff() noexcept;
    void switchMathEngine (bool on) noexcept;
    void takeNewTuning() noexcept;
    void handOverHeldKeys() noexcept;

    // The step clock's measures for one block.
    struct StepTiming
    {
        double samplesPerStep = 1.0;
        double stepAdvance = 1.0;     // the free clock's step, at least a sample
        double swingSamples = 0.0;    // how late the second step of a pair starts on the free clock
        int cycleLength = 1;
    };

    void followTransport (const Transport&, int numSamples) noexcept;
    void alignToGrid() noexcept;
    void startSequencer (bool forceRestart) noexcept;
    void stopSequencer() noexcept;
    void releaseStepVoice() noexcept;
    void advanceSequencer (const StepTiming&) noexcept;
    void playStep (int root, const StepTiming&) noexcept;

    const Output outputKind;
    RuntimeParameters runtime;
    double sampleRate = 44100.0;

    // The audio thread's tuning, and the way a new one reaches it.
    KeyboardTuning keyboardTuning;
    TripleBuffer<KeyboardTuning> tuningHandover;

    KeyState keyState;
    StepSequencer stepSequencer;
    VoiceBank voiceBank { runtime, keyboardTuning };
    StereoDelay stereoDelay { runtime };
    OutputStage outputStage { runtime };
    MidiRouter router;
    PatternPublisher publisher { runtime, &keyboardTuning };
    VoicePublisher voicePublisher;

    int stepVoice = -1;          // the voice of the step being played, or -1
    int currentSample = 0;       // of the block, for what the MIDI events start
    bool hostWasPlaying = false;

    // The host's grid, while the steps follow it: this block's, the line the
    // running pattern plays next (-1 before it is known), and where the
    // previous block on the grid said this one would begin, to tell a jump or
    // a loop from the host's own rounding.
    SongGrid grid;
    bool onGrid = false;
    bool wasOnGrid = false;
    std::int64_t nextGridLine = -1;
    double expectedQuarterNotes = 0.0;
    double gridStepQuarterNotes = 0.0;
    bool bypassed = false;
    bool lastMathEnabled = false;
    std::atomic<bool> resetRequested { false };
};
