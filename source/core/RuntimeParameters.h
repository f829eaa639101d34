/*
 * Defines the record the audio code reads each block, and the one list that names its fields.
 * visitRuntimeFields walks all 76 fields in declaration order. For each field it passes the
 * parameter ID, the field, the same field of a fallback record and, for integers, the bounds the
 * field is kept within; the filter slope gets RoundedFlag instead of bounds. Anything that stores
 * values by position relies on this order staying fixed. It also relies on numRuntimeFields
 * matching the number of visit calls.
 */
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The per-block copy of the 76 parameters that shape the sound, in their own
// units, already rounded and clamped where the audio code needs integers.
// Default member values are the parameters' defaults, so a record that has
// never been updated already plays the init patch.
struct RuntimeParameters
{
    // Flags are visited with neither bounds nor RoundedFlag, unlike the int-backed filter slope.
    bool mathEnabled = true;
    bool resetOnNote = true;
    // Listed with bounds 0 to 4; the default picks the first item.
    int mathFamily = 0;
    // Kept within 0 to 11 by the list below; the default is the fifth choice.
    int rate = 4;
    // Kept within 4 to 64, so a sequence never runs shorter than four steps.
    int steps = 16;
    int mathRange = 8;
    int scale = 1;
    int traversal = 0;
    // Bounds 0 to 3.
    int wrapMode = 2;
    int pitchMode = 0;
    // Floats are visited without bounds, so their range comes only from the conversion.
    float valueOffset = 0.0f;
    float valueCurve = 0.5f;
    int gateMode = 0;
    float gateThreshold = 0.0f;
    float gate = 0.72f;
    int velocityMode = 0;
    float velocityDepth = 0.65f;

    int waveFormula = 0;
    // The lowest value is 1, not 0: bounds 1 to 12.
    int waveFrequency = 1;
    float waveWarp = 0.0f;
    float waveDamping = 0.2f;
    float waveModulation = 0.3f;

    int geometryFormula = 0;
    float geometryAspect = 0.5f;
    float geometryRotation = 0.0f;
    // Bounds 2 to 12.
    int geometryOrder = 5;
    float geometryScan = 0.2f;

    int sequenceFormula = 0;
    // Bounds 2 to 64, so the modulus is never 0 or 1.
    int sequenceModulus = 12;
    // Bounds 1 to 127, so the seed is never zero.
    int sequenceSeed = 7;
    int sequenceStride = 5;
    float sequenceVariant = 0.35f;

    int chaosFormula = 0;
    float chaosSeedX = 0.31f;
    float chaosSeedY = 0.27f;
    float chaosEnergy = 0.72f;
    int chaosIterations = 12;

    int bitwiseFormula = 0;
    // Both shifts are kept within 0 to 15.
    int bitShiftA = 5;
    int bitShiftB = 8;
    // Bounds 3 to 255; the default, 63, has its six low bits set.
    int bitMask = 63;
    int bitStride = 5;

    bool osc2Enabled = false;
    float oscBalance = 0.3f;
    // Bounds 0 to 6.
    int osc2Interval = 2;
    float osc2Detune = 0.0f;
    float velocityResponse = 0.72f;

    // Handed to the voices' envelopes as they are: attack, decay, sustain, release.
    juce::ADSR::Parameters amplitudeEnvelope { 0.01f, 0.35f, 0.68f, 0.45f };
    // Its four values are visited under the IDs filterAttack to filterRelease.
    juce::ADSR::Parameters filterEnvelope { 0.005f, 0.4f, 0.25f, 0.45f };

    bool filterEnabled = true;
    int filterMode = 0;
    bool filterSlope = true;  // true for 24 dB per octave, false for 12
    float filterCutoff = 7600.0f;
    float filterResonance = 0.12f;
    float filterEnvAmount = 16.0f;
    float filterKeyTrack = 0.32f;
    float filterDrive = 0.0f;

