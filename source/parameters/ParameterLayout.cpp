/*
 * Turns each row of the parameter table into a framework parameter object and collects them into
 * the host's layout in table order. createParameter picks the class from the row's kind.
 * Continuous rows also go through makeNormalisableRange, which either snaps a linear range or
 * skews it so that the row's centre sits at mid-travel.
 */
#include "parameters/ParameterAccess.h"

#include "parameters/ParameterTable.h"
#include "parameters/SavedState.h"

#include <cmath>

namespace
{
// Item order is kept, so each stored index still names the item the table lists.
juce::StringArray itemsOf (const ParameterSpec& spec)
{
    juce::StringArray items;
    for (const auto* item : spec.choices)
        items.add (item);
    return items;
}

std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterSpec& spec)
{
    // Saved projects and automation refer to parameters by these IDs; the
    // version hint tells hosts in which release each one appeared.
    const juce::ParameterID id { spec.id, spec.since };
    // Choice and integer defaults come from ints, so this cast keeps them exact.
    const auto wholeDefault = static_cast<int> (spec.defaultValue);

    switch (spec.kind)
    {
        case ParameterKind::toggle:
            // On when the default is above zero, as defaultValueAs reads it.
            return std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.defaultValue > 0.0f);
        case ParameterKind::choice:
            return std::make_unique<juce::AudioParameterChoice> (id, spec.name, itemsOf (spec), wholeDefault);
        case ParameterKind::integer:
            return std::make_unique<juce::AudioParameterInt> (id, spec.name, static_cast<int> (spec.minimum),
                                                              static_cast<int> (spec.maximum), wholeDefault);
        case ParameterKind::continuous:
            break;
    }

    const auto range = makeNormalisableRange (spec);
    return std::make_unique<juce::AudioParameterFloat> (id, spec.name, range, settleOnRoundTrip (range, spec.defaultValue),
                                                        juce::AudioParameterFloatAttributes().withLabel (spec.label));
}
} // namespace

juce::NormalisableRange<float> makeNormalisableRange (const ParameterSpec& spec)
{
    if (spec.isSkewed())
    {
        // JUCE maps a proportion p to min + (max - min)*p^(1/skew), so skew = ln 0.5 / ln r, with
        // r the centre's share of the span, puts p = 0.5 at the centre. For Cutoff, r is about
        // 0.089 and the skew about 0.29.
        const auto skew = static_cast<float> (std::log (0.5) / std::log ((spec.centre - spec.minimum) / (spec.maximum - spec.minimum)));
        return { spec.minimum, spec.maximum, 0.0f, skew };
    }

    return { spec.minimum, spec.maximum, spec.interval };
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : parameterTable)
        layout.add (createParameter (spec));

    return layout;
}
