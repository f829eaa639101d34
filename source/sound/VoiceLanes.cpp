// Highway compiles this file once for each instruction set it targets (the
// include of foreach_target.h brings it in again per target) and the lanes
// run the widest one the processor has. The shipped build therefore stays
// plain x86-64 and still uses AVX2 or AVX-512 where they exist.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "sound/VoiceLanes.cpp"
#include <hwy/foreach_target.h>  // must come before highway.h

#include <hwy/highway.h>
#include <hwy/contrib/math/math-inl.h>

#include "sound/VoiceConstants.h"
#include "sound/VoiceEnvelope.h"
#include "sound/VoiceLanes.h"

#include <cstddef>
#include <cstdint>
#include <numbers>

HWY_BEFORE_NAMESPACE();
namespace VoiceLaneKernel
{
namespace HWY_NAMESPACE
{
namespace hn = hwy::HWY_NAMESPACE;

// Doubles set the lane count; the single-precision parts of a voice use
// float vectors of the same number of lanes, so lane i is voice i in both.
using DoubleTag = hn::ScalableTag<double>;
using FloatTag = hn::Rebind<float, DoubleTag>;
using FloatVector = hn::Vec<FloatTag>;
using FloatMask = hn::Mask<FloatTag>;
using DoubleVector = hn::Vec<DoubleTag>;

HWY_INLINE FloatVector stageCode (FloatTag f, VoiceEnvelope::Stage stage)
{
    return hn::Set (f, static_cast<float> (stage));
}

// VoiceEnvelope::getNextSample for a vector of lanes. Subtracting a rate is
// written as adding its negation, which is the same operation in IEEE
// arithmetic.
HWY_INLINE FloatVector advanceEnvelope (FloatTag f, VoiceLanes::EnvelopeLanes& e, std::size_t o, FloatVector& newStage)
{
    const auto zero = hn::Zero (f);
    const auto one = hn::Set (f, 1.0f);
    const auto stage = hn::Load (f, e.stage + o);
    const auto level = hn::Load (f, e.level + o);
    const auto attackRate = hn::Load (f, e.attackRate + o);
    const auto decayRate = hn::Load (f, e.decayRate + o);
    const auto releaseRate = hn::Load (f, e.releaseRate + o);
    const auto sustain = hn::Load (f, e.sustain + o);

    const auto isIdle = hn::Eq (stage, stageCode (f, VoiceEnvelope::idle));
    const auto isAttack = hn::Eq (stage, stageCode (f, VoiceEnvelope::attack));
    const auto isDecay = hn::Eq (stage, stageCode (f, VoiceEnvelope::decay));
    const auto isSustain = hn::Eq (stage, stageCode (f, VoiceEnvelope::sustain));
    const auto isRelease = hn::Eq (stage, stageCode (f, VoiceEnvelope::release));

    auto step = hn::IfThenElseZero (isAttack, attackRate);
    step = hn::IfThenElse (isDecay, hn::Neg (decayRate), step);
    step = hn::IfThenElse (isRelease, hn::Neg (releaseRate), step);
    auto next = hn::IfThenElse (isSustain, sustain, hn::Add (level, step));

    const auto attackDone = hn::And (isAttack, hn::Ge (next, one));
    const auto decayDone = hn::And (isDecay, hn::Le (next, sustain));
    const auto releaseDone = hn::And (isRelease, hn::Le (next, zero));

    next = hn::IfThenElse (attackDone, one, next);
    next = hn::IfThenElse (decayDone, sustain, next);
    next = hn::IfThenElse (releaseDone, zero, next);

    const auto afterAttack = hn::IfThenElse (hn::Gt (decayRate, zero), stageCode (f, VoiceEnvelope::decay),
                                             stageCode (f, VoiceEnvelope::sustain));
    auto stageAfter = hn::IfThenElse (attackDone, afterAttack, stage);
    stageAfter = hn::IfThenElse (decayDone, stageCode (f, VoiceEnvelope::sustain), stageAfter);
    stageAfter = hn::IfThenElse (releaseDone, zero, stageAfter);

    hn::Store (next, f, e.level + o);
    hn::Store (stageAfter, f, e.stage + o);
    newStage = stageAfter;
    return hn::IfThenZeroElse (isIdle, next);
}

// The cutoff a stage works at: at least the minimum (a cutoff
// that is not a number lands there too), at most just below Nyquist.
HWY_INLINE FloatVector clampCutoff (FloatTag f, FloatVector cutoff, const VoiceLanes::Settings& settings)
{
    const auto lowest = hn::Set (f, VoiceConstants::minimumCutoff);
    return hn::IfThenElse (hn::Ge (cutoff, lowest), hn::Min (cutoff, hn::Set (f, settings.maximumCutoff)), lowest);
}

// Lanes whose stage needs new coefficients on this sample: the rate changed,
// or the cutoff or resonance moved beyond what is audible. Recomputing costs a
// tangent and a division.
HWY_INLINE FloatMask needsCoefficients (FloatTag f, const VoiceLanes::StageLanes& s, std::size_t o, FloatVector clamped,
                                        float resonance, FloatMask sounding)
{
    using namespace VoiceConstants;

    const auto cachedCutoff = hn::Load (f, s.cachedCutoff + o);
    const auto cutoffMoved = hn::Gt (hn::Abs (hn::Sub (clamped, cachedCutoff)),
                                     hn::Max (hn::Mul (hn::Set (f, cutoffRelativeTolerance), hn::Abs (cachedCutoff)),
                                              hn::Set (f, cutoffAbsoluteTolerance)));
    const auto resonanceMoved = hn::Gt (hn::Abs (hn::Sub (hn::Set (f, resonance), hn::Load (f, s.cachedResonance + o))),
                                        hn::Set (f, resonanceTolerance));
    const auto stale = hn::Gt (hn::Load (f, s.stale + o), hn::Zero (f));
    return hn::And (sounding, hn::Or (stale, hn::Or (cutoffMoved, resonanceMoved)));
}

// The prewarped gain of the cutoff, g = tan (pi fc / fs), through a double
// sine and cosine rounded once to float. Both stages share it.
HWY_INLINE FloatVector prewarpedGain (FloatTag f, FloatVector clamped, const VoiceLanes::Settings& settings)
{
    const DoubleTag d;
    const auto angle = hn::PromoteTo (d, hn::Div (hn::Mul (clamped, hn::Set (f, settings.pi)), hn::Set (f, settings.sampleRate)));
    return hn::DemoteTo (f, hn::Div (hn::Sin (d, angle), hn::Cos (d, angle)));
}

// One 12 dB per octave state-variable stage (trapezoidal, zero-delay
// feedback) for a vector of lanes, given which lanes need new coefficients
// and, if any do, the gain g.
HWY_INLINE FloatVector processStage (FloatTag f, VoiceLanes::StageLanes& s, std::size_t o, FloatVector input,
                                     FloatVector clamped, FloatVector g, float resonance, FloatMask refresh,
                                     int filterMode)
{
    using namespace VoiceConstants;

    auto k = hn::Load (f, s.k + o);
    auto a1 = hn::Load (f, s.a1 + o);
    auto a2 = hn::Load (f, s.a2 + o);
    auto a3 = hn::Load (f, s.a3 + o);

    if (! hn::AllFalse (f, refresh))
    {
        const auto q = hn::Set (f, resonance);
        const auto newK = hn::Sub (hn::Set (f, dampingAtZeroResonance), hn::Mul (hn::Set (f, dampingPerResonance), q));
        const auto newA1 = hn::Div (hn::Set (f, 1.0f), hn::Add (hn::Set (f, 1.0f), hn::Mul (g, hn::Add (g, newK))));
        const auto newA2 = hn::Mul (g, newA1);
        const auto newA3 = hn::Mul (g, newA2);

        k = hn::IfThenElse (refresh, newK, k);
        a1 = hn::IfThenElse (refresh, newA1, a1);
        a2 = hn::IfThenElse (refresh, newA2, a2);
        a3 = hn::IfThenElse (refresh, newA3, a3);
        hn::Store (k, f, s.k + o);
        hn::Store (a1, f, s.a1 + o);
        hn::Store (a2, f, s.a2 + o);
        hn::Store (a3, f, s.a3 + o);
        hn::Store (hn::IfThenElse (refresh, clamped, hn::Load (f, s.cachedCutoff + o)), f, s.cachedCutoff + o);
        hn::Store (hn::IfThenElse (refresh, q, hn::Load (f, s.cachedResonance + o)), f, s.cachedResonance + o);
        hn::Store (hn::IfThenZeroElse (refresh, hn::Load (f, s.stale + o)), f, s.stale + o);
    }

    const auto two = hn::Set (f, 2.0f);
    const auto ic1 = hn::Load (f, s.ic1 + o);
    const auto ic2 = hn::Load (f, s.ic2 + o);
    const auto v3 = hn::Sub (input, ic2);
    const auto bandPassOut = hn::Add (hn::Mul (a1, ic1), hn::Mul (a2, v3));
    const auto lowPassOut = hn::Add (hn::Add (ic2, hn::Mul (a2, ic1)), hn::Mul (a3, v3));
    hn::Store (hn::Sub (hn::Mul (two, bandPassOut), ic1), f, s.ic1 + o);
    hn::Store (hn::Sub (hn::Mul (two, lowPassOut), ic2), f, s.ic2 + o);

    switch (filterMode)
    {
        case bandPass: return bandPassOut;
        case highPass: return hn::Sub (hn::Sub (input, hn::Mul (k, bandPassOut)), lowPassOut);
        case notch:    return hn::Sub (input, hn::Mul (k, bandPassOut));
        case lowPass:
        default:       return lowPassOut;
    }
}

// One sample of the voices in a vector of lanes starting at lane o: the
// envelopes, the two oscillators, velocity, drive and the filter stages.
HWY_INLINE FloatVector renderLanes (VoiceLanes& lanes, const VoiceLanes::Settings& settings, std::size_t o,
                                    std::uint32_t& endedMask)
{
    using namespace VoiceConstants;

    const DoubleTag d;
    const FloatTag f;
    const auto zero = hn::Zero (f);

    hn::Store (hn::Add (hn::Load (d, lanes.secondsSinceStart + o), hn::Set (d, settings.secondsPerSample)), d,
               lanes.secondsSinceStart + o);
    hn::Store (hn::Add (hn::Load (d, lanes.secondsSinceRelease + o), hn::Load (d, lanes.releaseClockStep + o)), d,
               lanes.secondsSinceRelease + o);

    FloatVector ampStage, filterStage;
    const auto amplitude = advanceEnvelope (f, lanes.ampEnvelope, o, ampStage);
    const auto filterEnvelopeValue = advanceEnvelope (f, lanes.filterEnvelope, o, filterStage);

    const auto live = hn::Gt (hn::Load (f, lanes.live + o), zero);
    const auto ended = hn::And (live, hn::Eq (ampStage, zero));
    const auto sounding = hn::AndNot (ended, live);

    if (! hn::AllFalse (f, ended))
    {
        std::uint8_t bits[8] = {};
        hn::StoreMaskBits (f, ended, bits);
        const auto laneBits = static_cast<std::uint32_t> (bits[0]) | (static_cast<std::uint32_t> (bits[1]) << 8);
        endedMask |= laneBits << o;
    }

    const auto twoPi = hn::Set (d, juce::MathConstants<double>::twoPi);
    const auto phase1 = hn::Load (d, lanes.phase1 + o);
    const auto phase2 = hn::Load (d, lanes.phase2 + o);
    const auto sine1 = hn::Sin (d, phase1);
    auto mix = sine1;

    if (settings.osc2Enabled)
        mix = hn::Add (hn::Mul (sine1, hn::Set (d, 1.0 - settings.balance)),
                       hn::Mul (hn::Sin (d, phase2), hn::Set (d, settings.balance)));

    // Oscillator 2 keeps running while it is switched off, as in the voice.
    auto next1 = hn::Add (phase1, hn::Load (d, lanes.increment1 + o));
    auto next2 = hn::Add (phase2, hn::Load (d, lanes.increment2 + o));
    next1 = hn::IfThenElse (hn::Ge (next1, twoPi), hn::Sub (next1, twoPi), next1);
    next2 = hn::IfThenElse (hn::Ge (next2, twoPi), hn::Sub (next2, twoPi), next2);
    hn::Store (next1, d, lanes.phase1 + o);
    hn::Store (next2, d, lanes.phase2 + o);

    const auto gain = hn::Mul (amplitude, hn::Load (f, lanes.velocityGain + o));
    hn::Store (hn::Min (hn::Max (gain, zero), hn::Set (f, 1.0f)), f, lanes.level + o);

    auto output = hn::DemoteTo (f, hn::Mul (hn::Mul (hn::PromoteTo (d, gain), hn::Set (d, static_cast<double> (outputScale))), mix));

    if (settings.filterEnabled)
    {
        if (settings.drive > 0.0f)
        {
            const auto shaped = hn::DemoteTo (f, hn::Tanh (d, hn::PromoteTo (d, hn::Mul (output, hn::Set (f, settings.driveCurve)))));
            output = hn::Add (output, hn::Mul (hn::Sub (hn::Div (shaped, hn::Set (f, settings.driveNormaliser)), output),
                                               hn::Set (f, settings.drive)));
        }

        const auto semitones = hn::Add (hn::Mul (hn::Load (f, lanes.keyOffset + o), hn::Set (f, settings.keyTrack)),
                                        hn::Mul (filterEnvelopeValue, hn::Set (f, settings.envelopeAmount)));
        const auto cachedSemitones = hn::Load (f, lanes.cachedCutoffSemitones + o);
        auto factor = hn::Load (f, lanes.cachedCutoffFactor + o);
        // Not (Eq) rather than Ne, so that the NaN a fresh voice caches
        // counts as a change, as a != comparison does.
        const auto changed = hn::And (sounding, hn::Not (hn::Eq (semitones, cachedSemitones)));

        if (! hn::AllFalse (f, changed))
        {
            const auto exponent = hn::PromoteTo (d, hn::Div (semitones, hn::Set (f, 12.0f)));
            const auto power = hn::DemoteTo (f, hn::Exp (d, hn::Mul (exponent, hn::Set (d, std::numbers::ln2))));
            factor = hn::IfThenElse (changed, power, factor);
            hn::Store (factor, f, lanes.cachedCutoffFactor + o);
            hn::Store (hn::IfThenElse (changed, semitones, cachedSemitones), f, lanes.cachedCutoffSemitones + o);
        }

        const auto clamped = clampCutoff (f, hn::Mul (hn::Set (f, settings.smoothedCutoff), factor), settings);
        const auto refresh1 = needsCoefficients (f, lanes.stage1, o, clamped, settings.resonance1, sounding);
        const auto refresh2 = settings.slope24 ? needsCoefficients (f, lanes.stage2, o, clamped, settings.resonance2, sounding)
                                               : hn::FirstN (f, 0);
        const auto g = hn::AllFalse (f, hn::Or (refresh1, refresh2)) ? zero : prewarpedGain (f, clamped, settings);

        output = processStage (f, lanes.stage1, o, output, clamped, g, settings.resonance1, refresh1, settings.filterMode);

        if (settings.slope24)
            output = processStage (f, lanes.stage2, o, output, clamped, g, settings.resonance2, refresh2, settings.filterMode);
    }

    return hn::IfThenElseZero (sounding, output);
}

// Internal linkage: the table below takes each instruction set's copy by address
// within this file, and nothing outside it may call one directly.
static float RenderSample (VoiceLanes& lanes, const VoiceLanes::Settings& settings, std::uint32_t& endedMask)
{
    const FloatTag f;
    const std::size_t width = hn::Lanes (f);
    const std::uint32_t groupBits = (1u << width) - 1u;
    auto sum = hn::Zero (f);

    // Voices are allocated from the lowest index up, so the sounding ones
    // gather in the first vectors and silent vectors are skipped whole.
    for (std::size_t o = 0; o < static_cast<std::size_t> (VoiceLanes::capacity); o += width)
        if (((lanes.liveMask >> o) & groupBits) != 0)
            sum = hn::Add (sum, renderLanes (lanes, settings, o, endedMask));

    return hn::GetLane (hn::SumOfLanes (f, sum));
}

} // namespace HWY_NAMESPACE
} // namespace VoiceLaneKernel
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#if HWY_ARCH_X86
#include <cpuid.h>
#endif

