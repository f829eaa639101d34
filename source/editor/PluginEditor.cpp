#include "editor/PluginEditor.h"

#include "editor/FormulaTexts.h"

#include <cmath>

// The editor shell: construction, page switching, layout on the design canvas,
// the painted background and panels, and the 33 ms timer.

namespace
{
using Page = QuillmereAudioProcessorEditor::Page;

const char* const tabCaptions[] = { "CORE", "WAVES", "GEOMETRY", "SEQUENCES", "CHAOS", "BITWISE",
                                    "OSCILLOSCOPE", "SYNTH / FX", "ENV", "FILTER" };

// The family a page selects when its tab is clicked, or -1.
int familyOfPage (Page page)
{
    const int index = static_cast<int> (page);
    return index >= 1 && index <= 5 ? index - 1 : -1;
}

const juce::Colour familyAccents[] = { juce::Colour (0xff4ccaff), juce::Colour (0xff709cff), juce::Colour (0xffb870ff),
                                       juce::Colour (0xffe060e2), juce::Colour (0xffff62ae) };

const char* const familyWords[] = { "WAVE", "GEOMETRY", "SEQUENCE", "CHAOS", "BITWISE" };

const char* const familyKnobParameters[] = {
    "waveFrequency", "waveWarp", "waveDamping", "waveModulation",
    "geometryAspect", "geometryRotation", "geometryOrder", "geometryScan",
    "sequenceModulus", "sequenceSeed", "sequenceStride", "sequenceVariant",
    "chaosSeedX", "chaosSeedY", "chaosEnergy", "chaosIterations",
    "bitShiftA", "bitShiftB", "bitMask", "bitStride",
};

const char* const envelopeParameters[] = { "attack", "decay", "sustain", "release",
                                           "filterAttack", "filterDecay", "filterSustain", "filterRelease" };

const char* const formulaCaptionTexts[] = { "WAVE FORMULA", "GEOMETRIC FORMULA", "SEQUENCE FORMULA", "CHAOTIC SYSTEM", "BITWISE FORMULA" };

juce::Rectangle<int> rect (int x, int y, int w, int h) { return { x, y, w, h }; }

struct Module
{
    const char* title;
    juce::Rectangle<float> area;
    juce::uint32 accent;
};

// The panels paint () draws behind the controls of each non-family page.
const std::vector<Module>& modulesOf (Page page)
{
    static const std::vector<Module> core {
        { "ENGINE", { 32, 112, 220, 282 }, 0xff52baff },
        { "TIMING / TRAVERSAL", { 268, 112, 250, 282 }, 0xff7094ff },
        { "LIVE MATHEMATICAL OUTPUT", { 534, 112, 614, 282 }, 0xffb868f4 },
        { "PITCH MAPPING", { 32, 410, 548, 294 }, 0xffca68ee },
        { "GATE / VELOCITY MAPPING", { 596, 410, 552, 294 }, 0xffff68b0 },
    };
    static const std::vector<Module> oscilloscope {
        { "ENGINE", { 32, 112, 230, 288 }, 0xff52baff },
        { "TIMING / TRAVERSAL", { 32, 416, 230, 288 }, 0xff7094ff },
        { "MATHEMATICAL FUNCTION SCOPE", { 278, 112, 500, 592 }, 0xff78f68c },
        { "TRACE DISPLAY", { 794, 112, 354, 274 }, 0xff64e084 },
        { "WINDOW / TRACE", { 794, 402, 354, 302 }, 0xff74ee92 },
    };
    static const std::vector<Module> synthFx {
        { "OSCILLATOR 1", { 32, 112, 190, 300 }, 0xff4acaff },
        { "OSCILLATOR COORDINATES", { 238, 112, 642, 300 }, 0xffae7eff },
        { "OSCILLATOR 2", { 896, 112, 252, 300 }, 0xfff05ad2 },
        { "TEMPO DELAY", { 32, 428, 548, 276 }, 0xff64a4ff },
        { "REVERB", { 596, 428, 552, 276 }, 0xffff6cbc },
    };
    static const std::vector<Module> envelope {
        { "AMPLITUDE ENVELOPE", { 32, 112, 1116, 310 }, 0xff68b2ff },
        { "FILTER ENVELOPE", { 32, 438, 1116, 266 }, 0xffff827e },
    };
    static const std::vector<Module> filter {
        { "FILTER TYPE", { 32, 112, 220, 380 }, 0xff50c6ff },
        { "INTERACTIVE RESPONSE", { 268, 112, 880, 380 }, 0xffae7eff },
        { "FILTER CONTROLS", { 32, 508, 1116, 196 }, 0xffda64da },
    };
    static const std::vector<Module> none;

    switch (page)
    {
        case Page::core: return core;
        case Page::oscilloscope: return oscilloscope;
        case Page::synthFx: return synthFx;
        case Page::envelope: return envelope;
        case Page::filter: return filter;
        // A family page draws its own layout (drawFamilyPage), not these panels.
        case Page::waves:
        case Page::geometry:
        case Page::sequences:
        case Page::chaos:
        case Page::bitwise: return none;
    }

    return none;
}

int roundHalfEven (float value) { return static_cast<int> (std::nearbyint (value)); }
} // namespace

