/*
 * Switches the editor to each page in the expected table, probes each visible top-level knob,
 * toggle button and filled combo box, and records which single parameter it wrote by diffing every
 * parameter's value before and after. Each probe restores all parameters to their defaults, so no
 * change leaks into the next probe. The probe then sets that parameter from the host and checks
 * that the control shows it after refreshFromProcessor. The observed list is compared position by
 * position with the hand-written table. A second test checks that the table's parameter IDs cover
 * every parameter of the processor.
 */
#include "support/ComponentSearch.h"
#include "support/ProcessorFixture.h"

#include "editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

// Which parameter every control on every page writes, found by moving the
// control and seeing which parameter the host hears about, and checked
// against the table below: written out by hand from what each page shows,
// so two controls whose parameters were swapped, a control bound to nothing
// or a combo box filled with the wrong items fails here even when the pages'
// own tables agree with themselves.
namespace
{
using Page = QuillmereAudioProcessorEditor::Page;
using Knob = QuillmereAudioProcessorEditor::Knob;

// choice and capitalChoice tell apart combo boxes listing the parameter's choices as written or in
// upper case; formula is a combo box that writes an ID ending in "Formula".
enum class Control { knob, toggle, choice, capitalChoice, formula };

struct Binding
{
    Control control;
    std::string caption;   // a knob's caption or a toggle's text; empty for combo boxes
    std::string parameterId;

