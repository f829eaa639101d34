/*
 * Checks the parameter list a host sees against a fixed table, entry by entry and in registration
 * order. The first test walks the host list and the table together by index, comparing id, name,
 * kind, version hint, label, range, default value and default text. The other tests use the same
 * table or explicit cases to pin default texts, where skewed ranges put their centres, and the
 * item order of each choice parameter. The parameters come from the processor built by
 * ProcessorFixture, and its parameter (id) helper looks them up by id.
 */
#include "support/ProcessorFixture.h"
#include "parameters/SavedState.h"

#include <cmath>
#include <cstdio>

namespace
{
// The four parameter classes a host can tell apart; kindOf maps each parameter onto one of them.
enum class Kind { boolean, choice, integer, floating };

// One row of the contract: everything the first test checks for the parameter at the same index.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    Kind kind;
    // A step of 0 marks a continuous range, which decimalsForStep maps to seven decimals.
    float start, end, step, defaultValue;
    const char* defaultText;  // nullptr: follows from the step (floats)
    // Unit suffix compared with getLabel (), empty when the parameter has none.
    const char* label;
    float centre;             // skewed ranges: the value at the middle of the travel, else 0
};

// Registration order is the index hosts automate by, so it is part of the contract.
const ExpectedParameter expectedParameters[] = {
    { "mathEnabled", "Math Engine", Kind::boolean, 0, 1, 1, 1, "On", "", 0.0f },
    { "resetOnNote", "Reset On Note", Kind::boolean, 0, 1, 1, 1, "On", "", 0.0f },
    { "mathFamily", "Math Family", Kind::choice, 0, 4, 1, 0, "Waves", "", 0.0f },
    { "rate", "Rate", Kind::choice, 0, 11, 1, 4, "1/16", "", 0.0f },
    { "steps", "Steps", Kind::integer, 4, 64, 1, 16, "16", "", 0.0f },
    { "mathRange", "Range", Kind::integer, 1, 24, 1, 8, "8", "", 0.0f },
    { "scale", "Scale", Kind::choice, 0, 13, 1, 1, "Major", "", 0.0f },
    { "traversal", "Traversal", Kind::choice, 0, 5, 1, 0, "Forward", "", 0.0f },
    { "wrapMode", "Value Wrap", Kind::choice, 0, 3, 1, 2, "Fold", "", 0.0f },
    { "pitchMode", "Pitch Source", Kind::choice, 0, 3, 1, 0, "Value", "", 0.0f },
    { "valueOffset", "Value Offset", Kind::floating, -1.0f, 1.0f, 0.001f, 0.0f, nullptr, "", 0.0f },
    { "valueCurve", "Value Curve", Kind::floating, 0.0f, 1.0f, 0.001f, 0.5f, nullptr, "", 0.0f },
    { "gateMode", "Gate Source", Kind::choice, 0, 7, 1, 0, "Fixed", "", 0.0f },
    { "gateThreshold", "Gate Threshold", Kind::floating, -1.0f, 1.0f, 0.001f, 0.0f, nullptr, "", 0.0f },
    { "gate", "Gate Length", Kind::floating, 0.05f, 0.98f, 0.001f, 0.72f, nullptr, "", 0.0f },
    { "velocityMode", "Velocity Source", Kind::choice, 0, 4, 1, 0, "Fixed", "", 0.0f },
    { "velocityDepth", "Velocity Depth", Kind::floating, 0.0f, 1.0f, 0.001f, 0.65f, nullptr, "", 0.0f },
    { "waveFormula", "Wave Formula", Kind::choice, 0, 13, 1, 0, "Sine", "", 0.0f },
    { "waveFrequency", "Wave Frequency", Kind::integer, 1, 12, 1, 1, "1", "", 0.0f },
    { "waveWarp", "Wave Warp", Kind::floating, 0.0f, 1.0f, 0.001f, 0.0f, nullptr, "", 0.0f },
    { "waveDamping", "Wave Damping", Kind::floating, 0.0f, 1.0f, 0.001f, 0.2f, nullptr, "", 0.0f },
    { "waveModulation", "Wave Modulation", Kind::floating, 0.0f, 1.0f, 0.001f, 0.3f, nullptr, "", 0.0f },
    { "geometryFormula", "Geometry Formula", Kind::choice, 0, 19, 1, 0, "Circle", "", 0.0f },
    { "geometryAspect", "Geometry Aspect", Kind::floating, 0.0f, 1.0f, 0.001f, 0.5f, nullptr, "", 0.0f },
    { "geometryRotation", "Geometry Rotation", Kind::floating, 0.0f, 1.0f, 0.001f, 0.0f, nullptr, "", 0.0f },
    { "geometryOrder", "Geometry Order", Kind::integer, 2, 12, 1, 5, "5", "", 0.0f },
    { "geometryScan", "Geometry Scan", Kind::floating, 0.0f, 1.0f, 0.001f, 0.2f, nullptr, "", 0.0f },
    { "sequenceFormula", "Sequence Formula", Kind::choice, 0, 19, 1, 0, "Fibonacci", "", 0.0f },
    { "sequenceModulus", "Sequence Modulus", Kind::integer, 2, 64, 1, 12, "12", "", 0.0f },
    { "sequenceSeed", "Sequence Seed", Kind::integer, 1, 127, 1, 7, "7", "", 0.0f },
    { "sequenceStride", "Sequence Stride", Kind::integer, 1, 32, 1, 5, "5", "", 0.0f },
    { "sequenceVariant", "Sequence Variant", Kind::floating, 0.0f, 1.0f, 0.001f, 0.35f, nullptr, "", 0.0f },
    { "chaosFormula", "Chaos Formula", Kind::choice, 0, 19, 1, 0, "Logistic", "", 0.0f },
    { "chaosSeedX", "Chaos Seed X", Kind::floating, 0.001f, 0.999f, 0.001f, 0.31f, nullptr, "", 0.0f },
    { "chaosSeedY", "Chaos Seed Y", Kind::floating, 0.001f, 0.999f, 0.001f, 0.27f, nullptr, "", 0.0f },
    { "chaosEnergy", "Chaos Energy", Kind::floating, 0.0f, 1.0f, 0.001f, 0.72f, nullptr, "", 0.0f },
    { "chaosIterations", "Chaos Iterations", Kind::integer, 1, 64, 1, 12, "12", "", 0.0f },
    { "bitwiseFormula", "Bitwise Formula", Kind::choice, 0, 19, 1, 0, "Saw Modulo", "", 0.0f },
    { "bitShiftA", "Bit Shift A", Kind::integer, 0, 15, 1, 5, "5", "", 0.0f },
    { "bitShiftB", "Bit Shift B", Kind::integer, 0, 15, 1, 8, "8", "", 0.0f },
    { "bitMask", "Bit Mask", Kind::integer, 3, 255, 1, 63, "63", "", 0.0f },
    { "bitStride", "Bit Stride", Kind::integer, 1, 32, 1, 5, "5", "", 0.0f },
    { "osc2Enabled", "OSC 2", Kind::boolean, 0, 1, 1, 0, "Off", "", 0.0f },
    { "oscBalance", "OSC Balance", Kind::floating, 0.0f, 1.0f, 0.0001f, 0.3f, nullptr, "", 0.0f },
    { "osc2Interval", "OSC 2 Interval", Kind::choice, 0, 6, 1, 2, "Unison", "", 0.0f },
    { "osc2Detune", "OSC 2 Detune", Kind::floating, -25.0f, 25.0f, 0.01f, 0.0f, nullptr, " ct", 0.0f },
    { "velocityResponse", "Velocity", Kind::floating, 0.0f, 1.0f, 0.0001f, 0.72f, nullptr, "", 0.0f },
    { "attack", "Attack", Kind::floating, 0.001f, 5.0f, 0, 0.01f, nullptr, " s", 0.15f },
    { "decay", "Decay", Kind::floating, 0.01f, 5.0f, 0, 0.35f, nullptr, " s", 0.4f },
    { "sustain", "Sustain", Kind::floating, 0.0f, 1.0f, 0.0001f, 0.68f, nullptr, "", 0.0f },
    { "release", "Release", Kind::floating, 0.02f, 10.0f, 0, 0.45f, nullptr, " s", 0.8f },
    { "filterEnabled", "Filter", Kind::boolean, 0, 1, 1, 1, "On", "", 0.0f },
    { "filterMode", "Filter Mode", Kind::choice, 0, 3, 1, 0, "Low Pass", "", 0.0f },
    { "filterSlope", "Filter Slope", Kind::choice, 0, 1, 1, 1, "24 dB", "", 0.0f },
    { "filterCutoff", "Cutoff", Kind::floating, 20.0f, 20000.0f, 0, 7600.0f, nullptr, " Hz", 1800.0f },
    { "filterResonance", "Resonance", Kind::floating, 0.0f, 1.0f, 0.0001f, 0.12f, nullptr, "", 0.0f },
    { "filterEnvAmount", "Filter Envelope", Kind::floating, -72.0f, 72.0f, 0.01f, 16.0f, nullptr, " st", 0.0f },
    { "filterKeyTrack", "Key Track", Kind::floating, 0.0f, 1.0f, 0.0001f, 0.32f, nullptr, "", 0.0f },
    { "filterDrive", "Drive", Kind::floating, 0.0f, 12.0f, 0.01f, 0.0f, nullptr, " dB", 0.0f },
    { "filterAttack", "Filter Attack", Kind::floating, 0.001f, 5.0f, 0, 0.005f, nullptr, " s", 0.15f },
    { "filterDecay", "Filter Decay", Kind::floating, 0.01f, 5.0f, 0, 0.4f, nullptr, " s", 0.4f },
    { "filterSustain", "Filter Sustain", Kind::floating, 0.0f, 1.0f, 0.0001f, 0.25f, nullptr, "", 0.0f },
    { "filterRelease", "Filter Release", Kind::floating, 0.02f, 10.0f, 0, 0.45f, nullptr, " s", 0.8f },
    { "delayEnabled", "Delay", Kind::boolean, 0, 1, 1, 0, "Off", "", 0.0f },
    { "delaySync", "Delay Sync", Kind::boolean, 0, 1, 1, 1, "On", "", 0.0f },
    { "delayDivision", "Delay Division", Kind::choice, 0, 7, 1, 2, "1/8", "", 0.0f },
    { "delayTime", "Delay Time", Kind::floating, 0.05f, 1.5f, 0.0001f, 0.375f, nullptr, " s", 0.0f },
    { "delayFeedback", "Delay Feedback", Kind::floating, 0.0f, 0.88f, 0.0001f, 0.3f, nullptr, "", 0.0f },
    { "delayPingPong", "Ping Pong", Kind::boolean, 0, 1, 1, 1, "On", "", 0.0f },
    { "delayMix", "Delay Mix", Kind::floating, 0.0f, 1.0f, 0.0001f, 0.24f, nullptr, "", 0.0f },
    { "reverbEnabled", "Reverb", Kind::boolean, 0, 1, 1, 0, "Off", "", 0.0f },
    { "reverbSize", "Reverb Size", Kind::floating, 0.0f, 1.0f, 0.0001f, 0.68f, nullptr, "", 0.0f },
    { "reverbDamping", "Reverb Damping", Kind::floating, 0.0f, 1.0f, 0.0001f, 0.46f, nullptr, "", 0.0f },
    { "reverbWidth", "Reverb Width", Kind::floating, 0.0f, 1.0f, 0.0001f, 1.0f, nullptr, "", 0.0f },
    { "reverbMix", "Reverb Mix", Kind::floating, 0.0f, 1.0f, 0.0001f, 0.22f, nullptr, "", 0.0f },
    { "output", "Output", Kind::floating, -36.0f, 6.0f, 0.01f, -6.0f, nullptr, " dB", 0.0f },
    { "scopeEnabled", "Math Scope", Kind::boolean, 0, 1, 1, 1, "On", "", 0.0f },
    { "scopeFreeze", "Math Scope Freeze", Kind::boolean, 0, 1, 1, 0, "Off", "", 0.0f },
    { "scopeChannel", "HUD Note Format", Kind::choice, 0, 3, 1, 0, "MIDI Number", "", 0.0f },
    { "scopeTimebase", "Trail Length", Kind::choice, 0, 4, 1, 2, "16 Points", "", 0.0f },
    { "scopeTriggerMode", "Trail Style", Kind::choice, 0, 2, 1, 1, "Comet", "", 0.0f },
    { "scopeTriggerLevel", "Point Size", Kind::floating, 0.0f, 1.0f, 0.001f, 0.35f, nullptr, "", 0.0f },
    { "scopeGain", "Coordinate Scale", Kind::floating, 0.5f, 4.0f, 0, 1.0f, nullptr, "", 1.0f },
    { "scopePersistence", "Phosphor Persistence", Kind::floating, 0.0f, 1.0f, 0.001f, 0.72f, nullptr, "", 0.0f },
    // Added in the second release.
    { "hostGrid", "Host Grid", Kind::boolean, 0, 1, 1, 0, "Off", "", 0.0f },
    { "swing", "Swing", Kind::floating, 0.0f, 1.0f, 0.001f, 0.0f, nullptr, "", 0.0f },
    { "tuningDegrees", "Tuning Degrees", Kind::boolean, 0, 1, 1, 0, "Off", "", 0.0f },
};