//==============================================================================
QuillmereAudioProcessorEditor::QuillmereAudioProcessorEditor (QuillmereAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processorRef (p)
{
    setOpaque (true);
    setResizable (true, true);
    setResizeLimits (885, 579, 1770, 1158);
    setSize (designWidth, designHeight);

    titleLabel.setText ("QUILLMERE", juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setFont (juce::Font (24.0f));
    titleLabel.setColour (juce::Label::textColourId, juce::Colour (0xf0ffffff));
    statusLabel.setJustificationType (juce::Justification::centredLeft);
    statusLabel.setFont (juce::Font (11.0f));
    statusLabel.setColour (juce::Label::textColourId, juce::Colour (0xb8aebcd6));

    for (auto* component : std::initializer_list<juce::Component*> { &titleLabel, &statusLabel, &mathDisplay, &equationDisplay,
                                                                      &sineDisplay, &scopeDisplay, &envelopeDisplay, &filterDisplay,
                                                                      &outputKnob })
        addAndMakeVisible (*component);

    const std::pair<juce::TextButton*, const char*> headerButtons[] = {
        { &resetButton, "secondary-action" }, { &panicButton, "panic-action" }, { &aboutButton, "secondary-action" },
    };
    for (const auto& [button, componentId] : headerButtons)
    {
        button->setComponentID (componentId);
        button->setLookAndFeel (&buttonLookAndFeel.getObject());
        addAndMakeVisible (*button);
    }
    resetButton.onClick = [this] { resetAllParameters(); };
    panicButton.onClick = [this] { processorRef.resetRequested = true; };
    aboutButton.onClick = [this]
    {
        if (aboutOverlay != nullptr)
        {
            aboutOverlay->setVisible (true);
            aboutOverlay->toFront (true);
        }
    };

    for (int index = 0; index < numPages; ++index)
    {
        auto& tab = tabButtons[static_cast<size_t> (index)];
        tab.setButtonText (tabCaptions[index]);
        tab.setComponentID ("tab-button");
        tab.setClickingTogglesState (false);
        tab.setLookAndFeel (&buttonLookAndFeel.getObject());
        tab.onClick = [this, index] { switchToPage (static_cast<Page> (index)); };
        addAndMakeVisible (tab);
    }

    const std::pair<juce::Label*, const char*> captions[] = {
        { &activeFamilyCaption, "ACTIVE FAMILY" }, { &activeFormulaCaption, "ACTIVE FORMULA" },
        { &scaleCaption, "SCALE" }, { &rateCaption, "RATE" }, { &traversalCaption, "TRAVERSAL" },
        { &wrapCaption, "VALUE WRAP" }, { &pitchSourceCaption, "PITCH SOURCE" }, { &gateSourceCaption, "GATE SOURCE" },
        { &velocitySourceCaption, "VELOCITY SOURCE" },
        { &formulaCaptions[0], formulaCaptionTexts[0] }, { &formulaCaptions[1], formulaCaptionTexts[1] },
        { &formulaCaptions[2], formulaCaptionTexts[2] }, { &formulaCaptions[3], formulaCaptionTexts[3] },
        { &formulaCaptions[4], formulaCaptionTexts[4] },
        { &intervalCaption, "MUSICAL INTERVAL" }, { &noteFormatCaption, "HUD NOTE FORMAT" },
        { &trailLengthCaption, "TRAIL LENGTH" }, { &trailStyleCaption, "TRAIL STYLE" },
    };
    for (const auto& [label, text] : captions)
        configureCaption (*label, text);

    const auto styleInformationLabel = [this] (juce::Label& label, float fontHeight, juce::uint32 colour, float minimumScale)
    {
        label.setJustificationType (juce::Justification::topLeft);
        label.setFont (juce::Font (fontHeight));
        label.setColour (juce::Label::textColourId, juce::Colour (colour));
        label.setMinimumHorizontalScale (minimumScale);
        label.setInterceptsMouseClicks (false, false);
        addAndMakeVisible (label);
    };
    styleInformationLabel (formulaDescriptionLabel, 13.2f, 0xbdffffff, 1.0f);
    styleInformationLabel (controlGuideLabel, 11.6f, 0xb2ffffff, 0.94f);

    configureCombo (familyCombo, FormulaTexts::familyNames(), "mathFamily");

    activeFormulaCombo.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    activeFormulaCombo.setColour (juce::ComboBox::outlineColourId, juce::Colour (0x1affffff));
    activeFormulaCombo.setColour (juce::ComboBox::textColourId, juce::Colour (0xccffffff));
    activeFormulaCombo.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xa8ffffff));
    activeFormulaCombo.setJustificationType (juce::Justification::centred);
    activeFormulaCombo.setLookAndFeel (&comboLookAndFeel.getObject());
    activeFormulaCombo.onChange = [this] { handleActiveFormulaChange(); };
    addAndMakeVisible (activeFormulaCombo);

    configureCombo (scaleCombo, { "Chromatic", "Major", "Natural Minor", "Dorian", "Phrygian", "Lydian", "Mixolydian",
                                  "Harmonic Minor", "Major Pentatonic", "Minor Pentatonic", "Melodic Minor", "Whole Tone",
                                  "Diminished", "Hungarian Minor" }, "scale");
    configureCombo (rateCombo, { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/4 D", "1/8 D", "1/16 D", "1/4 T", "1/8 T", "1/16 T" }, "rate");
    configureCombo (traversalCombo, { "FORWARD", "REVERSE", "PING PONG", "GOLDEN JUMP", "PRIME JUMP", "BIT REVERSE" }, "traversal");
    configureCombo (wrapCombo, { "CLAMP", "WRAP", "FOLD", "SOFT" }, "wrapMode");
    configureCombo (pitchSourceCombo, { "VALUE", "ABSOLUTE", "DELTA", "ALTERNATING" }, "pitchMode");
    configureCombo (gateSourceCombo, { "FIXED", "POSITIVE", "THRESHOLD", "FIBONACCI WORD", "THUE-MORSE", "PRIME",
                                       "SIERPINSKI", "MAGNITUDE" }, "gateMode");
    configureCombo (velocitySourceCombo, { "FIXED", "MAGNITUDE", "HEIGHT", "GOLDEN", "LOGISTIC" }, "velocityMode");
    for (int family = 0; family < 5; ++family)
        configureCombo (formulaCombos[static_cast<size_t> (family)], FormulaTexts::getFormulaNamesForFamily (family),
                        FormulaTexts::getFormulaParameterIdForFamily (family));
    configureCombo (intervalCombo, { "-2 OCT", "-1 OCT", "UNISON", "+5TH", "+1 OCT", "+12TH", "+2 OCT" }, "osc2Interval");
    configureCombo (filterModeCombo, { "LOW PASS", "BAND PASS", "HIGH PASS", "NOTCH" }, "filterMode");
    configureCombo (filterSlopeCombo, { "12 dB", "24 dB" }, "filterSlope");
    configureCombo (divisionCombo, { "1/2", "1/4", "1/8", "1/16", "1/4 D", "1/8 D", "1/4 T", "1/8 T" }, "delayDivision");
    configureCombo (noteFormatCombo, { "MIDI NUMBER", "NOTE NAME", "MIDI + NOTE", "HIDDEN" }, "scopeChannel");
    configureCombo (trailLengthCombo, { "4 POINTS", "8 POINTS", "16 POINTS", "32 POINTS", "64 POINTS" }, "scopeTimebase");
    configureCombo (trailStyleCombo, { "LINE", "COMET", "DOTS" }, "scopeTriggerMode");

    configureToggle (mathEngineToggle, "MATH ENGINE", "mathEnabled");
    configureToggle (resetOnNoteToggle, "RESET ON NOTE", "resetOnNote");
    configureToggle (osc2Toggle, "OSC 2", "osc2Enabled");
    configureToggle (filterToggle, "FILTER", "filterEnabled");
    configureToggle (delayToggle, "DELAY", "delayEnabled");
    configureToggle (syncToggle, "SYNC", "delaySync");
    configureToggle (pingPongToggle, "PING PONG", "delayPingPong");
    configureToggle (reverbToggle, "REVERB", "reverbEnabled");
    configureToggle (scopeToggle, "MATH SCOPE", "scopeEnabled");
    configureToggle (freezeToggle, "FREEZE", "scopeFreeze");

    osc2Toggle.onStateChange = [this]
    {
        applyOscillator2Enablement();
        sineDisplay.repaint();
    };

    std::vector<std::pair<Knob*, const char*>> knobs {
        { &outputKnob, "output" },
        { &stepsKnob, "steps" }, { &rangeKnob, "mathRange" }, { &offsetKnob, "valueOffset" }, { &curveKnob, "valueCurve" },
        { &thresholdKnob, "gateThreshold" }, { &gateLengthKnob, "gate" }, { &velocityDepthKnob, "velocityDepth" },
        { &fineKnob, "osc2Detune" }, { &oscBalanceKnob, "oscBalance" }, { &velocityKnob, "velocityResponse" },
        { &xyScaleKnob, "scopeGain" }, { &phosphorKnob, "scopePersistence" }, { &pointSizeKnob, "scopeTriggerLevel" },
        { &cutoffKnob, "filterCutoff" }, { &resonanceKnob, "filterResonance" }, { &envAmountKnob, "filterEnvAmount" },
        { &keyTrackKnob, "filterKeyTrack" }, { &driveKnob, "filterDrive" },
        { &delayTimeKnob, "delayTime" }, { &feedbackKnob, "delayFeedback" }, { &delayMixKnob, "delayMix" },
        { &reverbSizeKnob, "reverbSize" }, { &reverbDampingKnob, "reverbDamping" }, { &reverbWidthKnob, "reverbWidth" },
        { &reverbMixKnob, "reverbMix" },
    };
    for (size_t i = 0; i < familyKnobs.size(); ++i)
        knobs.emplace_back (&familyKnobs[i], familyKnobParameters[i]);
    for (size_t i = 0; i < envelopeKnobs.size(); ++i)
        knobs.emplace_back (&envelopeKnobs[i], envelopeParameters[i]);

    for (auto& [knob, parameterId] : knobs)
    {
        if (knob != &outputKnob)
            addAndMakeVisible (*knob);
        attachKnob (*knob, parameterId);
    }

    applyOscillator2Enablement();

    aboutOverlay = std::make_unique<AboutOverlay>();
    addChildComponent (*aboutOverlay);
    aboutOverlay->setAlwaysOnTop (true);

    switchToPage (Page::core);
    syncActiveFormulaSelector();
    updateFormulaInformation();
    startTimer (33);
}

QuillmereAudioProcessorEditor::~QuillmereAudioProcessorEditor()
{
    stopTimer();
    aboutOverlay.reset();

    // The shared look-and-feels outlive this editor; no component may keep
    // pointing at them once it is gone.
    for (auto* child : getChildren())
        child->setLookAndFeel (nullptr);
}

//==============================================================================
void QuillmereAudioProcessorEditor::configureCaption (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setFont (juce::Font (10.5f));
    label.setColour (juce::Label::textColourId, juce::Colour (0xadbecae2));
    label.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (label);
}

void QuillmereAudioProcessorEditor::configureCombo (juce::ComboBox& box, const juce::StringArray& items, const char* parameterId)
{
    box.clear (juce::dontSendNotification);
    box.addItemList (items, 1);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0x00000000));
    box.setColour (juce::ComboBox::outlineColourId, juce::Colour (0x1affffff));
    box.setColour (juce::ComboBox::textColourId, juce::Colour (0xccffffff));
    box.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xa8ffffff));
    box.setJustificationType (juce::Justification::centred);
    box.setLookAndFeel (&comboLookAndFeel.getObject());
    addAndMakeVisible (box);

    if (processorRef.valueTreeState.getParameter (parameterId) != nullptr)
        comboAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (
            processorRef.valueTreeState, parameterId, box));
}

