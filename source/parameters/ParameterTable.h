#pragma once

#include "parameters/ParameterChoices.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <type_traits>

// Every fact of every parameter, written once. The host's parameter layout,
// the per-block runtime record, the command-line tool, the editor's combo
// boxes and knob read-outs and every view's reading of a value derive from
// this table; nothing else spells out an ID, a range or a default.
//
// Rows are in the order hosts see the parameters, which is also the order of
// the saved state's children: append, never reorder. The IDs are what saved
// projects and automation lanes refer to.

// What kind of parameter the host sees.
enum class ParameterKind
{
    toggle,      // on / off
    choice,      // one of `choices`, stored as its index
    integer,     // a whole number from `minimum` to `maximum`
    continuous,  // a float over `minimum` ... `maximum`
};

// How the editor reads a value out under a knob.
enum class ValueText
{
    none,         // not shown on a knob
    percent,      // 0 ... 1 as 0 ... 100 %
    time,         // seconds, switching to milliseconds below one
    frequency,    // hertz, switching to kilohertz
    decibels,
    cents,
    semitones,
    integer,
    gatePercent,  // the gate length's share of a step
    multiplier,   // "1.25x"
};

struct ParameterSpec
{
    const char* id = "";
    const char* name = "";
    ParameterKind kind = ParameterKind::continuous;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float interval = 0.0f;                                     // snapping step; 0 for none
    float centre = std::numeric_limits<float>::quiet_NaN();    // value at mid-travel on a skewed range, else NaN
    float defaultValue = 0.0f;                                 // in the parameter's own units (index for a choice)
    const char* label = "";                                    // unit the host shows after the value
    std::span<const char* const> choices {};
    ValueText valueText = ValueText::none;
    // The release that added the parameter (the host's version hint). A saved
    // state from before it cannot have used it, so one that lacks it restores
    // the default, which plays as that release did; the first release's
    // parameters keep the value they have instead.
    int since = 1;

    constexpr bool isSkewed() const noexcept { return centre == centre; }  // centre is not NaN
};

namespace ParameterRows
{
constexpr ParameterSpec toggle (const char* name, bool defaultValue)
{
    return { "", name, ParameterKind::toggle, 0.0f, 1.0f, 1.0f, std::numeric_limits<float>::quiet_NaN(),
             defaultValue ? 1.0f : 0.0f, "", {}, ValueText::none, 1 };
}

constexpr ParameterSpec choice (const char* name, std::span<const char* const> items, int defaultIndex)
{
    return { "", name, ParameterKind::choice, 0.0f, static_cast<float> (items.size() - 1), 1.0f,
             std::numeric_limits<float>::quiet_NaN(), static_cast<float> (defaultIndex), "", items, ValueText::none, 1 };
}

constexpr ParameterSpec integer (const char* name, int minimum, int maximum, int defaultValue)
{
    return { "", name, ParameterKind::integer, static_cast<float> (minimum), static_cast<float> (maximum), 1.0f,
             std::numeric_limits<float>::quiet_NaN(), static_cast<float> (defaultValue), "", {}, ValueText::integer, 1 };
}

// A linear range snapped to `interval`.
constexpr ParameterSpec stepped (const char* name, float minimum, float maximum, float interval, float defaultValue,
                                 ValueText text, const char* label = "")
{
    return { "", name, ParameterKind::continuous, minimum, maximum, interval,
             std::numeric_limits<float>::quiet_NaN(), defaultValue, label, {}, text, 1 };
}

// A continuous range whose travel puts `centre` at the middle of the control,
// so that the musically busy part of a long range gets half the knob.
constexpr ParameterSpec centred (const char* name, float minimum, float maximum, float centre, float defaultValue,
                                 ValueText text, const char* label = "")
{
    return { "", name, ParameterKind::continuous, minimum, maximum, 0.0f, centre, defaultValue, label, {}, text, 1 };
}

// A row added after the first release, in the release `version`.
constexpr ParameterSpec addedIn (int version, ParameterSpec spec)
{
    spec.since = version;
    return spec;
}
} // namespace ParameterRows