// The parameters of the first release; those after it tell hosts they came later.
constexpr int firstReleaseParameters = 84;

// Finds the kind by trying each concrete parameter class in turn. Anything that is not a bool,
// choice or int parameter counts as floating, so the floating rows check only the range, default
// and text of such a parameter.
Kind kindOf (const juce::RangedAudioParameter& p)
{
    if (dynamic_cast<const juce::AudioParameterBool*> (&p) != nullptr) return Kind::boolean;
    if (dynamic_cast<const juce::AudioParameterChoice*> (&p) != nullptr) return Kind::choice;
    if (dynamic_cast<const juce::AudioParameterInt*> (&p) != nullptr) return Kind::integer;
    return Kind::floating;
}

// Number of decimals the default text of a floating parameter must show for its step. The
// comparisons are exact, and they match because the table's steps are the same float literals.
int decimalsForStep (float step)
{
    // A continuous range prints seven decimals, so attack's 0.01 shows as "0.0100000".
    if (step == 0.0f) return 7;
    if (step == 0.01f) return 2;
    if (step == 0.001f) return 3;
    if (step == 0.0001f) return 4;
    // A step this function does not know is reported as a non-fatal failure, and the text check
    // that follows then runs against 0 decimals.
    ADD_FAILURE() << "unexpected step " << step;
    return 0;
}
} // namespace