void QuillmereAudioProcessorEditor::configureToggle (juce::TextButton& button, const juce::String& text, const char* parameterId)
{
    button.setButtonText (text);
    button.setClickingTogglesState (true);
    button.setComponentID ("effect-toggle");
    button.setLookAndFeel (&buttonLookAndFeel.getObject());
    addAndMakeVisible (button);

    if (processorRef.valueTreeState.getParameter (parameterId) != nullptr)
        buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
            processorRef.valueTreeState, parameterId, button));
}

void QuillmereAudioProcessorEditor::attachKnob (Knob& knob, const char* parameterId)
{
    auto* parameter = processorRef.valueTreeState.getParameter (parameterId);
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    knob.slider.setNormalisableRange ({ range.start, range.end, range.interval, range.skew, range.symmetricSkew });

    const double defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());
    knob.slider.setValue (defaultValue, juce::dontSendNotification);
    knob.slider.setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::noModifiers);

    const int steps = parameter->getNumSteps();
    if (range.interval >= 0.999f && steps >= 2 && steps <= 128)
    {
        knob.stepped = true;
        knob.stepCount = steps;
        knob.repaint();
        knob.slider.setMouseDragSensitivity (180);
    }

    knob.valueLabel.setText (knob.formatValue (knob.slider.getValue()), juce::dontSendNotification);
    sliderAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
        processorRef.valueTreeState, parameterId, knob.slider));
}