// clang-format off
#define QUILLMERE_PARAMETER_TABLE(ROW) \
    ROW (mathEnabled,       toggle  ("Math Engine", true)) \
    ROW (resetOnNote,       toggle  ("Reset On Note", true)) \
    ROW (mathFamily,        choice  ("Math Family", ParameterChoices::families, 0)) \
    ROW (rate,              choice  ("Rate", ParameterChoices::noteDivisions, 4)) \
    ROW (steps,             integer ("Steps", 4, 64, 16)) \
    ROW (mathRange,         integer ("Range", 1, 24, 8)) \
    ROW (scale,             choice  ("Scale", ParameterChoices::scales, 1)) \
    ROW (traversal,         choice  ("Traversal", ParameterChoices::traversals, 0)) \
    ROW (wrapMode,          choice  ("Value Wrap", ParameterChoices::wrapModes, 2)) \
    ROW (pitchMode,         choice  ("Pitch Source", ParameterChoices::pitchSources, 0)) \
    ROW (valueOffset,       stepped ("Value Offset", -1.0f, 1.0f, 0.001f, 0.0f, ValueText::percent)) \
    ROW (valueCurve,        stepped ("Value Curve", 0.0f, 1.0f, 0.001f, 0.5f, ValueText::percent)) \
    ROW (gateMode,          choice  ("Gate Source", ParameterChoices::gateSources, 0)) \
    ROW (gateThreshold,     stepped ("Gate Threshold", -1.0f, 1.0f, 0.001f, 0.0f, ValueText::percent)) \
    ROW (gate,              stepped ("Gate Length", 0.05f, 0.98f, 0.001f, 0.72f, ValueText::gatePercent)) \
    ROW (velocityMode,      choice  ("Velocity Source", ParameterChoices::velocitySources, 0)) \
    ROW (velocityDepth,     stepped ("Velocity Depth", 0.0f, 1.0f, 0.001f, 0.65f, ValueText::percent)) \
    \
    ROW (waveFormula,       choice  ("Wave Formula", ParameterChoices::waveFormulas, 0)) \
    ROW (waveFrequency,     integer ("Wave Frequency", 1, 12, 1)) \
    ROW (waveWarp,          stepped ("Wave Warp", 0.0f, 1.0f, 0.001f, 0.0f, ValueText::percent)) \
    ROW (waveDamping,       stepped ("Wave Damping", 0.0f, 1.0f, 0.001f, 0.2f, ValueText::percent)) \
    ROW (waveModulation,    stepped ("Wave Modulation", 0.0f, 1.0f, 0.001f, 0.3f, ValueText::percent)) \
    \
    ROW (geometryFormula,   choice  ("Geometry Formula", ParameterChoices::geometryFormulas, 0)) \
    ROW (geometryAspect,    stepped ("Geometry Aspect", 0.0f, 1.0f, 0.001f, 0.5f, ValueText::percent)) \
    ROW (geometryRotation,  stepped ("Geometry Rotation", 0.0f, 1.0f, 0.001f, 0.0f, ValueText::percent)) \
    ROW (geometryOrder,     integer ("Geometry Order", 2, 12, 5)) \
    ROW (geometryScan,      stepped ("Geometry Scan", 0.0f, 1.0f, 0.001f, 0.2f, ValueText::percent)) \
    \
    ROW (sequenceFormula,   choice  ("Sequence Formula", ParameterChoices::sequenceFormulas, 0)) \
    ROW (sequenceModulus,   integer ("Sequence Modulus", 2, 64, 12)) \
    ROW (sequenceSeed,      integer ("Sequence Seed", 1, 127, 7)) \
    ROW (sequenceStride,    integer ("Sequence Stride", 1, 32, 5)) \
    ROW (sequenceVariant,   stepped ("Sequence Variant", 0.0f, 1.0f, 0.001f, 0.35f, ValueText::percent)) \
    \
    ROW (chaosFormula,      choice  ("Chaos Formula", ParameterChoices::chaosFormulas, 0)) \
    ROW (chaosSeedX,        stepped ("Chaos Seed X", 0.001f, 0.999f, 0.001f, 0.31f, ValueText::percent)) \
    ROW (chaosSeedY,        stepped ("Chaos Seed Y", 0.001f, 0.999f, 0.001f, 0.27f, ValueText::percent)) \
    ROW (chaosEnergy,       stepped ("Chaos Energy", 0.0f, 1.0f, 0.001f, 0.72f, ValueText::percent)) \
    ROW (chaosIterations,   integer ("Chaos Iterations", 1, 64, 12)) \
    \
    ROW (bitwiseFormula,    choice  ("Bitwise Formula", ParameterChoices::bitwiseFormulas, 0)) \
    ROW (bitShiftA,         integer ("Bit Shift A", 0, 15, 5)) \
    ROW (bitShiftB,         integer ("Bit Shift B", 0, 15, 8)) \
    ROW (bitMask,           integer ("Bit Mask", 3, 255, 63)) \
    ROW (bitStride,         integer ("Bit Stride", 1, 32, 5)) \
    \
    ROW (osc2Enabled,       toggle  ("OSC 2", false)) \
    ROW (oscBalance,        stepped ("OSC Balance", 0.0f, 1.0f, 0.0001f, 0.3f, ValueText::percent)) \
    ROW (osc2Interval,      choice  ("OSC 2 Interval", ParameterChoices::oscillator2Intervals, 2)) \
    ROW (osc2Detune,        stepped ("OSC 2 Detune", -25.0f, 25.0f, 0.01f, 0.0f, ValueText::cents, " ct")) \
    ROW (velocityResponse,  stepped ("Velocity", 0.0f, 1.0f, 0.0001f, 0.72f, ValueText::percent)) \
    ROW (attack,            centred ("Attack", 0.001f, 5.0f, 0.15f, 0.01f, ValueText::time, " s")) \
    ROW (decay,             centred ("Decay", 0.01f, 5.0f, 0.4f, 0.35f, ValueText::time, " s")) \
    ROW (sustain,           stepped ("Sustain", 0.0f, 1.0f, 0.0001f, 0.68f, ValueText::percent)) \
    ROW (release,           centred ("Release", 0.02f, 10.0f, 0.8f, 0.45f, ValueText::time, " s")) \
    \
    ROW (filterEnabled,     toggle  ("Filter", true)) \
    ROW (filterMode,        choice  ("Filter Mode", ParameterChoices::filterModes, 0)) \
    ROW (filterSlope,       choice  ("Filter Slope", ParameterChoices::filterSlopes, 1)) \
    ROW (filterCutoff,      centred ("Cutoff", 20.0f, 20000.0f, 1800.0f, 7600.0f, ValueText::frequency, " Hz")) \
    ROW (filterResonance,   stepped ("Resonance", 0.0f, 1.0f, 0.0001f, 0.12f, ValueText::percent)) \
    ROW (filterEnvAmount,   stepped ("Filter Envelope", -72.0f, 72.0f, 0.01f, 16.0f, ValueText::semitones, " st")) \
    ROW (filterKeyTrack,    stepped ("Key Track", 0.0f, 1.0f, 0.0001f, 0.32f, ValueText::percent)) \
    ROW (filterDrive,       stepped ("Drive", 0.0f, 12.0f, 0.01f, 0.0f, ValueText::decibels, " dB")) \
    ROW (filterAttack,      centred ("Filter Attack", 0.001f, 5.0f, 0.15f, 0.005f, ValueText::time, " s")) \
    ROW (filterDecay,       centred ("Filter Decay", 0.01f, 5.0f, 0.4f, 0.4f, ValueText::time, " s")) \
    ROW (filterSustain,     stepped ("Filter Sustain", 0.0f, 1.0f, 0.0001f, 0.25f, ValueText::percent)) \
    ROW (filterRelease,     centred ("Filter Release", 0.02f, 10.0f, 0.8f, 0.45f, ValueText::time, " s")) \
    \
    ROW (delayEnabled,      toggle  ("Delay", false)) \
    ROW (delaySync,         toggle  ("Delay Sync", true)) \
    ROW (delayDivision,     choice  ("Delay Division", ParameterChoices::delayDivisions, 2)) \
    ROW (delayTime,         stepped ("Delay Time", 0.05f, 1.5f, 0.0001f, 0.375f, ValueText::time, " s")) \
    ROW (delayFeedback,     stepped ("Delay Feedback", 0.0f, 0.88f, 0.0001f, 0.3f, ValueText::percent)) \
    ROW (delayPingPong,     toggle  ("Ping Pong", true)) \
    ROW (delayMix,          stepped ("Delay Mix", 0.0f, 1.0f, 0.0001f, 0.24f, ValueText::percent)) \
    \
    ROW (reverbEnabled,     toggle  ("Reverb", false)) \
    ROW (reverbSize,        stepped ("Reverb Size", 0.0f, 1.0f, 0.0001f, 0.68f, ValueText::percent)) \
    ROW (reverbDamping,     stepped ("Reverb Damping", 0.0f, 1.0f, 0.0001f, 0.46f, ValueText::percent)) \
    ROW (reverbWidth,       stepped ("Reverb Width", 0.0f, 1.0f, 0.0001f, 1.0f, ValueText::percent)) \
    ROW (reverbMix,         stepped ("Reverb Mix", 0.0f, 1.0f, 0.0001f, 0.22f, ValueText::percent)) \
    ROW (output,            stepped ("Output", -36.0f, 6.0f, 0.01f, -6.0f, ValueText::decibels, " dB")) \
    \
    /* The math scope and note read-out of the editor; the sound never reads these. */ \
    ROW (scopeEnabled,      toggle  ("Math Scope", true)) \
    ROW (scopeFreeze,       toggle  ("Math Scope Freeze", false)) \
    ROW (scopeChannel,      choice  ("HUD Note Format", ParameterChoices::noteFormats, 0)) \
    ROW (scopeTimebase,     choice  ("Trail Length", ParameterChoices::trailLengths, 2)) \
    ROW (scopeTriggerMode,  choice  ("Trail Style", ParameterChoices::trailStyles, 1)) \
    ROW (scopeTriggerLevel, stepped ("Point Size", 0.0f, 1.0f, 0.001f, 0.35f, ValueText::percent)) \
    ROW (scopeGain,         centred ("Coordinate Scale", 0.5f, 4.0f, 1.0f, 1.0f, ValueText::multiplier)) \
    ROW (scopePersistence,  stepped ("Phosphor Persistence", 0.0f, 1.0f, 0.001f, 0.72f, ValueText::percent)) \
    \
    /* The step clock on the host's grid, and swing; off and straight play as before. */ \
    ROW (hostGrid,          addedIn (2, toggle  ("Host Grid", false))) \
    ROW (swing,             addedIn (2, stepped ("Swing", 0.0f, 1.0f, 0.001f, 0.0f, ValueText::percent))) \
    \
    /* Patterns on the loaded tuning's own degrees; with no tuning loaded it changes nothing. */ \
    ROW (tuningDegrees,     addedIn (2, toggle  ("Tuning Degrees", false)))