#include <atomic>

// The choice among the compiled instruction sets is made here rather than by
// Highway's own dispatch, which lives in the shared libhwy: that library runs
// RDTSCP in a static initialiser, so a plug-in linking it could not load
// under valgrind. Highway is used from its headers alone.
namespace
{
using RenderFunction = float (*) (VoiceLanes&, const VoiceLanes::Settings&, std::uint32_t&);

struct LaneTarget
{
    std::int64_t bit;
    RenderFunction render;
};

// Best first; the portable build the processor always runs comes last.
constexpr LaneTarget laneTargets[] = {
#if HWY_TARGETS & HWY_AVX3
    { HWY_AVX3, &VoiceLaneKernel::N_AVX3::RenderSample },
#endif
#if HWY_TARGETS & HWY_AVX2
    { HWY_AVX2, &VoiceLaneKernel::N_AVX2::RenderSample },
#endif
#if HWY_TARGETS & HWY_SSE4
    { HWY_SSE4, &VoiceLaneKernel::N_SSE4::RenderSample },
#endif
    { HWY_STATIC_TARGET, &VoiceLaneKernel::HWY_NAMESPACE::RenderSample },
};

constexpr int numLaneTargets = static_cast<int> (sizeof (laneTargets) / sizeof (laneTargets[0]));

// The instruction sets this processor and its operating system support, as
// Highway's bits, with the features each target's code is compiled for.
std::int64_t supportedTargets() noexcept
{
    std::int64_t targets = HWY_STATIC_TARGET;
#if HWY_ARCH_X86
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid (1, &a, &b, &c, &d) == 0)
        return targets;

