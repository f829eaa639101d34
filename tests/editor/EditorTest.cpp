/*
 * Tests the plugin editor shell against the fixture's processor: each test gets a fresh editor in
 * SetUp, moves parameters through the fixture's setValue, and stands in for the editor's timer by
 * calling refreshFromProcessor by hand. Controls are found by searching the editor's descendants
 * for an exact button text, label text or knob caption, so these tests depend on those strings. A
 * GestureLog attached to the processor records the parameter indices whose gestures began, ended
 * or changed, so a test can check that a click wrote exactly the expected parameter or nothing.
 * Layout checks map design-canvas points through the editor's scaling and centring.
 */
#include "support/ComponentSearch.h"
#include "support/ProcessorFixture.h"

#include "editor/PluginEditor.h"
#include "support/GestureLog.h"

// The editor shell as a user and a host meet it: pages, layout on the design
// canvas, the header buttons, the formula selector, enablement and the status
// line. Timer ticks are driven by hand through refreshFromProcessor.
namespace
{
using Page = QuillmereAudioProcessorEditor::Page;

// The explicit ComponentType fixes the type the predicate receives, so callers can pass a plain
// lambda that std::function could not deduce a template argument from.
template <typename ComponentType>
ComponentType* findChild (juce::Component& parent, std::function<bool (ComponentType&)> matches)
{
    return findDescendant<ComponentType> (parent, std::move (matches));
}

// A component's bounds in the editor's own coordinates, through every scaling
// transform between them.
juce::Rectangle<float> boundsInEditor (juce::Component& editor, juce::Component& component)
{
    // getLocalArea walks the parent chain, so any scale transform on the content is applied; the
    // float result suits the tolerance checks.
    return editor.getLocalArea (&component, component.getLocalBounds()).toFloat();
}

// Matches the whole button text exactly, so "CORE" never matches a longer caption.
juce::TextButton* buttonWithText (juce::Component& parent, const juce::String& text)
{
    return findChild<juce::TextButton> (parent, [&] (juce::TextButton& b) { return b.getButtonText() == text; });
}

juce::Label* labelWithText (juce::Component& parent, const juce::String& text)
{
    return findChild<juce::Label> (parent, [&] (juce::Label& l) { return l.getText() == text; });
}

QuillmereAudioProcessorEditor::Knob* knobWithCaption (juce::Component& parent, const juce::String& caption)
{
    // The generic lambda receives a Knob and compares its public caption field.
    return findChild<QuillmereAudioProcessorEditor::Knob> (parent, [&] (auto& k) { return k.caption == caption; });
}
} // namespace

// TearDown drops the editor before the fixture's other members are destroyed, so the editor never
// outlives the log or processor it listens to.
struct Editor : ProcessorFixture
{
    GestureLog log { processor };
    std::unique_ptr<QuillmereAudioProcessorEditor> editor;

    void SetUp() override { editor = std::make_unique<QuillmereAudioProcessorEditor> (processor); }

    void TearDown() override { editor.reset(); }

    // One call here stands for one timer callback.
    void tick() { editor->refreshFromProcessor(); }
};

