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
#include "editor/LookAndFeel.h"

#include <array>
#include <memory>
#include <vector>

// The instrument's window: a 1180 × 772 design canvas scaled uniformly to the
// window, a tab strip of ten pages, a header, and the views that show the
// mathematics and the sound live. Every control is bound to one parameter; the
// editor keeps no copy of any value.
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
    using MathDisplay = PatternView;
    using SineDisplay = ::SineDisplay;
    using OscilloscopeDisplay = ::OscilloscopeDisplay;
    using EnvelopeDisplay = ::EnvelopeDisplay;
    using FilterDisplay = ::FilterDisplay;
    using AboutOverlay = ::AboutOverlay;

    //==============================================================================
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

    void configureCombo (juce::ComboBox&, const juce::StringArray& items, const char* parameterId);
    void configureToggle (juce::TextButton&, const juce::String& text, const char* parameterId);
    void attachKnob (Knob&, const char* parameterId);
    void configureCaption (juce::Label&, const juce::String& text);

    void resetAllParameters();
    void handleActiveFormulaChange();
    void applyOscillator2Enablement();
    void applyEnablementRules();
    void updateStatusLine();
    void placeInContent (juce::Component&, juce::Rectangle<int> bounds, float scale, float offsetX, float offsetY);
    void layoutPageControls();
    void updatePageVisibility();

    int getActiveFamily() const;
    int getActiveFormula (int family) const;
    float readParameter (const char* parameterId, float fallback) const;

    // Kept alive by every open editor, so several instances share them.
    juce::SharedResourcePointer<CindralButtonLookAndFeel> buttonLookAndFeel;
    juce::SharedResourcePointer<CindralComboLookAndFeel> comboLookAndFeel;

    QuillmereAudioProcessor& processorRef;
    Page currentPage = Page::core;

    juce::Label titleLabel, statusLabel;
    juce::TextButton resetButton { "RESET" }, panicButton { "PANIC" }, aboutButton { "ABOUT" };
    std::array<juce::TextButton, numPages> tabButtons;
    Knob outputKnob { "OUTPUT", juce::Colour (0xffdcb26c), Knob::ValueKind::decibels };

    MathDisplay mathDisplay { processorRef };
    EquationDisplay equationDisplay { processorRef };
    SineDisplay sineDisplay { processorRef };
    OscilloscopeDisplay scopeDisplay { processorRef };
    EnvelopeDisplay envelopeDisplay { processorRef };
    FilterDisplay filterDisplay { processorRef };

    // CORE (and, for the engine and timing group, OSCILLOSCOPE)
    juce::ComboBox familyCombo, activeFormulaCombo;
    juce::ComboBox scaleCombo, rateCombo, traversalCombo, wrapCombo, pitchSourceCombo, gateSourceCombo, velocitySourceCombo;
    juce::Label activeFamilyCaption, activeFormulaCaption;
    juce::Label formulaDescriptionLabel, controlGuideLabel;
    juce::Label scaleCaption, rateCaption, traversalCaption, wrapCaption, pitchSourceCaption, gateSourceCaption, velocitySourceCaption;
    juce::TextButton mathEngineToggle, resetOnNoteToggle;
    Knob stepsKnob { "STEPS", juce::Colour (0xff52baff), Knob::ValueKind::integer };
    Knob rangeKnob { "RANGE", juce::Colour (0xff768eff), Knob::ValueKind::integer };
    Knob offsetKnob { "OFFSET", juce::Colour (0xff9a70ff), Knob::ValueKind::percent };
    Knob curveKnob { "CURVE", juce::Colour (0xffd264ec), Knob::ValueKind::percent };
    Knob thresholdKnob { "THRESHOLD", juce::Colour (0xffff5eb2), Knob::ValueKind::percent };
    Knob gateLengthKnob { "GATE LENGTH", juce::Colour (0xffff9c5c), Knob::ValueKind::gatePercent };
    Knob velocityDepthKnob { "VELOCITY DEPTH", juce::Colour (0xff64dcc2), Knob::ValueKind::percent };

    // Family pages
    std::array<juce::ComboBox, 5> formulaCombos;
    std::array<juce::Label, 5> formulaCaptions;
    std::array<Knob, 20> familyKnobs {
        Knob { "FREQUENCY", juce::Colour (0xff4ccaff), Knob::ValueKind::integer },
        Knob { "WARP", juce::Colour (0xff7096ff), Knob::ValueKind::percent },
        Knob { "DAMPING", juce::Colour (0xffae70ff), Knob::ValueKind::percent },
        Knob { "MODULATION", juce::Colour (0xffee5ed6), Knob::ValueKind::percent },
        Knob { "ASPECT", juce::Colour (0xff5ad2f2), Knob::ValueKind::percent },
        Knob { "ROTATION", juce::Colour (0xff749aff), Knob::ValueKind::percent },
        Knob { "ORDER / SIDES", juce::Colour (0xffbc6cfa), Knob::ValueKind::integer },
        Knob { "SCAN", juce::Colour (0xfff660c2), Knob::ValueKind::percent },
        Knob { "MODULUS", juce::Colour (0xff4ad0ff), Knob::ValueKind::integer },
        Knob { "SEED", juce::Colour (0xff709cff), Knob::ValueKind::integer },
        Knob { "STRIDE", juce::Colour (0xffb870ff), Knob::ValueKind::integer },
        Knob { "VARIANT", juce::Colour (0xfff460ce), Knob::ValueKind::percent },
        Knob { "SEED X", juce::Colour (0xff4eccff), Knob::ValueKind::percent },
        Knob { "SEED Y", juce::Colour (0xff7096ff), Knob::ValueKind::percent },
        Knob { "ENERGY", juce::Colour (0xffcc68f4), Knob::ValueKind::percent },
        Knob { "ITERATIONS", juce::Colour (0xffff5eb2), Knob::ValueKind::integer },
        Knob { "SHIFT A", juce::Colour (0xff56d4f8), Knob::ValueKind::integer },
        Knob { "SHIFT B", juce::Colour (0xff789aff), Knob::ValueKind::integer },
        Knob { "MASK", juce::Colour (0xffbe6af6), Knob::ValueKind::integer },
        Knob { "STRIDE", juce::Colour (0xfffa60bc), Knob::ValueKind::integer },
    };

    // SYNTH / FX
    juce::TextButton osc2Toggle;
    juce::Label intervalCaption;
    juce::ComboBox intervalCombo;
    Knob fineKnob { "FINE", juce::Colour (0xffe664dc), Knob::ValueKind::cents };
    Knob oscBalanceKnob { "OSC BALANCE", juce::Colour (0xff4ec4ff), Knob::ValueKind::percent };
    Knob velocityKnob { "VELOCITY", juce::Colour (0xffff9e5c), Knob::ValueKind::percent };

    // OSCILLOSCOPE
    juce::TextButton scopeToggle, freezeToggle;
    juce::Label noteFormatCaption, trailLengthCaption, trailStyleCaption;
    juce::ComboBox noteFormatCombo, trailLengthCombo, trailStyleCombo;
    Knob xyScaleKnob { "XY SCALE", juce::Colour (0xff70ee8e), Knob::ValueKind::multiplier };
    Knob phosphorKnob { "PHOSPHOR", juce::Colour (0xff54de78), Knob::ValueKind::percent };
    Knob pointSizeKnob { "POINT SIZE", juce::Colour (0xff92f69c), Knob::ValueKind::percent };

    // ENV
    std::array<Knob, 8> envelopeKnobs {
        Knob { "ATTACK", juce::Colour (0xff4ec4ff), Knob::ValueKind::time },
        Knob { "DECAY", juce::Colour (0xff7098ff), Knob::ValueKind::time },
        Knob { "SUSTAIN", juce::Colour (0xffaa70ff), Knob::ValueKind::percent },
        Knob { "RELEASE", juce::Colour (0xffe862d2), Knob::ValueKind::time },
        Knob { "ATTACK", juce::Colour (0xffffb052), Knob::ValueKind::time },
        Knob { "DECAY", juce::Colour (0xffff865c), Knob::ValueKind::time },
        Knob { "SUSTAIN", juce::Colour (0xffff608e), Knob::ValueKind::percent },
        Knob { "RELEASE", juce::Colour (0xffdc5ed2), Knob::ValueKind::time },
    };

    // FILTER
    juce::TextButton filterToggle;
    juce::ComboBox filterModeCombo, filterSlopeCombo;
    Knob cutoffKnob { "CUTOFF", juce::Colour (0xff58ccff), Knob::ValueKind::frequency };
    Knob resonanceKnob { "RESONANCE", juce::Colour (0xff7094ff), Knob::ValueKind::percent };
    Knob envAmountKnob { "ENV AMOUNT", juce::Colour (0xffb668fa), Knob::ValueKind::semitones };
    Knob keyTrackKnob { "KEY TRACK", juce::Colour (0xffec64ce), Knob::ValueKind::percent };
    Knob driveKnob { "DRIVE", juce::Colour (0xffff8856), Knob::ValueKind::decibels };

    // Delay and reverb (SYNTH / FX)
    juce::TextButton delayToggle, syncToggle, pingPongToggle, reverbToggle;
    juce::ComboBox divisionCombo;
    Knob delayTimeKnob { "TIME", juce::Colour (0xff5eaeff), Knob::ValueKind::time };
    Knob feedbackKnob { "FEEDBACK", juce::Colour (0xff887eff), Knob::ValueKind::percent };
    Knob delayMixKnob { "MIX", juce::Colour (0xffcd66ec), Knob::ValueKind::percent };
    Knob reverbSizeKnob { "SIZE", juce::Colour (0xffff74c2), Knob::ValueKind::percent };
    Knob reverbDampingKnob { "DAMPING", juce::Colour (0xffff9078), Knob::ValueKind::percent };
    Knob reverbWidthKnob { "WIDTH", juce::Colour (0xff60d8e8), Knob::ValueKind::percent };
    Knob reverbMixKnob { "MIX", juce::Colour (0xffffb25c), Knob::ValueKind::percent };

    // Declared after every control, so that they are destroyed first.
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;

    std::unique_ptr<AboutOverlay> aboutOverlay;

    bool updatingFormulaSelector = false;
    int selectorFamily = -1;
    int infoFamily = -1;
    int infoFormula = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuillmereAudioProcessorEditor)
};