    const bool sse4 = (c & bit_SSSE3) != 0 && (c & bit_SSE4_1) != 0 && (c & bit_SSE4_2) != 0
                      && (c & bit_PCLMUL) != 0 && (c & bit_AES) != 0;
    const bool avx = (c & bit_AVX) != 0 && (c & bit_FMA) != 0 && (c & bit_F16C) != 0;
    const bool osxsave = (c & bit_OSXSAVE) != 0;

    unsigned a7 = 0, b7 = 0, c7 = 0, d7 = 0;
    __get_cpuid_count (7, 0, &a7, &b7, &c7, &d7);
    const bool avx2 = (b7 & bit_AVX2) != 0 && (b7 & bit_BMI) != 0 && (b7 & bit_BMI2) != 0;
    const bool avx512 = (b7 & bit_AVX512F) != 0 && (b7 & bit_AVX512VL) != 0 && (b7 & bit_AVX512DQ) != 0
                        && (b7 & bit_AVX512BW) != 0;

    // The operating system must save the wider registers too.
    unsigned xcr0 = 0, xcr0High = 0;
    if (osxsave)
        __asm__ ("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));

    const bool osSavesAvx = (xcr0 & 0x6u) == 0x6u;
    const bool osSavesAvx512 = (xcr0 & 0xe6u) == 0xe6u;

    if (sse4)
        targets |= HWY_SSE4;
    if (sse4 && avx && avx2 && osSavesAvx)
        targets |= HWY_AVX2;
    if (sse4 && avx && avx2 && avx512 && osSavesAvx512)
        targets |= HWY_AVX3;
#endif
    return targets;
}

int bestTargetIndex() noexcept
{
    static const std::int64_t supported = supportedTargets();

    for (int i = 0; i < numLaneTargets; ++i)
        if ((laneTargets[i].bit & supported) != 0)
            return i;

    return numLaneTargets - 1;
}

std::atomic<int> chosenTargetIndex { -1 };

const LaneTarget& chosenTarget() noexcept
{
    int index = chosenTargetIndex.load (std::memory_order_relaxed);

    if (index < 0)
    {
        index = bestTargetIndex();
        chosenTargetIndex.store (index, std::memory_order_relaxed);
    }

    return laneTargets[index];
}
} // namespace