TEST_F (Editor, ScalesTheDesignCanvasUniformlyAndCentresIt)
{
    // Example: 885 x 579 is 0.75 of 1180 x 772. At 1770 x 772 the height limits the scale to 1.0
    // and the 1180-wide canvas is centred, (1770 - 1180) / 2 = 295 on the left; at 1180 x 1158 the
    // width limits it and (1158 - 772) / 2 = 193 goes on top.
    struct Case { int width, height; float scale, left, top; };
    const Case cases[] = {
        { 1180, 772, 1.0f, 0.0f, 0.0f },
        { 885, 579, 0.75f, 0.0f, 0.0f },
        { 1770, 1158, 1.5f, 0.0f, 0.0f },
        { 1770, 772, 1.0f, 295.0f, 0.0f },
        { 1180, 1158, 1.0f, 0.0f, 193.0f },
    };

    auto* title = labelWithText (*editor, "QUILLMERE");
    auto& firstTab = *buttonWithText (*editor, "CORE");
    auto* steps = knobWithCaption (*editor, "STEPS");
    ASSERT_NE (title, nullptr);
    ASSERT_NE (steps, nullptr);
    editor->setVisible (true);  // an invisible component takes no clicks

    for (const auto& c : cases)
    {
        editor->setSize (c.width, c.height);
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));

        // The title sits at (34, 18) in content coordinates, 52 below the tab origin.
        const auto titleArea = boundsInEditor (*editor, *title);
        // Whole-pixel bounding boxes of transformed components: within a pixel.
        EXPECT_NEAR (titleArea.getX(), c.scale * 34.0f + c.left, 1.0f);
        // At 0.75 the title top is 0.75 * 70 = 52.5, within a pixel of the rounded bounds.
        EXPECT_NEAR (titleArea.getY(), c.scale * (18.0f + 52.0f) + c.top, 1.0f);
        EXPECT_NEAR (titleArea.getWidth(), c.scale * 288.0f, 1.0f);

        const auto tabArea = boundsInEditor (*editor, firstTab);
        // The tab strip sits above the 52-pixel content offset, so its canvas origin is used
        // unshifted.
        EXPECT_NEAR (tabArea.getX(), c.scale * 37.0f + c.left, 1.0f);
        EXPECT_NEAR (tabArea.getY(), c.scale * 15.0f + c.top, 1.0f);

        // Clicks land where the controls are drawn: the tab's middle on the
        // tab, and the middle of the STEPS knob (content (284, 222), 106 × 118)
        // on its dial.
        const auto at = [&c] (float x, float y) { return juce::Point<float> (c.scale * x + c.left, c.scale * y + c.top).roundToInt(); };
        // Example at 1770 x 772: canvas (90, 30) lands at (385, 30) on the first tab.
        EXPECT_EQ (editor->getComponentAt (at (37.0f + 53.0f, 15.0f + 15.0f)), &firstTab);
        // The hit must be the knob's slider, not the Knob wrapper, so the dial itself receives the
        // click.
        EXPECT_EQ (editor->getComponentAt (at (284.0f + 53.0f, 52.0f + 222.0f + 59.0f)), &steps->slider);
    }

    EXPECT_TRUE (editor->isResizable());
}

TEST_F (Editor, FamilyTabsSwitchTheSoundingFamilyOnceAndOtherTabsDoNot)
{
    setValue ("mathFamily", 3.0f);  // Chaos
    log.clear();

    // Calls the handler directly, without a simulated mouse click.
    buttonWithText (*editor, "GEOMETRY")->onClick();

    EXPECT_EQ (editor->getCurrentPage(), Page::geometry);
    EXPECT_EQ (valueOf ("mathFamily"), 1.0f);
    // The family write is wrapped in one gesture that begins and ends, touching mathFamily alone.
    EXPECT_EQ (log.begun(), std::vector<int> { indexOf ("mathFamily") });
    EXPECT_EQ (log.ended(), std::vector<int> { indexOf ("mathFamily") });

    log.clear();
    // Selecting the page whose family already sounds writes nothing.
    editor->switchToPage (Page::geometry);
    EXPECT_TRUE (log.changed().empty()) << "the family is already Geometry";

    setValue ("mathFamily", 3.0f);
    tick();
    EXPECT_EQ (editor->getCurrentPage(), Page::geometry) << "the family never changes the page";

    log.clear();
    // FILTER is not a family page, so switching to it leaves mathFamily alone.
    editor->switchToPage (Page::filter);
    EXPECT_TRUE (log.changed().empty());

    int toggledTabs = 0;
    // FILTER is left out of this list; the count proves that no other tab stays toggled.
    for (const auto* caption : { "CORE", "WAVES", "GEOMETRY", "SEQUENCES", "CHAOS", "BITWISE", "OSCILLOSCOPE", "SYNTH / FX", "ENV" })
        toggledTabs += buttonWithText (*editor, caption)->getToggleState() ? 1 : 0;
    EXPECT_EQ (toggledTabs, 0) << "only the FILTER tab is lit";
}

