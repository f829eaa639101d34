#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/PluginProcessor.h"
#include "displays/EnvelopeDisplay.h"
#include "displays/EquationDisplay.h"
#include "displays/FilterDisplay.h"
#include "displays/Knob.h"
#include "displays/OscilloscopeDisplay.h"
#include "displays/PatternView.h"
#include "displays/SineDisplay.h"
#include "editor/AboutOverlay.h"
#include "editor/EditorHeader.h"
#include "editor/LayeredBackground.h"
#include "editor/TabStrip.h"
#include "editor/pages/CorePage.h"
#include "editor/pages/EnvelopePage.h"
#include "editor/pages/FamilyPage.h"
#include "editor/pages/FilterPage.h"
#include "editor/pages/OscilloscopePage.h"
#include "editor/pages/SharedViews.h"
#include "editor/pages/SynthFxPage.h"

#include <array>
#include <memory>

// The instrument's window: a 1180 × 772 design canvas scaled uniformly to the
// window, a tab strip of ten pages, a header, and the pages with the views
// that show the mathematics and the sound live. Every control is bound to one
// parameter; the editor keeps no copy of any value.
//
// An open editor costs what it shows: the static parts of the page on show
// are one background image (LayeredBackground), a timer tick repaints only the
// views whose picture changed, and only their changed part where that is
// simple, and the timer runs at 30 frames a second only while something moves.
class QuillmereAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      private juce::Timer,
                                      private juce::AudioProcessorListener
{
public:
    static constexpr int designWidth = 1180;
    static constexpr int designHeight = 772;
    static constexpr float contentOffsetY = 52.0f;  // content origin below the tab origin

    enum class Page { core, waves, geometry, sequences, chaos, bitwise, oscilloscope, synthFx, envelope, filter };
    static constexpr int numPages = 10;

    // The views under the names the editor has always given them.
    using Knob = ::Knob;
    using EquationDisplay = ::EquationDisplay;
    using SineDisplay = ::SineDisplay;
    using OscilloscopeDisplay = ::OscilloscopeDisplay;
    using EnvelopeDisplay = ::EnvelopeDisplay;
    using FilterDisplay = ::FilterDisplay;
    using AboutOverlay = ::AboutOverlay;

    explicit QuillmereAudioProcessorEditor (QuillmereAudioProcessor&);
    ~QuillmereAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    void switchToPage (Page);
    Page getCurrentPage() const noexcept { return currentPage; }

    // One tick of the timer: views, formula texts, enablement and the status
    // line follow the processor. Says whether a view's picture changed. Tools
    // that render the editor without a running message loop call it directly.
    bool refreshFromProcessor();

    // The timer's period: a frame (33 ms) while something moves and for a
    // second after, then an idle poll (100 ms) until the next change.
    static constexpr int frameIntervalMs = 33;
    static constexpr int idleIntervalMs = 100;
    static constexpr juce::uint32 settleMs = 1000;
    int getRefreshIntervalMs() const noexcept { return getTimerInterval(); }

    // The timer's tick at a given time on the millisecond counter: refreshes
    // and chooses the next period. Tests drive it with a clock of their own.
    void tickAt (juce::uint32 milliseconds);

    // The background image's renders so far; for tests and measurements.
    int getBackgroundRenderCount() const noexcept { return background.getRenderCount(); }

    // Without the background image every component paints all of itself;
    // the picture is the same, only slower. For comparisons.
    void setBackgroundImageEnabled (bool enabled);

    // Paints one titled panel of a page.
    void drawModule (juce::Graphics&, juce::Rectangle<float> area, const juce::String& title, juce::Colour accent) const;
    void drawFamilyPage (juce::Graphics&, const juce::String& familyWord, juce::Colour accent) const;
    void syncActiveFormulaSelector();
    void updateFormulaInformation();

private:
    void timerCallback() override;
    void wake();

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // The window's own picture under the pages: gradient, tab strip, rule.
    void paintWindow (juce::Graphics&) const;

    void resetAllParameters();
    void updateStatusLine();
    EditorPage& pageFor (Page) noexcept;

    // Places the design canvas in the window: from tab-strip coordinates, or
    // from content coordinates (the canvas below the tab strip).
    juce::AffineTransform getCanvasTransform (bool contentOrigin) const noexcept;

    QuillmereAudioProcessor& processorRef;
    Page currentPage = Page::core;

    // The content area (header and pages) and the tab strip are each scaled
    // as a whole. They take separate transforms because the strip sits above
    // the content's origin: under one shared parent the two offsets would be
    // added in a different order, and at some window sizes that moves a
    // rounding and with it a pixel.
    juce::Component canvas;
    TabStrip tabStrip;

    SharedViews shared { processorRef };
    CorePage corePage { processorRef };
    std::array<std::unique_ptr<FamilyPage>, 5> familyPages;
    OscilloscopePage oscilloscopePage { processorRef };
    SynthFxPage synthFxPage { processorRef };
    EnvelopePage envelopePage { processorRef };
    FilterPage filterPage { processorRef };
    EditorHeader header { processorRef };

    std::unique_ptr<AboutOverlay> aboutOverlay;

    LayeredBackground background;
    juce::uint32 lastMovement = 0;
    int statusFamily = -1, statusFormula = -1;  // what the status line shows

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereAudioProcessorEditor)
};