//==============================================================================
void QuillmereAudioProcessorEditor::resetAllParameters()
{
    for (auto* parameter : processorRef.getParameters())
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (parameter->getDefaultValue());
        parameter->endChangeGesture();
    }

    processorRef.resetRequested = true;
}

void QuillmereAudioProcessorEditor::switchToPage (Page page)
{
    currentPage = page;

    if (const int family = familyOfPage (page); family >= 0)
    {
        if (auto* parameter = processorRef.valueTreeState.getParameter ("mathFamily"))
        {
            const float target = parameter->convertTo0to1 (static_cast<float> (family));
            if (std::abs (target - parameter->getValue()) > 0.0001f)
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (target);
                parameter->endChangeGesture();
            }
        }
    }

    for (int index = 0; index < numPages; ++index)
        tabButtons[static_cast<size_t> (index)].setToggleState (index == static_cast<int> (page), juce::dontSendNotification);

    updatePageVisibility();
    resized();
    repaint();
}

void QuillmereAudioProcessorEditor::updatePageVisibility()
{
    const int page = static_cast<int> (currentPage);
    const bool familyPage = page >= 1 && page <= 5;
    const bool engineGroup = page == 0 || page == 6;

    mathDisplay.setVisible (page <= 5);
    for (auto* c : std::initializer_list<juce::Component*> { &equationDisplay, &formulaDescriptionLabel, &controlGuideLabel })
        c->setVisible (familyPage);

    for (auto* c : std::initializer_list<juce::Component*> { &mathEngineToggle, &resetOnNoteToggle, &familyCombo, &activeFormulaCombo,
                                                             &rateCombo, &traversalCombo, &activeFamilyCaption, &activeFormulaCaption,
                                                             &rateCaption, &traversalCaption, &stepsKnob })
        c->setVisible (engineGroup);

    for (auto* c : std::initializer_list<juce::Component*> { &scaleCombo, &wrapCombo, &pitchSourceCombo, &gateSourceCombo,
                                                             &velocitySourceCombo, &scaleCaption, &wrapCaption, &pitchSourceCaption,
                                                             &gateSourceCaption, &velocitySourceCaption, &rangeKnob, &offsetKnob,
                                                             &curveKnob, &thresholdKnob, &gateLengthKnob, &velocityDepthKnob })
        c->setVisible (page == 0);

    for (int family = 0; family < 5; ++family)
    {
        const bool shown = page == family + 1;
        formulaCombos[static_cast<size_t> (family)].setVisible (shown);
        formulaCaptions[static_cast<size_t> (family)].setVisible (shown);
        for (int k = 0; k < 4; ++k)
            familyKnobs[static_cast<size_t> (family * 4 + k)].setVisible (shown);
    }

    for (auto* c : std::initializer_list<juce::Component*> { &scopeDisplay, &scopeToggle, &freezeToggle, &noteFormatCaption,
                                                             &trailLengthCaption, &trailStyleCaption, &noteFormatCombo,
                                                             &trailLengthCombo, &trailStyleCombo, &xyScaleKnob, &phosphorKnob,
                                                             &pointSizeKnob })
        c->setVisible (page == 6);

    for (auto* c : std::initializer_list<juce::Component*> { &sineDisplay, &osc2Toggle, &intervalCaption, &intervalCombo, &fineKnob,
                                                             &oscBalanceKnob, &velocityKnob, &delayToggle, &syncToggle,
                                                             &pingPongToggle, &divisionCombo, &delayTimeKnob, &feedbackKnob,
                                                             &delayMixKnob, &reverbToggle, &reverbSizeKnob, &reverbDampingKnob,
                                                             &reverbWidthKnob, &reverbMixKnob })
        c->setVisible (page == 7);

    envelopeDisplay.setVisible (page == 8);
    for (auto& knob : envelopeKnobs)
        knob.setVisible (page == 8);

    for (auto* c : std::initializer_list<juce::Component*> { &filterDisplay, &filterToggle, &filterModeCombo, &filterSlopeCombo,
                                                             &cutoffKnob, &resonanceKnob, &envAmountKnob, &keyTrackKnob, &driveKnob })
        c->setVisible (page == 9);
}