    bool delayEnabled = false;
    bool delaySync = true;
    // Bounds 0 to 7.
    int delayDivision = 2;
    float delayTime = 0.375f;
    float delayFeedback = 0.3f;
    bool delayPingPong = true;
    float delayMix = 0.24f;

    bool reverbEnabled = false;
    float reverbSize = 0.68f;
    float reverbDamping = 0.46f;
    float reverbWidth = 1.0f;
    float reverbMix = 0.22f;

    float output = -6.0f;  // decibels
};

// Marks the one int-backed flag: the filter slope choice reads as "24 dB" when
// its rounded index is above zero.
struct RoundedFlag {};

// Calls visit (id, field, fallback [, minimum, maximum | RoundedFlag]) for every
// field in record order, pairing each field of `fields` with the same field of
// `fallbacks`. The one list serves the snapshot update, the parameter lookup
// cache and the tools that print the snapshot.
template <typename Record, typename Visitor>
void visitRuntimeFields (Record& fields, const RuntimeParameters& fallbacks, Visitor&& visit)
{
    // Short aliases keep each visit on one line; d supplies each field's fallback value.
    auto& f = fields;
    const auto& d = fallbacks;

    // Order matters: position-indexed arrays built from this walk match it slot by slot, so insert
    // new fields only where every such array is rebuilt too.
    visit ("mathEnabled", f.mathEnabled, d.mathEnabled);
    visit ("resetOnNote", f.resetOnNote, d.resetOnNote);
    visit ("mathFamily", f.mathFamily, d.mathFamily, 0, 4);
    visit ("rate", f.rate, d.rate, 0, 11);
    visit ("steps", f.steps, d.steps, 4, 64);
    visit ("mathRange", f.mathRange, d.mathRange, 1, 24);
    visit ("scale", f.scale, d.scale, 0, 13);
    visit ("traversal", f.traversal, d.traversal, 0, 5);
    visit ("wrapMode", f.wrapMode, d.wrapMode, 0, 3);
    visit ("pitchMode", f.pitchMode, d.pitchMode, 0, 3);
    visit ("valueOffset", f.valueOffset, d.valueOffset);
    visit ("valueCurve", f.valueCurve, d.valueCurve);
    visit ("gateMode", f.gateMode, d.gateMode, 0, 7);
    visit ("gateThreshold", f.gateThreshold, d.gateThreshold);
    visit ("gate", f.gate, d.gate);
    visit ("velocityMode", f.velocityMode, d.velocityMode, 0, 4);
    visit ("velocityDepth", f.velocityDepth, d.velocityDepth);

    visit ("waveFormula", f.waveFormula, d.waveFormula, 0, 13);
    visit ("waveFrequency", f.waveFrequency, d.waveFrequency, 1, 12);
    visit ("waveWarp", f.waveWarp, d.waveWarp);
    visit ("waveDamping", f.waveDamping, d.waveDamping);
    visit ("waveModulation", f.waveModulation, d.waveModulation);

    visit ("geometryFormula", f.geometryFormula, d.geometryFormula, 0, 19);
    visit ("geometryAspect", f.geometryAspect, d.geometryAspect);
    visit ("geometryRotation", f.geometryRotation, d.geometryRotation);
    visit ("geometryOrder", f.geometryOrder, d.geometryOrder, 2, 12);
    visit ("geometryScan", f.geometryScan, d.geometryScan);

    visit ("sequenceFormula", f.sequenceFormula, d.sequenceFormula, 0, 19);
    visit ("sequenceModulus", f.sequenceModulus, d.sequenceModulus, 2, 64);
    visit ("sequenceSeed", f.sequenceSeed, d.sequenceSeed, 1, 127);
    visit ("sequenceStride", f.sequenceStride, d.sequenceStride, 1, 32);
    visit ("sequenceVariant", f.sequenceVariant, d.sequenceVariant);

    visit ("chaosFormula", f.chaosFormula, d.chaosFormula, 0, 19);
    visit ("chaosSeedX", f.chaosSeedX, d.chaosSeedX);
    visit ("chaosSeedY", f.chaosSeedY, d.chaosSeedY);
    visit ("chaosEnergy", f.chaosEnergy, d.chaosEnergy);
    visit ("chaosIterations", f.chaosIterations, d.chaosIterations, 1, 64);

    visit ("bitwiseFormula", f.bitwiseFormula, d.bitwiseFormula, 0, 19);
    visit ("bitShiftA", f.bitShiftA, d.bitShiftA, 0, 15);
    visit ("bitShiftB", f.bitShiftB, d.bitShiftB, 0, 15);
    visit ("bitMask", f.bitMask, d.bitMask, 3, 255);
    visit ("bitStride", f.bitStride, d.bitStride, 1, 32);

    visit ("osc2Enabled", f.osc2Enabled, d.osc2Enabled);
    visit ("oscBalance", f.oscBalance, d.oscBalance);
    visit ("osc2Interval", f.osc2Interval, d.osc2Interval, 0, 6);
    visit ("osc2Detune", f.osc2Detune, d.osc2Detune);
    visit ("velocityResponse", f.velocityResponse, d.velocityResponse);

    // Envelope fields live inside the ADSR structs, but their IDs are the plain stage names.
    visit ("attack", f.amplitudeEnvelope.attack, d.amplitudeEnvelope.attack);
    visit ("decay", f.amplitudeEnvelope.decay, d.amplitudeEnvelope.decay);
    visit ("sustain", f.amplitudeEnvelope.sustain, d.amplitudeEnvelope.sustain);
    visit ("release", f.amplitudeEnvelope.release, d.amplitudeEnvelope.release);
    visit ("filterAttack", f.filterEnvelope.attack, d.filterEnvelope.attack);
    visit ("filterDecay", f.filterEnvelope.decay, d.filterEnvelope.decay);
    visit ("filterSustain", f.filterEnvelope.sustain, d.filterEnvelope.sustain);
    visit ("filterRelease", f.filterEnvelope.release, d.filterEnvelope.release);

    visit ("filterEnabled", f.filterEnabled, d.filterEnabled);
    visit ("filterMode", f.filterMode, d.filterMode, 0, 3);
    // The only visit that passes RoundedFlag, for the bool field stored as an int choice.
    visit ("filterSlope", f.filterSlope, d.filterSlope, RoundedFlag {});
    visit ("filterCutoff", f.filterCutoff, d.filterCutoff);
    visit ("filterResonance", f.filterResonance, d.filterResonance);
    visit ("filterEnvAmount", f.filterEnvAmount, d.filterEnvAmount);
    visit ("filterKeyTrack", f.filterKeyTrack, d.filterKeyTrack);
    visit ("filterDrive", f.filterDrive, d.filterDrive);

    visit ("delayEnabled", f.delayEnabled, d.delayEnabled);
    visit ("delaySync", f.delaySync, d.delaySync);
    visit ("delayDivision", f.delayDivision, d.delayDivision, 0, 7);
    visit ("delayTime", f.delayTime, d.delayTime);
    visit ("delayFeedback", f.delayFeedback, d.delayFeedback);
    visit ("delayPingPong", f.delayPingPong, d.delayPingPong);
    visit ("delayMix", f.delayMix, d.delayMix);

    visit ("reverbEnabled", f.reverbEnabled, d.reverbEnabled);
    visit ("reverbSize", f.reverbSize, d.reverbSize);
    visit ("reverbDamping", f.reverbDamping, d.reverbDamping);
    visit ("reverbWidth", f.reverbWidth, d.reverbWidth);
    visit ("reverbMix", f.reverbMix, d.reverbMix);

    visit ("output", f.output, d.output);
}

// Must equal the number of visit calls above (76), since position arrays are sized from it.
inline constexpr int numRuntimeFields = 76;
