#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "pattern/PatternSnapshot.h"

class QuillmereAudioProcessor;

#include <array>
#include <cstdint>

// The XY math scope: a round phosphor screen plotting each played step's
// scope coordinate, with a fading trail of the latest steps and a head-up
// display. The scope keeps its own trail: the editor's timer hands it the
// processor's pattern, and painting only reads what the scope stored.
class OscilloscopeDisplay : public juce::Component
{
public:
    using Snapshot = PatternSnapshot;

    static constexpr int trailCapacity = 128;

    struct TrailPoint
    {
        int step = -1;
        int note = -1;
        float x = 0.0f, y = 0.0f;
        bool valid = false;
    };

    explicit OscilloscopeDisplay (QuillmereAudioProcessor&);
    void paint (juce::Graphics&) override;

    // One tick of the editor's timer while the scope is on show: a scope
    // switched off forgets its trail, a frozen one keeps everything, and
    // otherwise the processor's latest pattern is followed.
    void followProcessor();

    // Adopts the snapshot as the picture. A new pattern (another version,
    // family, formula, step count or root note) empties the trail; the same
    // pattern appends its live step, once per step.
    void followSnapshot (const Snapshot&);

    // Appends a point at the ring's head, dropping the oldest of a full ring.
    void addPoint (const TrailPoint&);

    // Forgets the trail: the count drops to zero and the next point starts
    // the ring at index 0. The entries themselves are left as they are.
    void clearTrail() noexcept;

    // The snapshot painted from now on; the trail stays as it is.
    void showSnapshot (const Snapshot&);

    const Snapshot& getSnapshot() const noexcept { return snapshot; }
    const std::array<TrailPoint, trailCapacity>& getTrail() const noexcept { return trail; }
    int getTrailHead() const noexcept { return trailHead; }
    int getTrailCount() const noexcept { return trailCount; }
    int getLastTrailStep() const noexcept { return lastTrailStep; }
    std::uint64_t getTrailSignature() const noexcept { return trailSignature; }

private:
    QuillmereAudioProcessor& processor;
    Snapshot snapshot;
    std::array<TrailPoint, trailCapacity> trail {};
    int trailHead = -1;
    int trailCount = 0;
    int lastTrailStep = -1;
    std::uint64_t trailSignature = 0;
};
