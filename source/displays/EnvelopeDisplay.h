#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/VoiceActivity.h"
#include "parameters/ParameterTable.h"
#include "appearance/Palette.h"
#include "displays/StaticLayer.h"

#include <functional>

class QuillmereAudioProcessor;

// The amplitude envelope, editable by dragging its handles and segments, with
// a dot for every sounding voice where it is on its way through the envelope.
// The card, its grid, the shape and its handles are the static layer; while
// voices sound, each tick repaints only the dots that moved.
class EnvelopeDisplay : public juce::Component,
                        public StaticLayer
{
public:
    // Target k >= 1 edits the k-th of attack, decay, sustain and release.
    enum class DragTarget { none = 0, attack, decay, sustain, release };

    // Pixel positions of the graph in component coordinates, and the
    // clamped envelope values they were computed from.
    struct GraphGeometry
    {
        juce::Rectangle<float> bounds, graph, labelArea;
        float attack = specOf (ParameterIndex::attack).defaultValue;
        float decay = specOf (ParameterIndex::decay).defaultValue;
        float sustain = specOf (ParameterIndex::sustain).defaultValue;
        float release = specOf (ParameterIndex::release).defaultValue;
        float startX = 0.0f, attackX = 0.0f, decayX = 0.0f, sustainEndX = 0.0f, endX = 0.0f;
        float bottomY = 0.0f, topY = 0.0f, sustainY = 0.0f;
        juce::Point<float> start, peak, decayEnd, sustainEnd, end;
    };

    explicit EnvelopeDisplay (QuillmereAudioProcessor&);

    // Where the voice markers come from: the engine's published voices,
    // unless another source is given (a test's fixed voices). The source
    // fills its argument and says whether it could.
    void setVoiceActivitySource (std::function<bool (VoiceActivity&)> source);
    ~EnvelopeDisplay() override;

    void paint (juce::Graphics&) override;
    void paintStaticLayer (juce::Graphics&) const override;
    std::uint64_t getStaticLayerKey() const override;

    // One tick of the editor's timer: reads the voices and repaints the dots
    // that moved, or the whole picture when the envelope itself changed.
    // Says whether anything was repainted.
    bool followProcessor();
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    GraphGeometry createGeometry() const;
    DragTarget findDragTarget (juce::Point<float>, const GraphGeometry&) const;

    DragTarget getHoverTarget() const noexcept { return hoverTarget; }
    DragTarget getActiveTarget() const noexcept { return activeTarget; }

private:
    void updateDraggedParameter (juce::Point<float>);
    void updateCursorForTarget (DragTarget);
    void drawHandle (juce::Graphics&, const GraphGeometry&, juce::Point<float>, const char* letter, DragTarget) const;

    // A sounding voice's dot: where, in which colour, how bright.
    struct VoiceDot
    {
        juce::Point<float> position;
        juce::Colour colour;
        float strength = 0.0f;
        bool operator== (const VoiceDot&) const = default;
    };

    struct VoiceDots
    {
        std::array<VoiceDot, VoiceActivity::numVoices> dots {};
        size_t count = 0;
        bool operator== (const VoiceDots&) const = default;
    };

    // The envelope's shape as drawn, to tell a moved envelope from moved dots.
    struct Shape
    {
        juce::Rectangle<float> bounds;
        float attack = 0.0f, decay = 0.0f, sustain = 0.0f, release = 0.0f;
        bool operator== (const Shape&) const = default;
    };

    static Shape shapeOf (const GraphGeometry&) noexcept;
    VoiceDots placeVoiceDots (const GraphGeometry&) const;
    static void drawVoiceDots (juce::Graphics&, const VoiceDots&);

    QuillmereAudioProcessor& processor;
    std::function<bool (VoiceActivity&)> readVoiceActivity;
    VoiceActivity voiceActivity;  // the latest copy the audio thread published, as of the last tick
    VoiceDots paintedDots;
    Shape paintedShape;
    juce::Colour accentColour { Palette::Envelope::accent };
    DragTarget hoverTarget = DragTarget::none;
    DragTarget activeTarget = DragTarget::none;
    juce::RangedAudioParameter* draggedParameter = nullptr;
    GraphGeometry dragGeometry;
    juce::Point<float> dragStart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeDisplay)
};
