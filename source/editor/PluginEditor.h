#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/PluginProcessor.h"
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

    //==============================================================================
    // The editor's one rotary control: caption, dial and value read-out.
    class Knob : public juce::Component
    {
    public:
        enum class ValueKind { percent, time, frequency, decibels, cents, semitones, integer, gatePercent, multiplier };

        Knob (const juce::String& caption, juce::Colour accent, ValueKind kind);
        ~Knob() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        juce::String formatValue (double value) const;

        const juce::String caption;
        const juce::Colour accentColour;
        const ValueKind kind;
        juce::Slider slider;
        juce::Label captionLabel;
        juce::Label valueLabel;
        bool stepped = false;
        int stepCount = 0;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Knob)
    };

    // The active formula's equation and its family's four current values.
    class EquationDisplay : public juce::Component
    {
    public:
        explicit EquationDisplay (QuillmereAudioProcessor&);
        void paint (juce::Graphics&) override;

    private:
        QuillmereAudioProcessor& processor;
    };

    // The generated pattern as a curve with notes, gates and velocities, and
    // the MIDI export handle.
    class MathDisplay : public juce::Component
    {
    public:
        using Snapshot = QuillmereAudioProcessor::MathDisplaySnapshot;

        // Removes export files older than a day, so that dropped files do not
        // pile up in the temporary folder.
        explicit MathDisplay (QuillmereAudioProcessor&);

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

        QuillmereAudioProcessor& processor;
        bool hovered = false;
        bool armed = false;
        bool dragging = false;
        juce::Point<float> pressPosition;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MathDisplay)
    };

    // The two oscillators, animated by the output level.
    class SineDisplay : public juce::Component
    {
    public:
        explicit SineDisplay (QuillmereAudioProcessor&);
        void paint (juce::Graphics&) override;

        float phase = 0.0f;

    private:
        QuillmereAudioProcessor& processor;
    };

    // The XY math scope with its trail of played steps.
    class OscilloscopeDisplay : public juce::Component
    {
    public:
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

        QuillmereAudioProcessor::MathDisplaySnapshot snapshot;
        std::array<TrailPoint, trailCapacity> trail {};
        int trailHead = -1;
        int trailCount = 0;
        int lastTrailStep = -1;
        std::uint64_t trailSignature = 0;

    private:
        QuillmereAudioProcessor& processor;
    };

    // The amplitude envelope, editable by dragging.
    class EnvelopeDisplay : public juce::Component
    {
    public:
        // Target k >= 1 edits the k-th of "attack", "decay", "sustain", "release".
        enum class DragTarget { none = 0, attack, decay, sustain, release };

        // Pixel positions of the graph in component coordinates, and the
        // clamped envelope values they were computed from.
        struct GraphGeometry
        {
            juce::Rectangle<float> bounds, graph, labelArea;
            float attack = 0.01f, decay = 0.35f, sustain = 0.68f, release = 0.45f;
            float startX = 0.0f, attackX = 0.0f, decayX = 0.0f, sustainEndX = 0.0f, endX = 0.0f;
            float bottomY = 0.0f, topY = 0.0f, sustainY = 0.0f;
            juce::Point<float> start, peak, decayEnd, sustainEnd, end;
        };

        explicit EnvelopeDisplay (QuillmereAudioProcessor&);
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
        juce::Colour accentColour { 0xffdce2f0 };
        DragTarget hoverTarget = DragTarget::none;
        DragTarget activeTarget = DragTarget::none;
        juce::RangedAudioParameter* draggedParameter = nullptr;
        GraphGeometry dragGeometry;
        juce::Point<float> dragStart;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EnvelopeDisplay)
    };

    // The filter's response curve, editable by dragging: horizontal movement
    // sets the cutoff, vertical movement the resonance.
    class FilterDisplay : public juce::Component
    {
    public:
        explicit FilterDisplay (QuillmereAudioProcessor&);

        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;

        // Height of the drawn response at horizontal position t (0 ... 1 across
        // the plot), as a fraction of the plot height.
        static float responseHeight (float t, float normalisedCutoff, float resonance, int mode, int slope) noexcept;
        static juce::String formatCutoff (float hertz);
        static juce::String readoutText (float cutoffHertz, float resonance);

    private:
        void updateFromMouse (juce::Point<float>);

        QuillmereAudioProcessor& processor;
        bool dragging = false;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FilterDisplay)
    };

    // The about card over the whole window.
    class AboutOverlay : public juce::Component
    {
    public:
        explicit AboutOverlay (QuillmereAudioProcessorEditor&);
        ~AboutOverlay() override;

        void paint (juce::Graphics&) override;
        void resized() override;

        juce::TextButton& getCloseButton() noexcept { return closeButton; }

    private:
        QuillmereAudioProcessorEditor& editor;
        // Declared before the button, so the look-and-feel outlives it.
        juce::SharedResourcePointer<CindralButtonLookAndFeel> buttonLookAndFeel;
        juce::TextButton closeButton { "CLOSE" };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutOverlay)
    };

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
    void feedScopeTrail();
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