TEST_F (Editor, ResetReturnsEveryParameterToItsDefaultAndPanicOnlyResets)
{
    setValue ("steps", 40.0f);
    setValue ("scopeTimebase", 4.0f);
    setValue ("mathFamily", 2.0f);
    editor->switchToPage (Page::filter);

    // A block takes up whatever reset is pending, so each button's own
    // request shows.
    processor.prepareToPlay (48000.0, 32);
    juce::AudioBuffer<float> buffer (2, 32);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    ASSERT_FALSE (processor.getEngine().isResetPending());
    // PANIC only requests an engine reset; steps keeps its value of 40.
    buttonWithText (*editor, "PANIC")->onClick();
    EXPECT_TRUE (processor.getEngine().isResetPending());
    EXPECT_EQ (valueOf ("steps"), 40.0f);

    processor.processBlock (buffer, midi);
    ASSERT_FALSE (processor.getEngine().isResetPending());
    log.clear();
    // RESET both requests the engine reset and writes each parameter back to its default, keeping
    // the current page.
    buttonWithText (*editor, "RESET")->onClick();

    EXPECT_TRUE (processor.getEngine().isResetPending());
    for (auto* parameter : processor.getParameters())
        EXPECT_FLOAT_EQ (parameter->getValue(), parameter->getDefaultValue()) << parameter->getName (64);
    EXPECT_EQ (log.begun().size(), static_cast<size_t> (processor.getParameters().size())) << "one gesture per parameter";
    EXPECT_EQ (editor->getCurrentPage(), Page::filter) << "the page stays";
}

TEST_F (Editor, TheFormulaSelectorFollowsTheActiveFamilyAndWritesItsFormula)
{
    // Found by shape: 14 items showing "Sine" is the formula list of the default family.
    auto* selector = findChild<juce::ComboBox> (*editor, [] (juce::ComboBox& box) { return box.getNumItems() == 14 && box.getText() == "Sine" && box.isVisible(); });
    ASSERT_NE (selector, nullptr);

    log.clear();
    setValue ("mathFamily", 3.0f);  // automation moves to Chaos
    // Clearing after setValue discards that write, so only writes made during the tick remain.
    log.clear();
    tick();
    EXPECT_EQ (selector->getNumItems(), 20);
    EXPECT_EQ (selector->getText(), "Logistic");
    EXPECT_TRUE (log.changed().empty()) << "following the family writes no parameter";

    // Item ids start at 1, so id 5 is choice index 4.
    selector->setSelectedId (5, juce::sendNotificationSync);  // "Lorenz X"
    EXPECT_EQ (valueOf ("chaosFormula"), 4.0f);
    EXPECT_EQ (log.begun(), std::vector<int> { indexOf ("chaosFormula") });

    log.clear();
    // Re-selecting the current id raises no change, hence no write.
    selector->setSelectedId (5, juce::sendNotificationSync);
    EXPECT_TRUE (log.changed().empty()) << "choosing the selected formula writes nothing";
}

TEST_F (Editor, DescriptionAndStatusFollowTheActiveFormula)
{
    editor->switchToPage (Page::waves);
    tick();
    auto* description = findChild<juce::Label> (*editor, [] (juce::Label& l) { return l.getText().contains ("MUSICAL USE: "); });
    ASSERT_NE (description, nullptr);
    EXPECT_TRUE (description->getText().startsWith ("Pure sinusoidal motion."));
    const auto guide = findChild<juce::Label> (*editor, [] (juce::Label& l) { return l.getText().startsWith ("FREQUENCY  "); });
    ASSERT_NE (guide, nullptr);

    setValue ("waveFormula", 3.0f);  // Damped Sine
    tick();
    EXPECT_FALSE (description->getText().startsWith ("Pure sinusoidal motion."));
    EXPECT_TRUE (guide->getText().startsWith ("FREQUENCY  ")) << "the guide belongs to the family";

    setValue ("mathFamily", 3.0f);
    setValue ("chaosFormula", 0.0f);
    tick();
    auto* status = findChild<juce::Label> (*editor, [] (juce::Label& l) { return l.getText().startsWith ("CHAOS"); });
    ASSERT_NE (status, nullptr);
    // Family and formula are upper-cased and joined by a UTF-8 separator with two spaces on each
    // side.
    EXPECT_EQ (status->getText(), juce::String::fromUTF8 ("CHAOS  \xe2\x80\xa2  LOGISTIC"));
}

