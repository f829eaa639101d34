/*
 * Tests RuntimeParameters, the plain record the engine reads its settings from, and
 * RuntimeParameterReader, which fills that record from the value tree state. They check the field
 * order that visitRuntimeFields walks, that a fresh tree reads back its defaults, how raw host
 * values are converted, and that the engine's record changes only when a block runs. Converting
 * out-of-range, fractional, NaN or infinite values is covered case by case. Each conversion case
 * uses its own fresh processor, so one stored value is the only difference from the defaults.
 */
#include "core/RuntimeParameterReader.h"
#include "parameters/ParameterValue.h"
#include "support/ProcessorFixture.h"

#include <cmath>
#include <limits>

using RuntimeSnapshot = ProcessorFixture;

TEST_F (RuntimeSnapshot, FieldsFollowRegistrationOrderWithTheEnvelopesGrouped)
{
    // The sound parameters in host order, with the four filter-envelope times
    // moved up behind the amplitude envelope.
    juce::StringArray expected;
    // The first 76 host parameters are the ones expected from visitRuntimeFields. The dynamic_cast
    // assumes each of them is a RangedAudioParameter.
    for (int i = 0; i < 76; ++i)
        expected.add (dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[i])->getParameterID());

    const juce::StringArray filterEnvelope { "filterAttack", "filterDecay", "filterSustain", "filterRelease" };
    for (const auto& id : filterEnvelope)
        expected.removeString (id);
    // Each insert lands just before filterEnabled, after the one inserted before it, so the four
    // keep their listed order: filterAttack, filterDecay, filterSustain, filterRelease,
    // filterEnabled.
    for (int i = 0; i < 4; ++i)
        expected.insert (expected.indexOf ("filterEnabled"), filterEnvelope[i]);

    juce::StringArray visited;
    RuntimeParameters record;
    // Only the index is used; the visitor ignores the field reference.
    visitRuntimeFields (record, [&] (ParameterIndex index, auto&) { visited.add (idOf (index)); });

    EXPECT_EQ (visited, expected);
    // numRuntimeFields must equal the number of fields the visitor actually reaches.
    EXPECT_EQ (visited.size(), numRuntimeFields);
}

TEST_F (RuntimeSnapshot, AFreshProcessorReadsItsDefaults)
{
    const RuntimeParameters before = processor.getEngine().parameters();
    RuntimeParameters record;
    RuntimeParameterReader (processor.getValueTreeState()).read (record);

    int compared = 0;

    visitEveryRuntimeField (record, [&] (ParameterIndex index, auto& field)
    {
        const auto* id = idOf (index);
        // Converting NaN yields the field's fallback. The NaN cases below show this equals the
        // default (filterCutoff 7600, attack 0.01), so it serves as the expected value.
        const auto fallback = convertParameterValue<std::remove_cvref_t<decltype (field)>> (index, std::nan (""));
        ++compared;
        // Skewed float defaults are settled on their round trip through the
        // normalised range, a few parts in a million from the declared value.
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype (field)>, float>)
            EXPECT_NEAR (field, fallback, std::abs (fallback) * 4.0e-6f) << id;
        else
            EXPECT_EQ (field, fallback) << id;
    });

    // visitEveryRuntimeField reaches three fields beyond the 76 that visitRuntimeFields walks.
    EXPECT_EQ (compared, 76 + 3);
    EXPECT_FALSE (record.hostGrid);
    EXPECT_FALSE (record.tuningDegrees);
    EXPECT_EQ (record.swing, 0.0f);
    EXPECT_EQ (before.steps, 16);
    // before was copied from the engine before any block ran, so the engine's record still holds
    // its constructed defaults.
    EXPECT_EQ (before.filterCutoff, 7600.0f) << "the record holds the defaults before its first update";
}

