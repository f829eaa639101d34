#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "displays/StaticLayer.h"
#include "pattern/PatternSnapshot.h"

class QuillmereAudioProcessor;

#include <array>
#include <optional>
#include <cstdint>

// The XY math scope: a round phosphor screen plotting each played step's
// scope coordinate, with a fading trail of the latest steps and a head-up
// display. The scope keeps its own trail: the editor's timer hands it the
// processor's pattern, and painting only reads what the scope stored. The
// bezel, the screen and its grid are the static layer; the rest is repainted
// when a step arrives or a setting moves, never on a tick that changed nothing.
class OscilloscopeDisplay : public juce::Component,
                            public StaticLayer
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
    void paintStaticLayer (juce::Graphics&) const override;

    // One tick of the editor's timer while the scope is on show: a scope
    // switched off forgets its trail, a frozen one keeps everything, and
    // otherwise the processor's latest pattern is followed. Says whether the
    // picture changed and was repainted.
    bool followProcessor();

    // Adopts the snapshot as the picture. A new pattern (another version,
    // family, formula, step count or root note) empties the trail; the same
    // pattern appends its live step, once per step. Says whether the picture
    // changed and was repainted.
    bool followSnapshot (const Snapshot&);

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
    // Everything a paint reads, to tell whether a tick changed the picture;
    // the paint draws from the copy it took.
    struct Inputs
    {
        bool enabled = false, live = true;
        int noteFormat = 0, lengthIndex = 0, style = 0;
        float gain = 0.0f, persistence = 0.0f, pointSize = 0.0f;
        int family = 0, formula = 0, liveNote = -1, trailHead = -1, trailCount = 0;
        std::uint32_t liveXBits = 0, liveYBits = 0;  // bit for bit: a NaN is no change
        bool hasNotes = false;
        std::uint64_t trailSignature = 0;
        bool operator== (const Inputs&) const = default;
    };

    Snapshot shownSnapshot() const;
    Inputs readInputs() const;
    bool repaintIfChanged();

    QuillmereAudioProcessor& processor;
    std::optional<Inputs> painted;  // nothing before the first paint
    Snapshot snapshot;
    std::array<TrailPoint, trailCapacity> trail {};
    int trailHead = -1;
    int trailCount = 0;
    int lastTrailStep = -1;
    std::uint64_t trailSignature = 0;
};
