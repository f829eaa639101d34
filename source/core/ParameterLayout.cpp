/*
 * Builds the full list of host-visible parameters, one add call each, in the order the calls
 * appear. Small helpers each wrap one JUCE parameter type and give it an ID with version hint 1.
 * Ranges come in two shapes: linear ones snapped to a step, and skewed continuous ones that put a
 * chosen value at the knob's midpoint. Choice lists are either written inline or copied from the
 * FormulaNames arrays, with the default given as an index into the list.
 */
#include "core/PluginProcessor.h"
#include "core/SavedState.h"

#include "math/FormulaNames.h"

#include <cmath>

namespace
{
using Layout = juce::AudioProcessorValueTreeState::ParameterLayout;

// Saved projects and automation refer to parameters by these IDs; version hint 1
// tells hosts that every one of them has been there from the first release.
juce::ParameterID makeId (const char* id) { return { id, 1 }; }

// Creates a two-state parameter whose default is the given bool.
void addBool (Layout& layout, const char* id, const char* name, bool defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterBool> (makeId (id), name, defaultValue));
}

// The default goes through settleOnRoundTrip with the same range before the parameter receives it.
// The label is empty unless given; the unit labels below start with a space, as in " Hz".
void addFloat (Layout& layout, const char* id, const char* name, juce::NormalisableRange<float> range,
               float defaultValue, const char* label = "")
{
    layout.add (std::make_unique<juce::AudioParameterFloat> (makeId (id), name, range, settleOnRoundTrip (range, defaultValue),
                                                             juce::AudioParameterFloatAttributes().withLabel (label)));
}

// defaultIndex is a position in items, so it must be below items.size().
void addChoice (Layout& layout, const char* id, const char* name, const juce::StringArray& items, int defaultIndex)
{
    layout.add (std::make_unique<juce::AudioParameterChoice> (makeId (id), name, items, defaultIndex));
}

// Both bounds are inclusive: "steps" with 4 and 64 offers 61 values.
void addInt (Layout& layout, const char* id, const char* name, int minimum, int maximum, int defaultValue)
{
    layout.add (std::make_unique<juce::AudioParameterInt> (makeId (id), name, minimum, maximum, defaultValue));
}

juce::NormalisableRange<float> stepped (float start, float end, float step)
{
    return { start, end, step };
}

// A continuous range whose travel puts `centre` at the middle of the control,
// so that the musically busy part of a long range gets half the knob.
juce::NormalisableRange<float> centredAt (float start, float end, float centre)
{
    // This solves proportion^skew = 0.5 for the centre's proportion of the range. For attack,
    // (0.15 - 0.001) / 4.999 ≈ 0.0298, and ln 0.5 / ln 0.0298 ≈ 0.197. centre must lie strictly
    // between start and end for the skew to be finite and positive.
    const auto skew = static_cast<float> (std::log (0.5) / std::log ((centre - start) / (end - start)));
    return { start, end, 0.0f, skew };
}

// The order is kept, so item i is names[i]. A choice parameter holds an index, so reordering a
// FormulaNames array changes which entry a saved index selects.
template <std::size_t N>
juce::StringArray toStringArray (const std::array<const char*, N>& names)
{
    juce::StringArray items;
    for (const auto* name : names)
        items.add (name);
    return items;
}
} // namespace