using ParameterSet = ProcessorFixture;

// The main contract test: any reordering, rename, range or default change in the processor's
// parameters fails here under the id named by SCOPED_TRACE.
TEST_F (ParameterSet, HostSeesEveryParameterInOrderWithItsRangeDefaultAndLabel)
{
    const auto& parameters = processor.getParameters();
    // Fatal, so the loop below never indexes expectedParameters past its end when the processor
    // registers more parameters than the table lists.
    ASSERT_EQ (parameters.size(), static_cast<int> (std::size (expectedParameters)));

    for (int index = 0; index < parameters.size(); ++index)
    {
        const auto& expected = expectedParameters[index];
        // Every parameter is expected to be a RangedAudioParameter, since the range and the 0 ...
        // 1 conversions below need one.
        const auto& p = *dynamic_cast<juce::RangedAudioParameter*> (parameters[index]);
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (p.getParameterID(), expected.id);
        // The 100-character limit is longer than any name in the table, so the full name is
        // compared.
        EXPECT_EQ (p.getName (100), expected.name);
        EXPECT_EQ (kindOf (p), expected.kind);
        // Rows before firstReleaseParameters expect hint 1 and the rest 2. For example, index 83
        // (scopePersistence) expects 1 and index 84 (hostGrid) expects 2.
        EXPECT_EQ (p.getVersionHint(), index < firstReleaseParameters ? 1 : 2);
        EXPECT_EQ (p.getLabel(), expected.label);
        EXPECT_TRUE (p.isAutomatable());
        EXPECT_FALSE (p.isMetaParameter());
        EXPECT_FALSE (p.isOrientationInverted());

        const auto& range = p.getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.start);
        EXPECT_FLOAT_EQ (range.end, expected.end);
        EXPECT_FLOAT_EQ (range.interval, expected.step);
        // A symmetric skew would mirror the curve around the midpoint, which the centre checks in
        // SkewedRangesPutTheirCentreAtMidTravel do not allow for.
        EXPECT_FALSE (range.symmetricSkew);

        // The default is the declared value settled on its round trip through
        // 0 ... 1, a few units in the last place away on skewed ranges.
        const float defaultValue = p.convertFrom0to1 (p.getDefaultValue());
        // Exact comparison against the fixture's round-trip helper, so the stored default must be
        // exactly what the range gives back for the declared value.
        EXPECT_EQ (defaultValue, settleOnRoundTrip (range, expected.defaultValue));
        // The tolerance scales with the value. For filterCutoff's 7600 it is about 0.03, while a
        // default of 0 gets a tolerance of 0 and must come back exact.
        EXPECT_NEAR (defaultValue, expected.defaultValue, std::abs (expected.defaultValue) * 4.0e-6f);
        // Both sides are normalised 0 ... 1 values, so a fresh instance must hold its default
        // before any host sets it.
        EXPECT_FLOAT_EQ (p.getValue(), p.getDefaultValue()) << "a fresh instance starts at its defaults";

        const auto text = p.getText (p.getDefaultValue(), 1024);

        // Rows with a text are bools, choices and ints, whose text is a choice item or a whole
        // number and is compared whole.
        if (expected.defaultText != nullptr)
        {
            EXPECT_EQ (text, expected.defaultText);
        }
        else
        {
            // As many decimals as the step needs, and the number itself.
            const int decimals = decimalsForStep (expected.step);
            // Counts the characters after the point. For "0.3000" (oscBalance, step 0.0001) that
            // is 6 - 1 - 1 = 4, and for "-6.00" (output) it is 5 - 2 - 1 = 2.
            EXPECT_EQ (text.length() - text.indexOfChar ('.') - 1, decimals) << text;
            // Also parses the text back, so the right number of decimals around the wrong number
            // still fails.
            EXPECT_NEAR (text.getFloatValue(), expected.defaultValue, std::abs (expected.defaultValue) * 1.0e-6f) << text;
        }
    }
}

