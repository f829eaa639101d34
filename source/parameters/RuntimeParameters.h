#pragma once

#include "parameters/ParameterTable.h"

#include <type_traits>

// The per-block copy of the 76 parameters that shape the sound and the three
// added since (the steps' placement in time, the walk over a tuning's
// degrees), in their own units, already rounded and
// clamped where the audio code needs integers.
// Plain C++, so that the math engine and the tools can use it without the
// framework. Each field is named after its parameter; its range and default
// come from the parameter table.
//
// Record order (the order the tools print the fields in) groups the two
// envelopes with the oscillators, unlike the host's order; the slope choice
// is read as a flag that is true for "24 dB".
// clang-format off
#define QUILLMERE_RUNTIME_FIELDS(FIELD) \
    FIELD (bool, mathEnabled)      FIELD (bool, resetOnNote)      FIELD (int, mathFamily) \
    FIELD (int, rate)              FIELD (int, steps)             FIELD (int, mathRange) \
    FIELD (int, scale)             FIELD (int, traversal)         FIELD (int, wrapMode) \
    FIELD (int, pitchMode)         FIELD (float, valueOffset)     FIELD (float, valueCurve) \
    FIELD (int, gateMode)          FIELD (float, gateThreshold)   FIELD (float, gate) \
    FIELD (int, velocityMode)      FIELD (float, velocityDepth) \
    \
    FIELD (int, waveFormula)       FIELD (int, waveFrequency)     FIELD (float, waveWarp) \
    FIELD (float, waveDamping)     FIELD (float, waveModulation) \
    \
    FIELD (int, geometryFormula)   FIELD (float, geometryAspect)  FIELD (float, geometryRotation) \
    FIELD (int, geometryOrder)     FIELD (float, geometryScan) \
    \
    FIELD (int, sequenceFormula)   FIELD (int, sequenceModulus)   FIELD (int, sequenceSeed) \
    FIELD (int, sequenceStride)    FIELD (float, sequenceVariant) \
    \
    FIELD (int, chaosFormula)      FIELD (float, chaosSeedX)      FIELD (float, chaosSeedY) \
    FIELD (float, chaosEnergy)     FIELD (int, chaosIterations) \
    \
    FIELD (int, bitwiseFormula)    FIELD (int, bitShiftA)         FIELD (int, bitShiftB) \
    FIELD (int, bitMask)           FIELD (int, bitStride) \
    \
    FIELD (bool, osc2Enabled)      FIELD (float, oscBalance)      FIELD (int, osc2Interval) \
    FIELD (float, osc2Detune)      FIELD (float, velocityResponse) \
    \
    FIELD (float, attack)          FIELD (float, decay)           FIELD (float, sustain) \
    FIELD (float, release) \
    FIELD (float, filterAttack)    FIELD (float, filterDecay)     FIELD (float, filterSustain) \
    FIELD (float, filterRelease) \
    \
    FIELD (bool, filterEnabled)    FIELD (int, filterMode)        FIELD (bool, filterSlope) \
    FIELD (float, filterCutoff)    FIELD (float, filterResonance) FIELD (float, filterEnvAmount) \
    FIELD (float, filterKeyTrack)  FIELD (float, filterDrive) \
    \
    FIELD (bool, delayEnabled)     FIELD (bool, delaySync)        FIELD (int, delayDivision) \
    FIELD (float, delayTime)       FIELD (float, delayFeedback)   FIELD (bool, delayPingPong) \
    FIELD (float, delayMix) \
    \
    FIELD (bool, reverbEnabled)    FIELD (float, reverbSize)      FIELD (float, reverbDamping) \
    FIELD (float, reverbWidth)     FIELD (float, reverbMix) \
    \
    FIELD (float, output)

// The parameters added since the first release: the step clock's placement
// in time (which moves the steps, never what a step plays) and the walk over a
// loaded tuning's degrees (which plays as before while no tuning is loaded).
// The pattern tools leave them out of their listing, which stays as it was.
#define QUILLMERE_ADDED_FIELDS(FIELD) \
    FIELD (bool, hostGrid)         FIELD (float, swing)           FIELD (bool, tuningDegrees)
// clang-format on

struct RuntimeParameters
{
#define QUILLMERE_RUNTIME_FIELD(type, identifier) \
    type identifier = defaultValueAs<type> (ParameterIndex::identifier);
    QUILLMERE_RUNTIME_FIELDS (QUILLMERE_RUNTIME_FIELD)
    QUILLMERE_ADDED_FIELDS (QUILLMERE_RUNTIME_FIELD)
#undef QUILLMERE_RUNTIME_FIELD
};

// Calls visit (index, field) for every field in record order; the one list
// serves the snapshot update, the parameter lookup cache and the tools that
// print the snapshot.
template <typename Record, typename Visitor>
void visitRuntimeFields (Record& record, Visitor&& visit)
{
#define QUILLMERE_VISIT_RUNTIME_FIELD(type, identifier) visit (ParameterIndex::identifier, record.identifier);
    QUILLMERE_RUNTIME_FIELDS (QUILLMERE_VISIT_RUNTIME_FIELD)
#undef QUILLMERE_VISIT_RUNTIME_FIELD
}

// The same for every field of the record, the added ones after the others: what
// the processor copies each block.
template <typename Record, typename Visitor>
void visitEveryRuntimeField (Record& record, Visitor&& visit)
{
    visitRuntimeFields (record, visit);
#define QUILLMERE_VISIT_ADDED_FIELD(type, identifier) visit (ParameterIndex::identifier, record.identifier);
    QUILLMERE_ADDED_FIELDS (QUILLMERE_VISIT_ADDED_FIELD)
#undef QUILLMERE_VISIT_ADDED_FIELD
}

inline constexpr int numRuntimeFields = []
{
    int count = 0;
#define QUILLMERE_COUNT_RUNTIME_FIELD(type, identifier) ++count;
    QUILLMERE_RUNTIME_FIELDS (QUILLMERE_COUNT_RUNTIME_FIELD)
#undef QUILLMERE_COUNT_RUNTIME_FIELD
    return count;
}();

static_assert (numRuntimeFields == 76);

inline constexpr int numAddedFields = []
{
    int count = 0;
#define QUILLMERE_COUNT_ADDED_FIELD(type, identifier) ++count;
    QUILLMERE_ADDED_FIELDS (QUILLMERE_COUNT_ADDED_FIELD)
#undef QUILLMERE_COUNT_ADDED_FIELD
    return count;
}();
