#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "displays/StaticLayer.h"
#include "editor/LookAndFeel.h"
#include "editor/pages/ControlSet.h"
#include "editor/pages/TuningReadout.h"
#include "tuning/ScalaError.h"
#include "tuning/TuningSource.h"

#include <cstdint>
#include <memory>
#include <optional>

class QuillmereAudioProcessor;

// The TUNING strip of the SYNTH / FX page: Scala files loaded into the
// project, the way back to twelve equal steps, the switch that puts the
// patterns on the tuning's degrees, and a read-out of what plays and of what
// was refused. It covers the strip's panel (the page paints the panel) and
// lets the clicks between its parts through; its static layer is the rule
// between the controls and the read-out.
class TuningPanel : public juce::Component,
                    public StaticLayer
{
public:
    explicit TuningPanel (QuillmereAudioProcessor&);
    ~TuningPanel() override;

    // What LOAD .SCL and LOAD .KBM do with the file the user picked. A scale
    // keeps the loaded mapping while the mapping fits it (the standard one
    // otherwise, with a note); a mapping joins the scale that plays.
    // A refused file leaves the tuning as it was and shows as a warning until
    // the tuning next changes. Each says whether the file was taken.
    bool loadScale (const juce::File&);
    bool loadMapping (const juce::File&);

    // 12-TET: twelve equal steps, no files.
    void resetToEqualSteps();

    // One tick of the editor's timer. The tuning can change behind the
    // panel's back (a host restoring a project, another window), so the
    // read-out and the enablement follow the project's tuning version. Says
    // whether the read-out was repainted.
    bool refreshFromProcessor();

    const TuningReadout& getReadout() const noexcept { return readout; }

    void paint (juce::Graphics&) override;
    void paintStaticLayer (juce::Graphics&) const override;

private:
    enum class FileKind { scale, mapping };

    void choose (FileKind);
    bool load (FileKind, const juce::File&);
    std::optional<ScalaError> loadScaleKeepingMapping (TuningSource scale, std::optional<juce::String>& note);
    bool showTuning();

    struct Refusal
    {
        juce::String message;
        std::uint64_t tuningVersion;  // the tuning it was refused against
    };

    QuillmereAudioProcessor& processor;

    // Declared before the buttons, so the look-and-feel outlives them.
    juce::SharedResourcePointer<CindralButtonLookAndFeel> buttonLookAndFeel;
    juce::TextButton scaleButton { "LOAD .SCL" }, mappingButton { "LOAD .KBM" }, equalStepsButton { "12-TET" };
    ControlSet controls;
    TuningReadout readout;
    std::unique_ptr<juce::FileChooser> chooser;

    std::optional<std::uint64_t> shownVersion;
    std::optional<Refusal> refusal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TuningPanel)
};