// Spot checks of the current text at defaults across every kind and each known step size, written
// out literally rather than derived from the table.
TEST_F (ParameterSet, DefaultTextsFollowTheStep)
{
    const std::pair<const char*, const char*> cases[] = {
        { "oscBalance", "0.3000" }, { "valueCurve", "0.500" }, { "osc2Detune", "0.00" }, { "attack", "0.0100000" },
        { "rate", "1/16" }, { "scale", "Major" }, { "filterSlope", "24 dB" }, { "delayDivision", "1/8" },
        { "output", "-6.00" }, { "mathEnabled", "On" }, { "delayEnabled", "Off" }, { "steps", "16" },
    };

    // A fresh instance is at its defaults, so the current value's text is the default text.
    for (const auto& [id, text] : cases)
        EXPECT_EQ (parameter (id).getCurrentValueAsText(), text) << id;
}

// Every row with a non-zero centre must map the middle of the normalised travel to that centre,
// and only those rows are checked.
TEST_F (ParameterSet, SkewedRangesPutTheirCentreAtMidTravel)
{
    int skewed = 0;

    for (const auto& expected : expectedParameters)
    {
        // A centre of 0 marks a linear range in the table. No skewed range here has its centre at
        // 0.
        if (expected.centre == 0.0f)
            continue;

        ++skewed;
        const auto& range = parameter (expected.id).getNormalisableRange();
        // The tolerance is relative to the centre, about 0.018 for filterCutoff's 1800.
        EXPECT_NEAR (range.convertFrom0to1 (0.5f), expected.centre, expected.centre * 1.0e-5f) << expected.id;
        // Rules out a linear range whose midpoint happens to equal the centre. For example,
        // scopeGain's linear 0.5 ... 4 would put 2.25 at mid travel, not 1.0.
        EXPECT_NE (range.skew, 1.0f) << expected.id;
    }

    // Eight rows carry a centre: attack, decay, release, filterCutoff, filterAttack, filterDecay,
    // filterRelease and scopeGain. A new skewed parameter must update this count.
    EXPECT_EQ (skewed, 8);
    // Pins the exact skew of four of the ranges to within 1e-6, beyond what the midpoint tolerance
    // above allows.
    EXPECT_NEAR (parameter ("attack").getNormalisableRange().skew, 0.1973066f, 1.0e-6f);
    EXPECT_NEAR (parameter ("filterCutoff").getNormalisableRange().skew, 0.2866473f, 1.0e-6f);
    EXPECT_NEAR (parameter ("scopeGain").getNormalisableRange().skew, 0.3562072f, 1.0e-6f);
    EXPECT_NEAR (parameter ("release").getNormalisableRange().skew, 0.2719243f, 1.0e-6f);
}

