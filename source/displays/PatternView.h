#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "pattern/PatternSnapshot.h"

class QuillmereAudioProcessor;

#include <functional>

// The generated pattern as a curve with notes, gates and velocities, and the
// handle from which one cycle of it is dragged out as a MIDI file.
class PatternView : public juce::Component
{
public:
    using Snapshot = PatternSnapshot;

    // Removes export files older than a day, so that dropped files do not
    // pile up in the temporary folder.
    explicit PatternView (QuillmereAudioProcessor&);

    void paint (juce::Graphics&) override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // Writes one cycle of the snapshot's pattern as a new file in the
    // export folder; an empty File when nothing was written.
    juce::File createMidiExportFile (const Snapshot&) const;

    // The export folder beneath the temporary folder; not created here.
    static juce::File getMidiExportDirectory();

    // The export button in component coordinates: 102 x 25 in the card's
    // bottom-right corner.
    juce::Rectangle<float> getExportButtonBounds() const noexcept;

    // The button's label: why a drag cannot start, or what it does.
    static juce::String getExportButtonText (const Snapshot&, bool isDragging);

    // Where the view takes its pattern from: the engine's published pattern,
    // unless another source (a preview, a test's fixed pattern) is given.
    void setSnapshotSource (std::function<Snapshot()> source);

    bool isExportHovered() const noexcept { return hovered; }
    bool isExportArmed() const noexcept { return armed; }
    bool isExportDragging() const noexcept { return dragging; }

    // Hands the files to the operating system's drag and drop and says
    // whether the drag started; onFinished runs when it ends. Replaceable
    // so that tests can follow a drag without a window system.
    std::function<bool (const juce::StringArray& files, std::function<void()> onFinished)> startFileDrag;

private:
    void startExportDrag();
    void repaintExportButton();

    std::function<Snapshot()> snapshotSource;
    bool hovered = false;
    bool armed = false;
    bool dragging = false;
    juce::Point<float> pressPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternView)
};