//==============================================================================
void QuillmereAudioProcessorEditor::placeInContent (juce::Component& component, juce::Rectangle<int> bounds,
                                                   float scale, float offsetX, float offsetY)
{
    component.setBounds (bounds);
    component.setTransform (juce::AffineTransform::translation (offsetX, offsetY + contentOffsetY).scaled (scale));
}

void QuillmereAudioProcessorEditor::resized()
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    const float s = std::min (width / static_cast<float> (designWidth), height / static_cast<float> (designHeight));
    const float ox = (width - static_cast<float> (designWidth) * s) / (2.0f * s);
    const float oy = (height - static_cast<float> (designHeight) * s) / (2.0f * s);

    const auto place = [this, s, ox, oy] (juce::Component& c, juce::Rectangle<int> r) { placeInContent (c, r, s, ox, oy); };

    for (int index = 0; index < numPages; ++index)
    {
        auto& tab = tabButtons[static_cast<size_t> (index)];
        tab.setBounds (37 + 111 * index, 15, 106, 30);
        tab.setTransform (juce::AffineTransform::translation (ox, oy).scaled (s));
    }

    place (titleLabel, rect (34, 18, 288, 42));
    place (statusLabel, rect (326, 18, 390, 42));
    place (resetButton, rect (814, 25, 78, 28));
    place (panicButton, rect (898, 25, 78, 28));
    place (aboutButton, rect (982, 25, 78, 28));
    place (outputKnob, rect (1082, 5, 82, 72));

    // Controls shared by CORE and OSCILLOSCOPE move with the page.
    const bool scopePage = currentPage == Page::oscilloscope;
    const int engineWidth = scopePage ? 186 : 176;
    place (mathEngineToggle, rect (54, 148, engineWidth, 29));
    place (resetOnNoteToggle, rect (54, 187, engineWidth, 29));
    place (activeFamilyCaption, rect (54, 228, engineWidth, 16));
    place (familyCombo, rect (54, 246, engineWidth, 30));
    place (activeFormulaCaption, rect (54, 286, engineWidth, 16));
    place (activeFormulaCombo, rect (54, 304, engineWidth, 32));
    place (rateCaption, scopePage ? rect (54, 452, 186, 16) : rect (286, 158, 100, 16));
    place (rateCombo, scopePage ? rect (54, 470, 186, 32) : rect (286, 176, 100, 32));
    place (traversalCaption, scopePage ? rect (54, 514, 186, 16) : rect (398, 158, 102, 16));
    place (traversalCombo, scopePage ? rect (54, 532, 186, 32) : rect (398, 176, 102, 32));
    place (stepsKnob, scopePage ? rect (91, 584, 112, 100) : rect (337, 232, 112, 124));
    place (mathDisplay, currentPage == Page::core ? rect (548, 128, 586, 252) : rect (324, 128, 808, 212));

    place (scaleCaption, rect (54, 452, 160, 16));
    place (scaleCombo, rect (54, 470, 160, 32));
    place (wrapCaption, rect (226, 452, 160, 16));
    place (wrapCombo, rect (226, 470, 160, 32));
    place (pitchSourceCaption, rect (398, 452, 160, 16));
    place (pitchSourceCombo, rect (398, 470, 160, 32));
    place (rangeKnob, rect (78, 548, 112, 120));
    place (offsetKnob, rect (250, 548, 112, 120));
    place (curveKnob, rect (422, 548, 112, 120));
    place (gateSourceCaption, rect (620, 452, 240, 16));
    place (gateSourceCombo, rect (620, 470, 240, 32));
    place (velocitySourceCaption, rect (884, 452, 240, 16));
    place (velocitySourceCombo, rect (884, 470, 240, 32));
    place (thresholdKnob, rect (622, 548, 112, 120));
    place (gateLengthKnob, rect (812, 548, 112, 120));
    place (velocityDepthKnob, rect (1002, 548, 112, 120));

    for (int family = 0; family < 5; ++family)
    {
        place (formulaCaptions[static_cast<size_t> (family)], rect (56, 154, 212, 16));
        place (formulaCombos[static_cast<size_t> (family)], rect (56, 174, 212, 34));
        for (int k = 0; k < 4; ++k)
            place (familyKnobs[static_cast<size_t> (family * 4 + k)], rect (326 + 108 * k, 516, 104, 124));
    }
    place (formulaDescriptionLabel, rect (50, 220, 224, 470));
    place (equationDisplay, rect (324, 400, 808, 58));
    place (controlGuideLabel, rect (790, 520, 328, 174));

    place (scopeDisplay, rect (292, 136, 472, 554));
    place (scopeToggle, rect (818, 154, 142, 29));
    place (freezeToggle, rect (976, 154, 142, 29));
    place (noteFormatCaption, rect (818, 204, 300, 16));
    place (noteFormatCombo, rect (818, 222, 300, 32));
    place (xyScaleKnob, rect (842, 266, 112, 92));
    place (phosphorKnob, rect (982, 266, 112, 92));
    place (trailLengthCaption, rect (818, 438, 300, 16));
    place (trailLengthCombo, rect (818, 456, 300, 32));
    place (trailStyleCaption, rect (818, 500, 300, 16));
    place (trailStyleCombo, rect (818, 518, 300, 32));
    place (pointSizeKnob, rect (914, 574, 112, 110));

    place (oscBalanceKnob, rect (44, 246, 84, 118));
    place (velocityKnob, rect (126, 246, 84, 118));
    place (sineDisplay, rect (250, 136, 618, 252));
    place (osc2Toggle, rect (920, 158, 204, 29));
    place (intervalCaption, rect (920, 201, 204, 16));
    place (intervalCombo, rect (920, 219, 204, 32));
    place (fineKnob, rect (962, 270, 120, 118));
    place (delayToggle, rect (55, 468, 110, 29));
    place (syncToggle, rect (175, 468, 82, 29));
    place (pingPongToggle, rect (267, 468, 125, 29));
    place (divisionCombo, rect (402, 468, 154, 29));
    place (delayTimeKnob, rect (106, 538, 100, 112));
    place (feedbackKnob, rect (256, 538, 100, 112));
    place (delayMixKnob, rect (406, 538, 100, 112));
    place (reverbToggle, rect (620, 468, 126, 29));
    place (reverbSizeKnob, rect (634, 538, 100, 112));
    place (reverbDampingKnob, rect (759, 538, 100, 112));
    place (reverbWidthKnob, rect (884, 538, 100, 112));
    place (reverbMixKnob, rect (1009, 538, 100, 112));

    place (envelopeDisplay, rect (54, 142, 610, 254));
    const int envelopeX[] = { 682, 794, 906, 1018, 190, 420, 650, 880 };
    for (size_t i = 0; i < envelopeKnobs.size(); ++i)
        place (envelopeKnobs[i], i < 4 ? rect (envelopeX[i], 190, 96, 118) : rect (envelopeX[i], 518, 100, 124));

    place (filterToggle, rect (58, 166, 168, 29));
    place (filterModeCombo, rect (58, 224, 168, 34));
    place (filterSlopeCombo, rect (58, 288, 168, 34));
    place (filterDisplay, rect (280, 136, 856, 332));
    place (cutoffKnob, rect (160, 552, 100, 132));
    place (resonanceKnob, rect (350, 552, 100, 132));
    place (envAmountKnob, rect (540, 552, 100, 132));
    place (keyTrackKnob, rect (730, 552, 100, 132));
    place (driveKnob, rect (920, 552, 100, 132));

    if (aboutOverlay != nullptr)
        aboutOverlay->setBounds (getLocalBounds());
}