TEST_F (RuntimeSnapshot, ConvertsRawHostValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();

    struct Case
    {
        const char* id;
        float raw;
        std::function<void (const RuntimeParameters&)> check;
    };

    // Integer fields round half to even and clamp, even from 2^32 + 8 or −1e30. Floats pass
    // through unclamped, but a non-finite value falls back to the default (output ±inf → -6). Both
    // 0.5 cases are listed because filterSlope and osc2Enabled resolve a 0.5 differently.
    const Case cases[] = {
        { "steps", 70.0f, [] (auto& r) { EXPECT_EQ (r.steps, 64); } },
        { "steps", 1.0f, [] (auto& r) { EXPECT_EQ (r.steps, 4); } },
        { "steps", 16.5f, [] (auto& r) { EXPECT_EQ (r.steps, 16); } },   // ties to even
        { "steps", 17.5f, [] (auto& r) { EXPECT_EQ (r.steps, 18); } },
        { "steps", 18.49f, [] (auto& r) { EXPECT_EQ (r.steps, 18); } },
        { "steps", 4294967296.0f + 8.0f, [] (auto& r) { EXPECT_EQ (r.steps, 64); } },
        { "steps", -1.0e30f, [] (auto& r) { EXPECT_EQ (r.steps, 4); } },
        { "rate", 2.5f, [] (auto& r) { EXPECT_EQ (r.rate, 2); } },
        { "rate", 3.5f, [] (auto& r) { EXPECT_EQ (r.rate, 4); } },
        { "mathFamily", -1.0f, [] (auto& r) { EXPECT_EQ (r.mathFamily, 0); } },
        { "mathFamily", nan, [] (auto& r) { EXPECT_EQ (r.mathFamily, 0); } },
        { "waveFrequency", infinity, [] (auto& r) { EXPECT_EQ (r.waveFrequency, 1); } },
        { "filterCutoff", nan, [] (auto& r) { EXPECT_EQ (r.filterCutoff, 7600.0f); } },
        { "output", infinity, [] (auto& r) { EXPECT_EQ (r.output, -6.0f); } },
        { "output", -infinity, [] (auto& r) { EXPECT_EQ (r.output, -6.0f); } },
        { "attack", nan, [] (auto& r) { EXPECT_EQ (r.attack, 0.01f); } },
        { "filterRelease", nan, [] (auto& r) { EXPECT_EQ (r.filterRelease, 0.45f); } },
        { "filterSlope", 0.0f, [] (auto& r) { EXPECT_FALSE (r.filterSlope); } },
        { "filterSlope", 1.0f, [] (auto& r) { EXPECT_TRUE (r.filterSlope); } },
        { "filterSlope", 0.5f, [] (auto& r) { EXPECT_FALSE (r.filterSlope); } },  // rounds to 0
        { "filterSlope", nan, [] (auto& r) { EXPECT_TRUE (r.filterSlope); } },
        { "swing", nan, [] (auto& r) { EXPECT_EQ (r.swing, 0.0f); } },
        { "hostGrid", 1.0f, [] (auto& r) { EXPECT_TRUE (r.hostGrid); } },
        { "osc2Enabled", 0.5f, [] (auto& r) { EXPECT_TRUE (r.osc2Enabled); } },
        { "mathEnabled", 0.4999f, [] (auto& r) { EXPECT_FALSE (r.mathEnabled); } },
        { "resetOnNote", nan, [] (auto& r) { EXPECT_TRUE (r.resetOnNote); } },
        { "delayFeedback", 0.95f, [] (auto& r) { EXPECT_EQ (r.delayFeedback, 0.95f); } },  // floats are not clamped
        { "valueOffset", -3.0f, [] (auto& r) { EXPECT_EQ (r.valueOffset, -3.0f); } },
        { "bitMask", 300.0f, [] (auto& r) { EXPECT_EQ (r.bitMask, 255); } },
        { "sequenceSeed", 0.0f, [] (auto& r) { EXPECT_EQ (r.sequenceSeed, 1); } },
    };

    for (const auto& c : cases)
    {
        // Storing into the raw atomic skips the parameter's own range handling, so the reader sees
        // the raw value exactly as given.
        QuillmereAudioProcessor fresh;
        fresh.getValueTreeState().getRawParameterValue (c.id)->store (c.raw);
        RuntimeParameters record;
        RuntimeParameterReader (fresh.getValueTreeState()).read (record);
        SCOPED_TRACE (juce::String (c.id) + " = " + juce::String (c.raw));
        c.check (record);
        // scale defaults to 1, as FollowsParameterChangesAtTheNextUpdate confirms, so any other
        // value would mean the reader disturbed a field it was not given.
        EXPECT_EQ (record.scale, 1) << "other fields keep their values";
    }
}

TEST_F (RuntimeSnapshot, FollowsParameterChangesAtTheNextUpdate)
{
    setValue ("scale", 3.0f);
    setValue ("gate", 0.5f);
    setValue ("reverbEnabled", 1.0f);
    const auto& record = processor.getEngine().parameters();
    // setValue changes only the tree; the engine's record keeps its old value until a block copies
    // the tree.
    EXPECT_EQ (record.scale, 1);

    // The processor copies the tree into the engine's record at the top of
    // every block.
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;
    // A single block with no MIDI is enough to take the new values.
    processor.processBlock (buffer, midi);

    EXPECT_EQ (record.scale, 3);
    EXPECT_FLOAT_EQ (record.gate, 0.5f);
    EXPECT_TRUE (record.reverbEnabled);
}