// The order of the add calls fixes each parameter's index in the processor's list.
juce::AudioProcessorValueTreeState::ParameterLayout QuillmereAudioProcessor::createParameterLayout()
{
    Layout layout;
    // A short alias so the long run of add calls below stays readable.
    auto& l = layout;

    // Default index 4 in this list is "1/16".
    const juce::StringArray noteDivisions { "1/1", "1/2", "1/4", "1/8", "1/16", "1/32",
                                            "1/4 D", "1/8 D", "1/16 D", "1/4 T", "1/8 T", "1/16 T" };
    // Default index 1 in this list is "Major".
    const juce::StringArray scales { "Chromatic", "Major", "Natural Minor", "Dorian", "Phrygian", "Lydian",
                                     "Mixolydian", "Harmonic Minor", "Major Pentatonic", "Minor Pentatonic",
                                     "Melodic Minor", "Whole Tone", "Diminished", "Hungarian Minor" };

    addBool (l, "mathEnabled", "Math Engine", true);
    addBool (l, "resetOnNote", "Reset On Note", true);
    addChoice (l, "mathFamily", "Math Family", toStringArray (FormulaNames::families), 0);
    addChoice (l, "rate", "Rate", noteDivisions, 4);
    // Steps run from 4 to 64, inclusive, with a default of 16.
    addInt (l, "steps", "Steps", 4, 64, 16);
    addInt (l, "mathRange", "Range", 1, 24, 8);
    addChoice (l, "scale", "Scale", scales, 1);
    addChoice (l, "traversal", "Traversal",
               { "Forward", "Reverse", "Ping Pong", "Golden Jump", "Prime Jump", "Bit Reverse" }, 0);
    // Default index 2 is "Fold".
    addChoice (l, "wrapMode", "Value Wrap", { "Clamp", "Wrap", "Fold", "Soft" }, 2);
    addChoice (l, "pitchMode", "Pitch Source", { "Value", "Absolute", "Delta", "Alternating" }, 0);
    addFloat (l, "valueOffset", "Value Offset", stepped (-1.0f, 1.0f, 0.001f), 0.0f);
    addFloat (l, "valueCurve", "Value Curve", stepped (0.0f, 1.0f, 0.001f), 0.5f);
    addChoice (l, "gateMode", "Gate Source",
               { "Fixed", "Positive", "Threshold", "Fibonacci Word", "Thue-Morse", "Prime", "Sierpinski", "Magnitude" }, 0);
    addFloat (l, "gateThreshold", "Gate Threshold", stepped (-1.0f, 1.0f, 0.001f), 0.0f);
    addFloat (l, "gate", "Gate Length", stepped (0.05f, 0.98f, 0.001f), 0.72f);
    addChoice (l, "velocityMode", "Velocity Source", { "Fixed", "Magnitude", "Height", "Golden", "Logistic" }, 0);
    addFloat (l, "velocityDepth", "Velocity Depth", stepped (0.0f, 1.0f, 0.001f), 0.65f);

    // Each family's formula choice defaults to the first name in its FormulaNames array.
    addChoice (l, "waveFormula", "Wave Formula", toStringArray (FormulaNames::waves), 0);
    addInt (l, "waveFrequency", "Wave Frequency", 1, 12, 1);
    addFloat (l, "waveWarp", "Wave Warp", stepped (0.0f, 1.0f, 0.001f), 0.0f);
    addFloat (l, "waveDamping", "Wave Damping", stepped (0.0f, 1.0f, 0.001f), 0.2f);
    addFloat (l, "waveModulation", "Wave Modulation", stepped (0.0f, 1.0f, 0.001f), 0.3f);

    addChoice (l, "geometryFormula", "Geometry Formula", toStringArray (FormulaNames::geometry), 0);
    addFloat (l, "geometryAspect", "Geometry Aspect", stepped (0.0f, 1.0f, 0.001f), 0.5f);
    addFloat (l, "geometryRotation", "Geometry Rotation", stepped (0.0f, 1.0f, 0.001f), 0.0f);
    addInt (l, "geometryOrder", "Geometry Order", 2, 12, 5);
    addFloat (l, "geometryScan", "Geometry Scan", stepped (0.0f, 1.0f, 0.001f), 0.2f);

    addChoice (l, "sequenceFormula", "Sequence Formula", toStringArray (FormulaNames::sequences), 0);
    addInt (l, "sequenceModulus", "Sequence Modulus", 2, 64, 12);
    addInt (l, "sequenceSeed", "Sequence Seed", 1, 127, 7);
    addInt (l, "sequenceStride", "Sequence Stride", 1, 32, 5);
    addFloat (l, "sequenceVariant", "Sequence Variant", stepped (0.0f, 1.0f, 0.001f), 0.35f);

    addChoice (l, "chaosFormula", "Chaos Formula", toStringArray (FormulaNames::chaos), 0);
    // Both seeds stop at 0.001 and 0.999, so neither can be exactly 0 or 1.
    addFloat (l, "chaosSeedX", "Chaos Seed X", stepped (0.001f, 0.999f, 0.001f), 0.31f);
    addFloat (l, "chaosSeedY", "Chaos Seed Y", stepped (0.001f, 0.999f, 0.001f), 0.27f);
    addFloat (l, "chaosEnergy", "Chaos Energy", stepped (0.0f, 1.0f, 0.001f), 0.72f);
    addInt (l, "chaosIterations", "Chaos Iterations", 1, 64, 12);

    addChoice (l, "bitwiseFormula", "Bitwise Formula", toStringArray (FormulaNames::bitwise), 0);
    addInt (l, "bitShiftA", "Bit Shift A", 0, 15, 5);
    addInt (l, "bitShiftB", "Bit Shift B", 0, 15, 8);
    addInt (l, "bitMask", "Bit Mask", 3, 255, 63);
    addInt (l, "bitStride", "Bit Stride", 1, 32, 5);

    addBool (l, "osc2Enabled", "OSC 2", false);
    addFloat (l, "oscBalance", "OSC Balance", stepped (0.0f, 1.0f, 0.0001f), 0.3f);
    // Default index 2 is "Unison".
    addChoice (l, "osc2Interval", "OSC 2 Interval", { "-2 Oct", "-1 Oct", "Unison", "+5th", "+1 Oct", "+12th", "+2 Oct" }, 2);
    addFloat (l, "osc2Detune", "OSC 2 Detune", stepped (-25.0f, 25.0f, 0.01f), 0.0f, " ct");
    addFloat (l, "velocityResponse", "Velocity", stepped (0.0f, 1.0f, 0.0001f), 0.72f);
    // Halfway round the knob this is 0.15 s; the default of 0.01 s sits well below that midpoint.
    addFloat (l, "attack", "Attack", centredAt (0.001f, 5.0f, 0.15f), 0.01f, " s");
    addFloat (l, "decay", "Decay", centredAt (0.01f, 5.0f, 0.4f), 0.35f, " s");
    addFloat (l, "sustain", "Sustain", stepped (0.0f, 1.0f, 0.0001f), 0.68f);
    addFloat (l, "release", "Release", centredAt (0.02f, 10.0f, 0.8f), 0.45f, " s");

    addBool (l, "filterEnabled", "Filter", true);
    addChoice (l, "filterMode", "Filter Mode", { "Low Pass", "Band Pass", "High Pass", "Notch" }, 0);
    addChoice (l, "filterSlope", "Filter Slope", { "12 dB", "24 dB" }, 1);
    // With the midpoint at 1800 Hz, the skew is ln 0.5 / ln (1780 / 19980) ≈ 0.287. The default of
    // 7600 Hz sits above the middle of the knob.
    addFloat (l, "filterCutoff", "Cutoff", centredAt (20.0f, 20000.0f, 1800.0f), 7600.0f, " Hz");
    addFloat (l, "filterResonance", "Resonance", stepped (0.0f, 1.0f, 0.0001f), 0.12f);
    // ±72 semitones is six octaves either way.
    addFloat (l, "filterEnvAmount", "Filter Envelope", stepped (-72.0f, 72.0f, 0.01f), 16.0f, " st");
    addFloat (l, "filterKeyTrack", "Key Track", stepped (0.0f, 1.0f, 0.0001f), 0.32f);
    addFloat (l, "filterDrive", "Drive", stepped (0.0f, 12.0f, 0.01f), 0.0f, " dB");
    addFloat (l, "filterAttack", "Filter Attack", centredAt (0.001f, 5.0f, 0.15f), 0.005f, " s");
    addFloat (l, "filterDecay", "Filter Decay", centredAt (0.01f, 5.0f, 0.4f), 0.4f, " s");
    addFloat (l, "filterSustain", "Filter Sustain", stepped (0.0f, 1.0f, 0.0001f), 0.25f);
    addFloat (l, "filterRelease", "Filter Release", centredAt (0.02f, 10.0f, 0.8f), 0.45f, " s");

    addBool (l, "delayEnabled", "Delay", false);
    addBool (l, "delaySync", "Delay Sync", true);
    // This list is separate from noteDivisions, so its indices are its own: default 2 is "1/8".
    addChoice (l, "delayDivision", "Delay Division", { "1/2", "1/4", "1/8", "1/16", "1/4 D", "1/8 D", "1/4 T", "1/8 T" }, 2);
    addFloat (l, "delayTime", "Delay Time", stepped (0.05f, 1.5f, 0.0001f), 0.375f, " s");
    addFloat (l, "delayFeedback", "Delay Feedback", stepped (0.0f, 0.88f, 0.0001f), 0.3f);
    addBool (l, "delayPingPong", "Ping Pong", true);
    addFloat (l, "delayMix", "Delay Mix", stepped (0.0f, 1.0f, 0.0001f), 0.24f);

    addBool (l, "reverbEnabled", "Reverb", false);
    addFloat (l, "reverbSize", "Reverb Size", stepped (0.0f, 1.0f, 0.0001f), 0.68f);
    addFloat (l, "reverbDamping", "Reverb Damping", stepped (0.0f, 1.0f, 0.0001f), 0.46f);
    addFloat (l, "reverbWidth", "Reverb Width", stepped (0.0f, 1.0f, 0.0001f), 1.0f);
    addFloat (l, "reverbMix", "Reverb Mix", stepped (0.0f, 1.0f, 0.0001f), 0.22f);
    // Runs from -36 to +6 dB, with a default of -6 dB.
    addFloat (l, "output", "Output", stepped (-36.0f, 6.0f, 0.01f), -6.0f, " dB");

    // The math scope and note read-out of the editor; the sound never reads these.
    addBool (l, "scopeEnabled", "Math Scope", true);
    // The ID and the display name need not match, and for the scope parameters from "scopeChannel"
    // on they do not. Saved projects refer to the ID, so it keeps its value while the name can
    // change.
    addBool (l, "scopeFreeze", "Math Scope Freeze", false);
    addChoice (l, "scopeChannel", "HUD Note Format", { "MIDI Number", "Note Name", "MIDI + Note", "Hidden" }, 0);
    // Default index 2 is "16 Points".
    addChoice (l, "scopeTimebase", "Trail Length", { "4 Points", "8 Points", "16 Points", "32 Points", "64 Points" }, 2);
    // Default index 1 is "Comet".
    addChoice (l, "scopeTriggerMode", "Trail Style", { "Line", "Comet", "Dots" }, 1);
    addFloat (l, "scopeTriggerLevel", "Point Size", stepped (0.0f, 1.0f, 0.001f), 0.35f);
    // With centre 1 on the 0.5 to 4 range, the skew is ln 0.5 / ln (0.5 / 3.5) ≈ 0.356. The
    // default of 1 therefore sits at the knob's midpoint.
    addFloat (l, "scopeGain", "Coordinate Scale", centredAt (0.5f, 4.0f, 1.0f), 1.0f);
    addFloat (l, "scopePersistence", "Phosphor Persistence", stepped (0.0f, 1.0f, 0.001f), 0.72f);

    // The layout is returned holding every parameter added above.
    return layout;
}