//==============================================================================
void QuillmereAudioProcessorEditor::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    g.fillAll (juce::Colour (0xff05080f));

    juce::ColourGradient background (juce::Colour (0xff080d18), 0.0f, 0.0f, juce::Colour (0xff140a1a), width, height, false);
    background.addColour (0.5, juce::Colour (0xff080a11));
    g.setGradientFill (background);
    g.fillAll();

    const float s = std::min (width / static_cast<float> (designWidth), height / static_cast<float> (designHeight));
    const float ox = (width - static_cast<float> (designWidth) * s) / (2.0f * s);
    const float oy = (height - static_cast<float> (designHeight) * s) / (2.0f * s);

    {
        juce::Graphics::ScopedSaveState tabState (g);
        g.addTransform (juce::AffineTransform::translation (ox, oy).scaled (s));

        g.setColour (juce::Colour (0x4c000000));
        g.fillRoundedRectangle (24.0f, 10.0f, 1132.0f, 44.0f, 12.0f);

        juce::ColourGradient strip (juce::Colour (0xd10e121c), 24.0f, 8.0f, juce::Colour (0xf0070a11), 1156.0f, 52.0f, false);
        strip.addColour (0.5, juce::Colour (0xeb0a0e16));
        g.setGradientFill (strip);
        g.fillRoundedRectangle (24.0f, 8.0f, 1132.0f, 44.0f, 12.0f);

        g.setColour (juce::Colour (0x1f84aeff));
        g.drawRoundedRectangle (24.0f, 8.0f, 1132.0f, 44.0f, 12.0f, 1.0f);
        g.setColour (juce::Colour (0x0fffffff));
        g.drawRoundedRectangle (27.0f, 11.0f, 1126.0f, 38.0f, 9.0f, 1.0f);
    }

    g.addTransform (juce::AffineTransform::translation (ox, oy + contentOffsetY).scaled (s));
    g.setColour (juce::Colour (0x149cb0d2));
    g.fillRect (26.0f, 79.0f, 1128.0f, 1.0f);

    if (const int family = familyOfPage (currentPage); family >= 0)
    {
        drawFamilyPage (g, familyWords[family], familyAccents[family]);
    }
    else
    {
        for (const auto& module : modulesOf (currentPage))
            drawModule (g, module.area, module.title, juce::Colour (module.accent));
    }

    if (currentPage == Page::oscilloscope)
    {
        g.setColour (juce::Colour (0x2952baff));
        g.fillRect (54.0f, 358.0f, 186.0f, 1.0f);
        g.setFont (juce::Font (10.8f));
        g.setColour (juce::Colour (0xcc52baff));
        g.drawFittedText ("Settings on the " + FormulaTexts::familyNames()[getActiveFamily()] + " tab",
                          54, 363, 186, 18, juce::Justification::centred, 1, 0.92f);
    }
    else if (currentPage == Page::synthFx)
    {
        g.setFont (juce::Font (19.0f));
        g.setColour (juce::Colour (0xf05cd2ff));
        g.drawText ("SINE", 54, 164, 146, 34, juce::Justification::centred, true);
        g.setFont (juce::Font (10.5f));
        g.setColour (juce::Colour (0x70ffffff));
        g.drawText ("FIXED PURE WAVEFORM", 48, 198, 158, 20, juce::Justification::centred, true);
    }
    else if (currentPage == Page::filter)
    {
        g.setFont (juce::Font (10.0f));
        g.setColour (juce::Colour (0x6bffffff));
        g.drawText ("MODE", 58, 206, 168, 16, juce::Justification::centredLeft, true);
        g.drawText ("SLOPE", 58, 270, 168, 16, juce::Justification::centredLeft, true);
    }
}