    // The defaulted equality compares kind, caption and ID, so a wrong kind or caption fails as
    // surely as a swapped parameter.
    bool operator== (const Binding&) const = default;
};

std::ostream& operator<< (std::ostream& out, const Binding& binding)
{
    // Indexed by the enum's integer value, so this list must follow the declaration order of
    // Control, and any new kind needs an entry here.
    const char* const kinds[] = { "knob", "toggle", "choice", "capitalChoice", "formula" };
    // Used by gtest when a comparison fails, printing for example: knob "SWING" -> swing.
    return out << kinds[static_cast<int> (binding.control)] << " \"" << binding.caption << "\" -> " << binding.parameterId;
}

// The engine and timing group the core and scope pages share.
const std::vector<Binding> engineGroup {
    { Control::toggle, "MATH ENGINE", "mathEnabled" },
    { Control::toggle, "RESET ON NOTE", "resetOnNote" },
    { Control::choice, "", "mathFamily" },
    { Control::formula, "", "waveFormula" },
    { Control::choice, "", "rate" },
    { Control::capitalChoice, "", "traversal" },
    { Control::knob, "STEPS", "steps" },
};

// The header's OUTPUT knob, last on every page.
const Binding output { Control::knob, "OUTPUT", "output" };

// Keeps each part's order and the order of the parts, since pages are compared control by control.
std::vector<Binding> join (std::initializer_list<std::vector<Binding>> parts)
{
    std::vector<Binding> joined;
    for (const auto& part : parts)
        joined.insert (joined.end(), part.begin(), part.end());
    return joined;
}

// A family page: its formula selector and four knobs.
std::vector<Binding> familyPage (const char* formulaId, std::initializer_list<Binding> knobs)
{
    // The inner braces make a one-element vector, giving the family page order: formula selector,
    // the four knobs, then OUTPUT.
    return join ({ { { Control::formula, "", formulaId } }, knobs, { output } });
}

// Built once, on first call; std::map visits pages in the order of their Page values, so both
// tests walk the pages in that order.
const std::map<Page, std::vector<Binding>>& expectedBindings()
{
    static const std::map<Page, std::vector<Binding>> pages {
        { Page::core, join ({ {
            { Control::knob, "SWING", "swing" },
            { Control::toggle, "HOST GRID", "hostGrid" },
            { Control::choice, "", "scale" },
            { Control::capitalChoice, "", "wrapMode" },
            { Control::capitalChoice, "", "pitchMode" },
            { Control::knob, "RANGE", "mathRange" },
            { Control::knob, "OFFSET", "valueOffset" },
            { Control::knob, "CURVE", "valueCurve" },
            { Control::capitalChoice, "", "gateMode" },
            { Control::capitalChoice, "", "velocityMode" },
            { Control::knob, "THRESHOLD", "gateThreshold" },
            { Control::knob, "GATE LENGTH", "gate" },
            { Control::knob, "VELOCITY DEPTH", "velocityDepth" },
        }, engineGroup, { output } }) },
        { Page::waves, familyPage ("waveFormula", {
            { Control::knob, "FREQUENCY", "waveFrequency" },
            { Control::knob, "WARP", "waveWarp" },
            { Control::knob, "DAMPING", "waveDamping" },
            { Control::knob, "MODULATION", "waveModulation" },
        }) },
        { Page::geometry, familyPage ("geometryFormula", {
            { Control::knob, "ASPECT", "geometryAspect" },
            { Control::knob, "ROTATION", "geometryRotation" },
            { Control::knob, "ORDER / SIDES", "geometryOrder" },
            { Control::knob, "SCAN", "geometryScan" },
        }) },
        { Page::sequences, familyPage ("sequenceFormula", {
            { Control::knob, "MODULUS", "sequenceModulus" },
            { Control::knob, "SEED", "sequenceSeed" },
            { Control::knob, "STRIDE", "sequenceStride" },
            { Control::knob, "VARIANT", "sequenceVariant" },
        }) },
        { Page::chaos, familyPage ("chaosFormula", {
            { Control::knob, "SEED X", "chaosSeedX" },
            { Control::knob, "SEED Y", "chaosSeedY" },
            { Control::knob, "ENERGY", "chaosEnergy" },
            { Control::knob, "ITERATIONS", "chaosIterations" },
        }) },
        { Page::bitwise, familyPage ("bitwiseFormula", {
            { Control::knob, "SHIFT A", "bitShiftA" },
            { Control::knob, "SHIFT B", "bitShiftB" },
            { Control::knob, "MASK", "bitMask" },
            { Control::knob, "STRIDE", "bitStride" },
        }) },
        { Page::oscilloscope, join ({ {
            { Control::toggle, "MATH SCOPE", "scopeEnabled" },
            { Control::toggle, "FREEZE", "scopeFreeze" },
            { Control::capitalChoice, "", "scopeChannel" },
            { Control::knob, "XY SCALE", "scopeGain" },
            { Control::knob, "PHOSPHOR", "scopePersistence" },
            { Control::capitalChoice, "", "scopeTimebase" },
            { Control::capitalChoice, "", "scopeTriggerMode" },
            { Control::knob, "POINT SIZE", "scopeTriggerLevel" },
        }, engineGroup, { output } }) },
        { Page::synthFx, join ({ {
            { Control::knob, "OSC BALANCE", "oscBalance" },
            { Control::knob, "VELOCITY", "velocityResponse" },
            { Control::toggle, "OSC 2", "osc2Enabled" },
            { Control::capitalChoice, "", "osc2Interval" },
            { Control::knob, "FINE", "osc2Detune" },
            { Control::toggle, "DELAY", "delayEnabled" },
            { Control::toggle, "SYNC", "delaySync" },
            { Control::toggle, "PING PONG", "delayPingPong" },
            { Control::choice, "", "delayDivision" },
            { Control::knob, "TIME", "delayTime" },
            { Control::knob, "FEEDBACK", "delayFeedback" },
            { Control::knob, "MIX", "delayMix" },
            { Control::toggle, "REVERB", "reverbEnabled" },
            { Control::knob, "SIZE", "reverbSize" },
            { Control::knob, "DAMPING", "reverbDamping" },
            { Control::knob, "WIDTH", "reverbWidth" },
            { Control::knob, "MIX", "reverbMix" },
            { Control::toggle, "TUNING DEGREES", "tuningDegrees" },
        }, { output } }) },
        { Page::envelope, join ({ {
            { Control::knob, "ATTACK", "attack" },
            { Control::knob, "DECAY", "decay" },
            { Control::knob, "SUSTAIN", "sustain" },
            { Control::knob, "RELEASE", "release" },
            { Control::knob, "ATTACK", "filterAttack" },
            { Control::knob, "DECAY", "filterDecay" },
            { Control::knob, "SUSTAIN", "filterSustain" },
            { Control::knob, "RELEASE", "filterRelease" },
        }, { output } }) },
        { Page::filter, join ({ {
            { Control::toggle, "FILTER", "filterEnabled" },
            { Control::capitalChoice, "", "filterMode" },
            { Control::choice, "", "filterSlope" },
            { Control::knob, "CUTOFF", "filterCutoff" },
            { Control::knob, "RESONANCE", "filterResonance" },
            { Control::knob, "ENV AMOUNT", "filterEnvAmount" },
            { Control::knob, "KEY TRACK", "filterKeyTrack" },
            { Control::knob, "DRIVE", "filterDrive" },
        }, { output } }) },
    };
    return pages;
}

// Shown on the page on display: the component and every parent up to the
// editor are visible.
bool isOnShow (juce::Component& component, juce::Component& editor)
{
    // Stops below the editor, so the editor's own visibility is not tested. A hidden ancestor,
    // such as a page not on display, excludes the control.
    for (auto* c = &component; c != nullptr && c != &editor; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    return true;
}

// Starts at the parent, so a Knob itself passes while its inner slider and parts are skipped, and
// each knob is counted once.
bool isInsideKnob (juce::Component& component)
{
    for (auto* c = component.getParentComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<Knob*> (c) != nullptr)
            return true;
    return false;
}
} // namespace

struct ControlBinding : ProcessorFixture
{
    std::unique_ptr<QuillmereAudioProcessorEditor> editor = std::make_unique<QuillmereAudioProcessorEditor> (processor);

