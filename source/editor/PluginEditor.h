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
class QuillmereAudioProcessorEditor : public juce::AudioProcessorEditor,
                                      private juce::Timer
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
    void resized() override;

    void switchToPage (Page);
    Page getCurrentPage() const noexcept { return currentPage; }

    // One tick of the 33 ms timer: views, formula texts, enablement and the
    // status line follow the processor. Tools that render the editor without
    // a running message loop call it directly.
    void refreshFromProcessor();

    // Paints one titled panel of a page.
    void drawModule (juce::Graphics&, juce::Rectangle<float> area, const juce::String& title, juce::Colour accent) const;
    void drawFamilyPage (juce::Graphics&, const juce::String& familyWord, juce::Colour accent) const;
    void syncActiveFormulaSelector();
    void updateFormulaInformation();

private:
    void timerCallback() override;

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereAudioProcessorEditor)
};
