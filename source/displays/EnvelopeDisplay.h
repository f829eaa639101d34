#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "engine/VoiceActivity.h"
#include "parameters/ParameterTable.h"
#include "appearance/Palette.h"

#include <functional>

class QuillmereAudioProcessor;

// The amplitude envelope, editable by dragging its handles and segments.
class EnvelopeDisplay : public juce::Component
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
    void drawVoiceMarkers (juce::Graphics&, const GraphGeometry&) const;

    QuillmereAudioProcessor& processor;
    std::function<bool (VoiceActivity&)> readVoiceActivity;
    mutable VoiceActivity voiceActivity;  // the latest copy the audio thread published
    juce::Colour accentColour { Palette::Envelope::accent };
    DragTarget hoverTarget = DragTarget::none;
    DragTarget activeTarget = DragTarget::none;
    juce::RangedAudioParameter* draggedParameter = nullptr;
    GraphGeometry dragGeometry;
    juce::Point<float> dragStart;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeDisplay)
};