// The stored value of a choice is its item's index, so the item order is part of saved state and
// automation.
TEST_F (ParameterSet, ChoiceItemsAreTheStoredIndices)
{
    // Whole lists are compared, so count, spelling and order all matter. The defaults in the table
    // agree: rate's default index 4 is "1/16" and scale's default index 1 is "Major".
    const std::pair<const char*, juce::StringArray> lists[] = {
        { "mathFamily", { "Waves", "Geometry", "Sequences", "Chaos", "Bitwise" } },
        { "rate", { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/4 D", "1/8 D", "1/16 D", "1/4 T", "1/8 T", "1/16 T" } },
        { "scale", { "Chromatic", "Major", "Natural Minor", "Dorian", "Phrygian", "Lydian", "Mixolydian", "Harmonic Minor",
                     "Major Pentatonic", "Minor Pentatonic", "Melodic Minor", "Whole Tone", "Diminished", "Hungarian Minor" } },
        { "traversal", { "Forward", "Reverse", "Ping Pong", "Golden Jump", "Prime Jump", "Bit Reverse" } },
        { "wrapMode", { "Clamp", "Wrap", "Fold", "Soft" } },
        { "pitchMode", { "Value", "Absolute", "Delta", "Alternating" } },
        { "gateMode", { "Fixed", "Positive", "Threshold", "Fibonacci Word", "Thue-Morse", "Prime", "Sierpinski", "Magnitude" } },
        { "velocityMode", { "Fixed", "Magnitude", "Height", "Golden", "Logistic" } },
        { "osc2Interval", { "-2 Oct", "-1 Oct", "Unison", "+5th", "+1 Oct", "+12th", "+2 Oct" } },
        { "filterMode", { "Low Pass", "Band Pass", "High Pass", "Notch" } },
        { "filterSlope", { "12 dB", "24 dB" } },
        { "delayDivision", { "1/2", "1/4", "1/8", "1/16", "1/4 D", "1/8 D", "1/4 T", "1/8 T" } },
        { "scopeChannel", { "MIDI Number", "Note Name", "MIDI + Note", "Hidden" } },
        { "scopeTimebase", { "4 Points", "8 Points", "16 Points", "32 Points", "64 Points" } },
        { "scopeTriggerMode", { "Line", "Comet", "Dots" } },
    };

    // The reference cast throws std::bad_cast if the parameter is not a choice, which the test
    // framework reports as a failure.
    for (const auto& [id, items] : lists)
        EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice&> (parameter (id)).choices, items) << id;

    // The formula lists: first and last names pin the order of each family.
    const std::tuple<const char*, int, const char*, const char*> formulas[] = {
        { "waveFormula", 14, "Sine", "Golden Quasiperiodic" },
        { "geometryFormula", 20, "Circle", "Torus Knot" },
        { "sequenceFormula", 20, "Fibonacci", "Paperfolding" },
        { "chaosFormula", 20, "Logistic", "Sine Map" },
        { "bitwiseFormula", 20, "Saw Modulo", "Dragon Turn" },
    };

    // The formula lists are too long to spell out, so each family's count, first item and last
    // item are checked instead.
    for (const auto& [id, count, first, last] : formulas)
    {
        const auto& choices = dynamic_cast<juce::AudioParameterChoice&> (parameter (id)).choices;
        // Fatal, so a wrong count ends the test before choices[count - 1] is read, and the
        // families after it go unchecked.
        ASSERT_EQ (choices.size(), count) << id;
        EXPECT_EQ (choices[0], first) << id;
        EXPECT_EQ (choices[count - 1], last) << id;
    }
}