    // Normalised values in getParameters() order, so two snapshots line up index by index.
    std::vector<float> parameterValues()
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    // Goes through setValueNotifyingHost so the controls bound to each parameter hear the reset as
    // well.
    void restoreDefaults()
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }

    // The ID of the one parameter that changing the control changed, or a
    // description of what went wrong.
    juce::String parameterWrittenBy (const std::function<void()>& changeControl)
    {
        const auto before = parameterValues();
        changeControl();
        const auto after = parameterValues();
        // Restores before reading the result, so every probe starts from defaults whatever the
        // previous control wrote.
        restoreDefaults();

        juce::StringArray changed;
        // Exact inequality is enough: a parameter that was not touched keeps the very same value.
        for (size_t index = 0; index < before.size(); ++index)
            if (before[index] != after[index])
                changed.add (dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[(int) index])->paramID);

        // Zero or several changes give text such as "<0 parameters: >" or "<2 parameters: a,b>",
        // which matches no expected ID and which followsHost skips by its leading "<".
        return changed.size() == 1 ? changed[0] : "<" + juce::String (changed.size()) + " parameters: " + changed.joinIntoString (",") + ">";
    }

    juce::RangedAudioParameter& parameterWithId (const juce::String& id)
    {
        // Falls back to the first parameter when no ID matches, and the last match wins. Callers
        // pass only IDs returned by parameterWrittenBy, which came from this same list.
        auto* parameter = processor.getParameters().getUnchecked (0);
        for (auto* candidate : processor.getParameters())
            if (dynamic_cast<juce::AudioProcessorParameterWithID*> (candidate)->paramID == id)
                parameter = candidate;
        return *dynamic_cast<juce::RangedAudioParameter*> (parameter);
    }

    // The page's controls in the order they are laid out (depth first, child
    // order), each with the parameter it was seen to write. Each control must
    // also show a value the host sets on that parameter.
    std::vector<Binding> observedBindings()
    {
        std::vector<Binding> bindings;

        for (auto* component : findDescendants<juce::Component> (*editor))
        {
            // Skips controls of pages not on display and the parts inside knobs.
            if (! isOnShow (*component, *editor) || isInsideKnob (*component))
                continue;

            if (auto* knob = dynamic_cast<Knob*> (component))
            {
                auto& slider = knob->slider;
                // Jumps to the other end of the range, so the value changes whenever the range is
                // not empty; a knob resting at its minimum moves to its maximum.
                const double target = slider.getValue() == slider.getMinimum() ? slider.getMaximum() : slider.getMinimum();
                // The synchronous notification makes the slider's binding write the parameter
                // before the second snapshot is taken.
                const auto written = parameterWrittenBy ([&] { slider.setValue (target, juce::sendNotificationSync); });
                bindings.push_back ({ Control::knob, knob->caption.toStdString(), written.toStdString() });
                // Exact comparison of the slider's value with the parameter's value converted back
                // into its range.
                followsHost (written, [&] (juce::RangedAudioParameter& p) { return slider.getValue() == (double) p.convertFrom0to1 (p.getValue()); });
            }
            else if (auto* button = dynamic_cast<juce::TextButton*> (component); button != nullptr && button->getClickingTogglesState())
            {
                const auto written = parameterWrittenBy ([&] { button->setToggleState (! button->getToggleState(), juce::sendNotificationSync); });
                bindings.push_back ({ Control::toggle, button->getButtonText().toStdString(), written.toStdString() });
                // A toggle counts as on when the normalised value is at least 0.5.
                followsHost (written, [&] (juce::RangedAudioParameter& p) { return button->getToggleState() == (p.getValue() >= 0.5f); });
            }
            else if (auto* box = dynamic_cast<juce::ComboBox*> (component); box != nullptr && box->getNumItems() > 0)
            {
                const auto written = parameterWrittenBy ([&] {
                    // Steps to the next item and wraps around, so a box on its last item goes back
                    // to the first. With 3 items, index 2 becomes 0.
                    box->setSelectedItemIndex ((box->getSelectedItemIndex() + 1) % box->getNumItems(), juce::sendNotificationSync);
                });
                // The kind is judged only now, from the box's items against the parameter that was
                // seen written.
                bindings.push_back ({ kindOfCombo (*box, written), "", written.toStdString() });
                followsHost (written, [&] (juce::RangedAudioParameter& p) {
                    // The choice parameter's normalised value, converted back and rounded, should
                    // be the selected item's index.
                    return box->getSelectedItemIndex() == juce::roundToInt (p.convertFrom0to1 (p.getValue()));
                });
            }
        }
        return bindings;
    }

    // Sets the parameter from the host to a value away from its default and
    // checks that the control shows it.
    void followsHost (const juce::String& id, const std::function<bool (juce::RangedAudioParameter&)>& shows)
    {
        // No single parameter was written, so there is nothing to set from the host.
        if (id.startsWith ("<"))
            return;

        auto& parameter = parameterWithId (id);
        // Moves away from the default: a default of 0 goes to 0.8 and a default of 1 goes to 0.2.
        // For a toggle, this flips it from its default state.
        parameter.setValueNotifyingHost (parameter.getDefaultValue() < 0.5f ? 0.8f : 0.2f);
        // Pushes the host-set value into the controls before the check.
        editor->refreshFromProcessor();
        EXPECT_TRUE (shows (parameter)) << id << " set by the host is not shown by its control";
        // Restores and refreshes again, so the next control on the page is probed from defaults.
        restoreDefaults();
        editor->refreshFromProcessor();
    }

    // A combo box holding its parameter's items as listed or in capitals; the
    // formula selector holds the formulas of the family it writes.
    Control kindOfCombo (juce::ComboBox& box, const juce::String& written)
    {
        // When the parameter is not a choice, the test records a failure but returns a kind
        // anyway, so the page's other controls are still checked.
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameterWithId (written));
        if (choice == nullptr)
        {
            ADD_FAILURE() << written << " is written by a combo box but has no choices";
            return Control::choice;
        }

        juce::StringArray items, capitals;
        for (int index = 0; index < box.getNumItems(); ++index)
            items.add (box.getItemText (index));
        for (const auto& item : choice->choices)
            capitals.add (item.toUpperCase());

        // Checked before the plain choice tests, so a formula selector counts as formula whether
        // it lists its items as written or in capitals. StringArray equality also needs the same
        // order.
        if (written.endsWith ("Formula") && (items == choice->choices || items == capitals))
            return Control::formula;
        if (items == choice->choices)
            return Control::choice;
        if (items == capitals)
            return Control::capitalChoice;

        ADD_FAILURE() << written << ": items " << items.joinIntoString ("|") << " are not the parameter's choices in order";
        return Control::choice;
    }
};