void QuillmereAudioProcessorEditor::drawModule (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title,
                                               juce::Colour accent) const
{
    g.setColour (juce::Colour (0x52000000));
    g.fillRoundedRectangle (area.translated (0.0f, 3.0f), 18.0f);

    juce::ColourGradient body (juce::Colour (0x0effffff), area.getX(), area.getY(),
                               juce::Colour (0x80000000), area.getRight(), area.getBottom(), false);
    body.addColour (0.4, juce::Colour (0xf00e121b));
    g.setGradientFill (body);
    g.fillRoundedRectangle (area, 18.0f);

    const auto border = juce::Rectangle<float> (area.getX() + 0.5f, area.getY() + 0.5f,
                                                std::max (area.getWidth() - 1.0f, 0.0f), std::max (area.getHeight() - 1.0f, 0.0f));
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x29)));
    g.drawRoundedRectangle (border, 18.0f, 1.3f);

    g.setFont (juce::Font (12.0f));
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0xdb)));
    g.drawText (title,
                juce::Rectangle<float> (area.getX() + 18.0f, area.getY() + 10.0f, std::max (area.getWidth() - 36.0f, 0.0f),
                                        std::min (std::max (area.getHeight() - 20.0f, 0.0f), 20.0f)),
                juce::Justification::centredLeft, true);
}

