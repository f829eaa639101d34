#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A tempo as the standalone's title bar shows it, "120.0 BPM". Dragged up or
// down it moves in whole beats per minute, in tenths with Shift held; the
// mouse wheel does the same a step per notch; a double-click opens it for
// typing. Every tempo chosen is held within the range the instrument plays
// at and rounded to the tenth it shows, then handed to onTempoChosen. A
// tempo followed from elsewhere (a JACK timebase master) is shown greyed and
// cannot be changed here.
class TempoField final : public juce::Label
{
public:
    explicit TempoField (std::function<void (double)> onTempoChosen);

    void showOwnTempo (double bpm);
    void showFollowedTempo (double bpm);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

private:
    static juce::String formatTempo (double bpm);

    juce::TextEditor* createEditorComponent() override;
    void editorShown (juce::TextEditor*) override;
    void textWasEdited() override;

    void followingChanged();
    void show (double bpm, bool followed);
    void choose (double bpm);

    std::function<void (double)> onTempoChosen;
    double tempo;
    bool following = false;

    // A drag counts from where it began, or from where Shift was last
    // pressed or released, so that changing the step never makes a jump.
    double dragStartTempo;
    float dragStartY = 0.0f;
    bool dragIsFine = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoField)
};
