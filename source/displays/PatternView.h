#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "displays/StaticLayer.h"
#include "pattern/PatternSnapshot.h"

class QuillmereAudioProcessor;

#include <functional>

// The generated pattern as a curve with notes, gates and velocities, and the
// handle from which one cycle of it is dragged out as a MIDI file. The card
// and its grid are the static layer; the editor's timer hands the view the
// latest pattern, and a step that moves repaints only the playhead and the
// two note cells it leaves and enters.
class PatternView : public juce::Component,
                    public StaticLayer
{
public:
    using Snapshot = PatternSnapshot;

    // Removes export files older than a day, so that dropped files do not
    // pile up in the temporary folder.
    explicit PatternView (QuillmereAudioProcessor&);

    void paint (juce::Graphics&) override;
    void paintStaticLayer (juce::Graphics&) const override;

    // One tick of the editor's timer: takes the source's latest pattern and
    // repaints what it changed; says whether anything was repainted.
    bool followSource();

    // The pattern the view paints: the source's, as of the last tick.
    const Snapshot& getShownSnapshot() const noexcept { return shown; }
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

    // Repaints the playhead and the note cell of the snapshot's live step.
    void repaintLiveStep (const Snapshot&);

    std::function<Snapshot()> snapshotSource;
    Snapshot shown;
    bool hovered = false;
    bool armed = false;
    bool dragging = false;
    juce::Point<float> pressPosition;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternView)
};