//==============================================================================
float QuillmereAudioProcessorEditor::readParameter (const char* parameterId, float fallback) const
{
    if (const auto* raw = processorRef.valueTreeState.getRawParameterValue (parameterId))
        return raw->load();
    return fallback;
}

int QuillmereAudioProcessorEditor::getActiveFamily() const
{
    return FormulaTexts::readActiveFamily (processorRef.valueTreeState);
}

int QuillmereAudioProcessorEditor::getActiveFormula (int family) const
{
    return FormulaTexts::readActiveFormula (processorRef.valueTreeState, family);
}

void QuillmereAudioProcessorEditor::applyOscillator2Enablement()
{
    // The toggle, not the raw value: its attachment hears of a change before
    // the value tree's own copy is updated.
    const bool on = osc2Toggle.getToggleState();
    for (auto* c : std::initializer_list<juce::Component*> { &intervalCombo, &intervalCaption, &fineKnob, &oscBalanceKnob })
        c->setEnabled (on);
}

void QuillmereAudioProcessorEditor::applyEnablementRules()
{
    applyOscillator2Enablement();

    const int gateMode = juce::jlimit (0, 7, roundHalfEven (readParameter ("gateMode", 0.0f)));
    thresholdKnob.setEnabled (gateMode == 2 || gateMode == 7);

    const float scope = readParameter ("scopeEnabled", 1.0f);
    const bool scopeOn = ! std::isfinite (scope) || scope >= 0.5f;
    for (auto* c : std::initializer_list<juce::Component*> { &noteFormatCombo, &trailLengthCombo, &trailStyleCombo,
                                                             &noteFormatCaption, &trailLengthCaption, &trailStyleCaption,
                                                             &xyScaleKnob, &phosphorKnob, &pointSizeKnob })
        c->setEnabled (scopeOn);
}

void QuillmereAudioProcessorEditor::updateStatusLine()
{
    const int family = getActiveFamily();
    const auto& names = FormulaTexts::getFormulaNamesForFamily (family);
    const int formula = getActiveFormula (family);
    statusLabel.setText (FormulaTexts::familyNames()[family].toUpperCase() + juce::String::fromUTF8 ("  \xe2\x80\xa2  ")
                             + names[formula].toUpperCase(),
                         juce::dontSendNotification);
}

void QuillmereAudioProcessorEditor::timerCallback()
{
    refreshFromProcessor();
}

void QuillmereAudioProcessorEditor::refreshFromProcessor()
{
    const float peak = processorRef.outputPeak.load (std::memory_order_relaxed);
    sineDisplay.phase = std::fmod ((sineDisplay.phase + 0.018f) + 0.028f * peak, 6.2831855f);

    if (currentPage == Page::oscilloscope)
        scopeDisplay.followProcessor();

    syncActiveFormulaSelector();
    updateFormulaInformation();

    mathDisplay.repaint();
    equationDisplay.repaint();
    sineDisplay.repaint();
    if (currentPage == Page::oscilloscope)
    {
        scopeDisplay.repaint();
        repaint();
    }
    envelopeDisplay.repaint();
    filterDisplay.repaint();

    applyEnablementRules();
    updateStatusLine();
}