VoiceLanes::VoiceLanes() noexcept
{
    for (int i = 0; i < capacity; ++i)
        clearLane (i);

    // Detects the processor here, on the thread that builds the processor,
    // so that it never happens on the audio thread.
    chosenTarget();
}

void VoiceLanes::clearLane (int i) noexcept
{
    phase1[i] = phase2[i] = increment1[i] = increment2[i] = 0.0;
    secondsSinceStart[i] = secondsSinceRelease[i] = releaseClockStep[i] = 0.0;
    live[i] = velocityGain[i] = keyOffset[i] = level[i] = 0.0f;
    cachedCutoffSemitones[i] = 0.0f;
    cachedCutoffFactor[i] = 1.0f;

    for (auto* envelope : { &ampEnvelope, &filterEnvelope })
    {
        envelope->stage[i] = static_cast<float> (VoiceEnvelope::idle);
        envelope->level[i] = envelope->attackRate[i] = envelope->decayRate[i] = envelope->releaseRate[i] = 0.0f;
        envelope->sustain[i] = 0.0f;
    }

    for (auto* stage : { &stage1, &stage2 })
    {
        stage->ic1[i] = stage->ic2[i] = stage->a2[i] = stage->a3[i] = 0.0f;
        stage->a1[i] = 1.0f;
        stage->k[i] = 2.0f;
        stage->cachedCutoff[i] = stage->cachedResonance[i] = -1.0f;
        stage->stale[i] = 0.0f;
    }

    liveMask &= ~(1u << i);
}

float VoiceLanes::renderSample (const Settings& settings, std::uint32_t& endedMask) noexcept
{
    endedMask = 0;

    if (liveMask == 0)
        return 0.0f;

    return chosenTarget().render (*this, settings, endedMask);
}

const char* VoiceLanes::targetName() noexcept
{
    return hwy::TargetName (chosenTarget().bit);
}

std::int64_t VoiceLanes::availableTargets() noexcept
{
    const auto supported = supportedTargets();
    std::int64_t available = 0;

    for (const auto& target : laneTargets)
        if ((target.bit & supported) != 0)
            available |= target.bit;

    return available;
}

bool VoiceLanes::chooseTarget (std::int64_t target) noexcept
{
    if (target == 0)
    {
        chosenTargetIndex.store (bestTargetIndex(), std::memory_order_relaxed);
        return true;
    }

    for (int i = 0; i < numLaneTargets; ++i)
    {
        if (laneTargets[i].bit == target && (target & availableTargets()) != 0)
        {
            chosenTargetIndex.store (i, std::memory_order_relaxed);
            return true;
        }
    }

    return false;
}
#endif // HWY_ONCE