TEST_F (Editor, ControlsAreEnabledOnlyWhenTheyMatter)
{
    auto* threshold = knobWithCaption (*editor, "THRESHOLD");
    auto* fine = knobWithCaption (*editor, "FINE");
    auto* balance = knobWithCaption (*editor, "OSC BALANCE");
    auto* scale = knobWithCaption (*editor, "XY SCALE");
    ASSERT_TRUE (threshold != nullptr && fine != nullptr && balance != nullptr && scale != nullptr);

    // Of the modes tried, only 2 and 7 use the threshold.
    const std::pair<float, bool> gateModes[] = { { 0.0f, false }, { 1.0f, false }, { 2.0f, true }, { 6.0f, false }, { 7.0f, true } };
    for (const auto& [mode, enabled] : gateModes)
    {
        setValue ("gateMode", mode);
        tick();
        EXPECT_EQ (threshold->isEnabled(), enabled) << mode;
    }

    EXPECT_FALSE (fine->isEnabled()) << "OSC 2 is off by default";
    setValue ("osc2Enabled", 1.0f);
    // No tick is needed here, unlike the threshold, which updates only on refresh.
    EXPECT_TRUE (fine->isEnabled()) << "at once, through the toggle";
    EXPECT_TRUE (balance->isEnabled());

    EXPECT_TRUE (scale->isEnabled());
    setValue ("scopeEnabled", 0.0f);
    tick();
    EXPECT_FALSE (scale->isEnabled());
}

TEST_F (Editor, EveryComboHasOneItemPerChoice)
{
    int bound = 0;
    for (auto* box : findDescendants<juce::ComboBox> (*editor))
    {
        // Empty combos are not counted.
        if (box->getNumItems() == 0)
            continue;

        ++bound;
        // Only item counts are compared: a box passes when any choice parameter has as many
        // choices as it has items.
        const bool matchesSomeChoice = std::any_of (processor.getParameters().begin(), processor.getParameters().end(), [box] (auto* p)
        {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (p);
            return choice != nullptr && choice->choices.size() == box->getNumItems();
        });
        EXPECT_TRUE (matchesSomeChoice) << box->getNumItems();
    }
    EXPECT_EQ (bound, 21) << "20 bound combos plus the formula selector";
}

TEST_F (Editor, KnobsAreBoundToTheirParameters)
{
    auto* steps = knobWithCaption (*editor, "STEPS");
    ASSERT_NE (steps, nullptr);
    EXPECT_TRUE (steps->stepped);
    // 61 steps with a default of 16 on the slider.
    EXPECT_EQ (steps->stepCount, 61);
    EXPECT_EQ (steps->slider.getValue(), 16.0);

    // The slider and its value label follow the parameter without a tick.
    setValue ("steps", 33.0f);
    EXPECT_EQ (steps->slider.getValue(), 33.0);
    EXPECT_EQ (steps->valueLabel.getText(), "33");

    auto* cutoff = knobWithCaption (*editor, "CUTOFF");
    ASSERT_NE (cutoff, nullptr);
    EXPECT_FALSE (cutoff->stepped);
    // CUTOFF is continuous; its default shows as 7600 within 0.01.
    EXPECT_NEAR (cutoff->slider.getValue(), 7600.0, 0.01);
}