TEST_F (ControlBinding, EveryControlOnEveryPageWritesTheParameterItShows)
{
    for (const auto& [page, expected] : expectedBindings())
    {
        // Must come first: isOnShow only admits controls of the page on display.
        editor->switchToPage (page);
        const auto observed = observedBindings();

        EXPECT_EQ (observed.size(), expected.size()) << "page " << static_cast<int> (page);
        // Compares up to the shorter list, so a missing or extra control still reports each pair
        // before the mismatch.
        for (size_t index = 0; index < std::min (observed.size(), expected.size()); ++index)
            EXPECT_EQ (observed[index], expected[index]) << "page " << static_cast<int> (page) << ", control " << index;
    }
}

// Checks the table rather than the editor. Together with the first test, this means every
// parameter has a control bound to it.
TEST_F (ControlBinding, EveryParameterHasAControlOnSomePage)
{
    std::set<std::string> shown;
    // A std::set, so IDs shared between pages, such as output and the engine group's IDs, are
    // counted once.
    for (const auto& [page, bindings] : expectedBindings())
        for (const auto& binding : bindings)
            shown.insert (binding.parameterId);

    for (auto* parameter : processor.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID.toStdString();
        EXPECT_TRUE (shown.count (id) == 1) << id << " has no control";
    }
}