// clang-format on

// A parameter's position in the table, and so in the host's list.
enum class ParameterIndex : int
{
#define QUILLMERE_PARAMETER_ENUMERATOR(identifier, row) identifier,
    QUILLMERE_PARAMETER_TABLE (QUILLMERE_PARAMETER_ENUMERATOR)
#undef QUILLMERE_PARAMETER_ENUMERATOR
};

// The IDs as strings, for the framework's lookups by ID.
namespace ParameterIds
{
#define QUILLMERE_PARAMETER_ID(identifier, row) inline constexpr const char* identifier = #identifier;
QUILLMERE_PARAMETER_TABLE (QUILLMERE_PARAMETER_ID)
#undef QUILLMERE_PARAMETER_ID
} // namespace ParameterIds

namespace ParameterTableDetail
{
constexpr ParameterSpec withId (ParameterSpec spec, const char* id)
{
    spec.id = id;
    return spec;
}
} // namespace ParameterTableDetail

inline constexpr auto parameterTable = []
{
    using namespace ParameterRows;
    return std::array {
#define QUILLMERE_PARAMETER_SPEC(identifier, row) ParameterTableDetail::withId (row, #identifier),
        QUILLMERE_PARAMETER_TABLE (QUILLMERE_PARAMETER_SPEC)
#undef QUILLMERE_PARAMETER_SPEC
    };
}();

inline constexpr int numParameters = static_cast<int> (parameterTable.size());

constexpr const ParameterSpec& specOf (ParameterIndex index) noexcept
{
    return parameterTable[static_cast<std::size_t> (index)];
}

constexpr const char* idOf (ParameterIndex index) noexcept { return specOf (index).id; }

// The type a parameter's value is read as: a toggle as bool, a choice or
// integer as int, anything continuous as float.
template <ParameterIndex index>
using ParameterValueType = std::conditional_t<specOf (index).kind == ParameterKind::toggle, bool,
                           std::conditional_t<specOf (index).kind == ParameterKind::continuous, float, int>>;

// A row's default as the type its value is read as: a flag is on above zero.
template <typename Value>
constexpr Value defaultValueAs (ParameterIndex index) noexcept
{
    const float value = specOf (index).defaultValue;
    if constexpr (std::is_same_v<Value, bool>)
        return value > 0.0f;
    else
        return static_cast<Value> (value);
}
