/*
 * Holds the engine and timing controls shared by CORE and OSCILLOSCOPE. They are created once from
 * an eleven-row table that stores each control's bounds for both layouts, and layOutFor picks one
 * set by row index. The constructor finds the formula selector among the created controls and
 * sends its changes to handleActiveFormulaChange. That method writes the active family's formula
 * parameter as a host gesture. syncActiveFormulaSelector runs the other way, filling and selecting
 * from the parameters, and raises a flag so that its own selection changes are not written back.
 */
#include "editor/pages/EngineGroup.h"

#include "core/PluginProcessor.h"
#include "appearance/FormulaTexts.h"
#include "appearance/Palette.h"

#include <array>

namespace
{
using namespace ControlRows;
using P = ParameterIndex;

struct EngineRow
{
    ControlRow row;                          // bounds on CORE
    juce::Rectangle<int> oscilloscopeBounds; // bounds on OSCILLOSCOPE, where the group is one column
};

// Built once on first call. Row order is binding: controls are added in this order and layOutFor
// matches rows[i] to controls[i].
const std::array<EngineRow, 11>& engineRows()
{
    static const std::array<EngineRow, 11> rows {
        EngineRow { toggle ("MATH ENGINE", P::mathEnabled, { 54, 148, 176, 29 }), { 54, 148, 186, 29 } },
        EngineRow { toggle ("RESET ON NOTE", P::resetOnNote, { 54, 187, 176, 29 }), { 54, 187, 186, 29 } },
        EngineRow { caption ("ACTIVE FAMILY", { 54, 228, 176, 16 }, P::mathFamily), { 54, 228, 186, 16 } },
        EngineRow { choice (P::mathFamily, { 54, 246, 176, 30 }), { 54, 246, 186, 30 } },
        EngineRow { caption ("ACTIVE FORMULA", { 54, 286, 176, 16 }), { 54, 286, 186, 16 } },
        EngineRow { formulaSelector ({ 54, 304, 176, 32 }), { 54, 304, 186, 32 } },
        EngineRow { caption ("RATE", { 286, 158, 100, 16 }, P::rate), { 54, 452, 186, 16 } },
        EngineRow { choice (P::rate, { 286, 176, 100, 32 }), { 54, 470, 186, 32 } },
        EngineRow { caption ("TRAVERSAL", { 398, 158, 102, 16 }, P::traversal), { 54, 514, 186, 16 } },
        EngineRow { capitalChoice (P::traversal, { 398, 176, 102, 32 }), { 54, 532, 186, 32 } },
        EngineRow { knob ("STEPS", Palette::CorePage::steps, P::steps, { 284, 222, 106, 118 }), { 91, 584, 112, 100 } },
    };
    return rows;
}
} // namespace

EngineGroup::EngineGroup (QuillmereAudioProcessor& p) : processor (p), controls (*this, p.getValueTreeState())
{
    setInterceptsMouseClicks (false, true);

    for (const auto& engineRow : engineRows())
    {
        // The row's kind decides what is created; the selector row is the one kept as a ComboBox
        // pointer.
        auto& control = controls.add (engineRow.row);
        if (engineRow.row.kind == ControlRow::Kind::formulaSelector)
            formulaSelector = dynamic_cast<juce::ComboBox*> (&control);
    }

    jassert (formulaSelector != nullptr);
    formulaSelector->onChange = [this] { handleActiveFormulaChange(); };
}

void EngineGroup::layOutFor (Layout layout)
{
    const auto& rows = engineRows();
    // Relies on the group holding exactly these eleven controls, in table order, from index 0.
    for (size_t i = 0; i < rows.size(); ++i)
        controls[i].setBounds (layout == Layout::core ? rows[i].row.bounds : rows[i].oscilloscopeBounds);
}

//==============================================================================
void EngineGroup::syncActiveFormulaSelector()
{
    const int family = FormulaTexts::readActiveFamily (processor.getValueTreeState());
    const int formula = FormulaTexts::readActiveFormula (processor.getValueTreeState(), family);
    const auto& names = FormulaTexts::getFormulaNamesForFamily (family);

    updatingFormulaSelector = true;

    // Rebuilding only on a family change or a count mismatch keeps a per-tick call from clearing
    // the list under an open pop-up.
    if (family != selectorFamily || formulaSelector->getNumItems() != names.size())
    {
        formulaSelector->clear (juce::dontSendNotification);
        // Item ids start at 1 because a ComboBox treats id 0 as no selection.
        formulaSelector->addItemList (names, 1);
        selectorFamily = family;
    }

    // Formula 3 of 8 selects id 4. A formula index of 8 or more, with 8 items, selects id 0 and
    // clears the selection.
    formulaSelector->setSelectedId (formula < formulaSelector->getNumItems() ? formula + 1 : 0, juce::dontSendNotification);
    updatingFormulaSelector = false;
}

void EngineGroup::handleActiveFormulaChange()
{
    // A change made by syncActiveFormulaSelector is not a user choice and must not reach the
    // parameter.
    if (updatingFormulaSelector)
        return;

    const int family = FormulaTexts::readActiveFamily (processor.getValueTreeState());
    // Each family has its own formula parameter, so the id depends on the family read just above.
    auto* parameter = processor.getValueTreeState().getParameter (FormulaTexts::getFormulaParameterIdForFamily (family));
    if (parameter == nullptr)
        return;

    const int choices = parameter->getNumSteps();
    // With a range of 0 to 7, index 3 converts to 3/7, about 0.43. A parameter with fewer than two
    // steps always gets index 0.
    const int index = choices < 2 ? 0 : juce::jlimit (0, choices - 1, formulaSelector->getSelectedItemIndex());
    const float target = parameter->convertTo0to1 (static_cast<float> (index));

    // Re-picking the formula already set sends the host no gesture.
    if (std::abs (target - parameter->getValue()) > 0.0001f)
    {
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost (target);
        parameter->endChangeGesture();
    }
}
