/*
 * Computes the pattern and its curve on the writing thread, a little per block, and publishes them
 * for readers through two sequence-lock groups. update hashes every parameter that shapes the
 * pattern into a signature. When the signature changes, update bumps the version and clears the
 * step tables inside patternSequence, then refills the curve and the steps in batches paced by a
 * 64-sample countdown. publishStep and clearLiveStep publish the playhead under liveSequence.
 * snapshot copies each group in a retry loop until it gets a consistent view. prepare resets the
 * live values and computes the first batch.
 */
#include "engine/PatternPublisher.h"

#include "concurrency/SequenceLock.h"
#include "engine/StepSequencer.h"
#include "math/MathHelpers.h"
#include "pattern/MathEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr std::uint64_t signatureSeed = 1469598103934665603ull;
// A batch runs once at least this many samples have counted down since the last one.
constexpr int samplesPerBatch = 64;

struct SignatureHash
{
    std::uint64_t h = signatureSeed;

    // Both the value and the running hash enter each step, so the result depends on the order of
    // the adds.
    void add (std::uint64_t v) noexcept { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

    // Widened through int64 so that a negative int keeps its sign bits.
    void addInt (int v) noexcept { add (static_cast<std::uint64_t> (static_cast<std::int64_t> (v))); }

    // Floats enter at a resolution of 1/10000, well below any control's step.
    void addFloat (float v) noexcept
    {
        // Example: 0.25 gives 2500; differences under about 0.00005 may leave the signature
        // unchanged. Non-finite values enter as 0, and the clamp keeps the conversion to int64 in
        // range.
        const double scaled = MathHelpers::roundHalfEven (static_cast<double> (v * 10000.0f));
        const auto whole = std::isfinite (scaled) ? static_cast<std::int64_t> (std::clamp (scaled, -9.0e18, 9.0e18)) : 0;
        add (static_cast<std::uint32_t> (whole));
    }
};

// Work per 64 samples grows with the block size, so that large blocks finish
// the pattern in a similar number of blocks.
int batchSizeFor (int numSamples) noexcept
{
    // Example: a 512-sample block always brings the countdown to 0 or below, so every block
    // computes a batch of 4 points; 32-sample blocks compute a batch of 1 every second block.
    if (numSamples < 33) return 1;
    if (numSamples < 129) return 2;
    if (numSamples < 513) return 4;
    return 8;
}

// NaN and infinity go to the scope's centre; every other value is kept inside -1 ... 1.
float scopeAxis (double v) noexcept { return std::isfinite (v) ? static_cast<float> (std::clamp (v, -1.0, 1.0)) : 0.0f; }

int activeFormula (const RuntimeParameters& r) noexcept
{
    const int formulas[] = { r.waveFormula, r.geometryFormula, r.sequenceFormula, r.chaosFormula, r.bitwiseFormula };
    // A family outside 0 ... 4 reports formula 0.
    return r.mathFamily >= 0 && r.mathFamily < 5 ? formulas[r.mathFamily] : 0;
}
} // namespace

PatternPublisher::PatternPublisher (const RuntimeParameters& parameters, const KeyboardTuning* keyboardTuning) noexcept
    : runtime (parameters), tuning (keyboardTuning)
{
    // Until the first pattern is computed, the step grid shows rests rather
    // than a row of the lowest note.
    stepNotes.fill (-1);
}

void PatternPublisher::prepare (int root, int maximumBlockSize) noexcept
{
    // The live values change inside their group, so a reader never sees half of the reset.
    SequenceLock::beginWrite (liveSequence);
    liveX.store (0.0f, std::memory_order_relaxed);
    liveY.store (0.0f, std::memory_order_relaxed);
    liveNote.store (-1, std::memory_order_relaxed);
    liveStep.store (-1, std::memory_order_relaxed);
    SequenceLock::endWrite (liveSequence);

    // invalidate leaves the countdown at 0, so this update computes its first batch at once.
    invalidate();
    update (root, maximumBlockSize);
}

void PatternPublisher::invalidate() noexcept
{
    // Nothing a reader copies changes with it, but every version change is
    // made inside a group so that a snapshot's version always labels its contents.
    SequenceLock::beginWrite (patternSequence);
    version.fetch_add (1, std::memory_order_relaxed);
    SequenceLock::endWrite (patternSequence);
    // The fill positions restart, so the tables are computed again from their first entry.
    signature = 0;
    curveFillPosition = 0;
    stepFillPosition = 0;
    countdown = 0;
}

void PatternPublisher::followTuning() noexcept
{
    // A tuning change restarts the pattern only while patterns follow the tuning's degrees.
    if (runtime.tuningDegrees)
        invalidate();
}

// Only the active formula enters, so switching the formula of a family that is not playing does
// not restart the pattern. Rate, gate and swing are left out because update stores them on every
// call.
std::uint64_t PatternPublisher::signatureOf (int root) const noexcept
{
    const auto& r = runtime;

    SignatureHash hash;
    hash.addInt (r.mathFamily);
    hash.addInt (activeFormula (r));
    hash.addInt (r.steps);
    hash.addInt (r.mathRange);
    hash.addInt (r.scale);
    hash.addInt (r.traversal);
    hash.addInt (r.wrapMode);
    hash.addInt (r.pitchMode);
    hash.addInt (root);
    hash.addFloat (r.valueOffset);
    hash.addFloat (r.valueCurve);
    hash.addInt (r.gateMode);
    hash.addFloat (r.gateThreshold);
    hash.addInt (r.velocityMode);
    hash.addFloat (r.velocityDepth);
    hash.addInt (r.waveFrequency);
    hash.addFloat (r.waveWarp);
    hash.addFloat (r.waveDamping);
    hash.addFloat (r.waveModulation);
    hash.addFloat (r.geometryAspect);
    hash.addFloat (r.geometryRotation);
    hash.addInt (r.geometryOrder);
    hash.addFloat (r.geometryScan);
    hash.addInt (r.sequenceModulus);
    hash.addInt (r.sequenceSeed);
    hash.addInt (r.sequenceStride);
    hash.addFloat (r.sequenceVariant);
    hash.addFloat (r.chaosSeedX);
    hash.addFloat (r.chaosSeedY);
    hash.addFloat (r.chaosEnergy);
    hash.addInt (r.chaosIterations);
    hash.addInt (r.bitShiftA);
    hash.addInt (r.bitShiftB);
    hash.addInt (r.bitMask);
    hash.addInt (r.bitStride);
    hash.addInt (r.tuningDegrees ? 1 : 0);
    return hash.h;
}

void PatternPublisher::update (int rootNote, int numSamples) noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    const MathEngine math (runtime, tuning);
    // Stored on every call, whether or not the pattern changed.
    stepLength.store (static_cast<float> (StepSequencer::divisionLengthInQuarterNotes (runtime.rate)), relaxed);
    gateLength.store (runtime.gate, relaxed);
    swing.store (runtime.swing, relaxed);

    const int root = std::clamp (rootNote, 0, 127);
    // The engine's cycle is cut to the tables' length.
    const int cycleLength = std::min (math.getCycleLength(), maximumSteps);

    if (const auto newSignature = signatureOf (root); newSignature != signature)
    {
        signature = newSignature;
        curveFillPosition = 0;
        stepFillPosition = 0;

        // The new version and everything that describes it appear to readers
        // at once; the curve is not part of the group, the old one stays until
        // overwritten.
        SequenceLock::beginWrite (patternSequence);
        // The count drops to 0 in the same group as the new version, so readers see complete as
        // false until every step is refilled.
        validStepCount.store (0, relaxed);
        version.fetch_add (1, relaxed);
        family.store (runtime.mathFamily, relaxed);
        formula.store (activeFormula (runtime), relaxed);
        stepCount.store (cycleLength, relaxed);
        patternRoot.store (root, relaxed);
        stepNotes.fill (-1);
        stepVelocities.fill (1.0f);
        stepX.fill (0.0f);
        stepY.fill (0.0f);
        SequenceLock::endWrite (patternSequence);
    }

    // Counting at least 1 keeps a zero-sample call from stalling the countdown.
    countdown -= std::max (numSamples, 1);
    if (countdown > 0)
        return;

    countdown = samplesPerBatch;
    const int batch = batchSizeFor (numSamples);

    // The curve and the steps each take one batch per tick, so both advance together.
    if (curveFillPosition < curvePoints)
    {
        const int end = std::min (curveFillPosition + batch, curvePoints);
        for (int i = curveFillPosition; i < end; ++i)
        {
            const auto point = math.evaluateCurvePoint (i);
            const auto index = static_cast<size_t> (i);
            // The shaped value is clamped into the display's range of -1 ... 1.
            curveValues.store (index, static_cast<float> (std::clamp (point.shapedValue, -1.0, 1.0)));
            curveGates.store (index, point.gate ? 1.0f : 0.0f);
            curveVelocities.store (index, point.velocity);
        }
        curveFillPosition = end;
    }

    // Only this thread writes these two, so its relaxed loads see its own latest values.
    const int steps = stepCount.load (relaxed);
    const int stepsRoot = patternRoot.load (relaxed);

    if (stepFillPosition < steps)
    {
        const int end = std::min (stepFillPosition + batch, steps);
        for (int i = stepFillPosition; i < end; ++i)
        {
            const auto step = math.evaluatePatternStep (i, stepsRoot);
            const auto index = static_cast<size_t> (i);
            stepNotes.store (index, step.note);
            stepVelocities.store (index, step.velocity);
            stepX.store (index, scopeAxis (step.x));
            stepY.store (index, scopeAxis (step.y));
        }
        stepFillPosition = end;

        // Released after the entries: a reader that sees the count sees them too.
        if (end >= steps)
            validStepCount.store (steps, std::memory_order_release);
    }
}

void PatternPublisher::publishStep (const PatternStep& step, int stepCounter, int cycleLength) noexcept
{
    SequenceLock::beginWrite (liveSequence);
    liveX.store (static_cast<float> (step.x), std::memory_order_relaxed);
    liveY.store (static_cast<float> (step.y), std::memory_order_relaxed);
    liveNote.store (step.note, std::memory_order_relaxed);
    liveStep.store (stepCounter, std::memory_order_relaxed);
    SequenceLock::endWrite (liveSequence);

    // At least 2 positions avoids dividing by zero. Example: a 16-step cycle maps step 8 to 8/15 ×
    // 127 = 67.7, rounded to 68, and step 15 to 127; a 1-step cycle keeps step 0 at 0.
    const int positions = std::max (cycleLength, 2);
    const double curvePosition = static_cast<double> (stepCounter) / static_cast<double> (positions - 1) * 127.0;
    playheadCurveIndex.store (std::clamp (MathHelpers::roundHalfEvenToInt (curvePosition), 0, curvePoints - 1),
                              std::memory_order_relaxed);
}

void PatternPublisher::clearLiveStep() noexcept
{
    // Stored outside the live group, so a reader may see it change at a slightly different moment
    // from liveStep.
    playheadCurveIndex.store (-1, std::memory_order_relaxed);
    SequenceLock::beginWrite (liveSequence);
    liveStep.store (-1, std::memory_order_relaxed);
    liveNote.store (-1, std::memory_order_relaxed);
    SequenceLock::endWrite (liveSequence);
}

PatternSnapshot PatternPublisher::snapshot() const noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    PatternSnapshot copy;
    std::uint64_t copiedVersion = 0;
    int validSteps = 0;

    // Copies again whenever the writer touched the group during the copy, so the tables, count and
    // version come from one moment.
    for (;;)
    {
        const auto sequence = SequenceLock::beginRead (patternSequence);
        copiedVersion = version.load (relaxed);
        // Before the tables: a count that says they are complete was stored after them.
        validSteps = validStepCount.load (std::memory_order_acquire);
        curveValues.copyTo (copy.curveValues);
        curveGates.copyTo (copy.curveGates);
        curveVelocities.copyTo (copy.curveVelocities);
        stepNotes.copyTo (copy.stepNotes);
        stepVelocities.copyTo (copy.stepVelocities);
        stepX.copyTo (copy.stepX);
        stepY.copyTo (copy.stepY);
        copy.stepCount = std::clamp (stepCount.load (relaxed), 0, maximumSteps);
        copy.rootNote = std::clamp (patternRoot.load (relaxed), 0, 127);
        copy.family = family.load (relaxed);
        copy.formula = formula.load (relaxed);

        if (SequenceLock::endRead (patternSequence, sequence))
            break;
    }

    // Complete only once every step of a nonempty pattern has been computed and released.
    copy.complete = copy.stepCount > 0 && validSteps >= copy.stepCount;
    copy.stepLengthQuarterNotes = stepLength.load (relaxed);
    // The gate is clamped to 0.01 ... 1. A negative or NaN swing becomes 0, because the comparison
    // is false for NaN.
    copy.gateLength = std::clamp (gateLength.load (relaxed), 0.01f, 1.0f);
    const float publishedSwing = swing.load (relaxed);
    copy.swing = publishedSwing > 0.0f ? std::min (publishedSwing, 1.0f) : 0.0f;

    // The live group is read on its own, so it can be newer than the pattern copied above.
    for (;;)
    {
        const auto sequence = SequenceLock::beginRead (liveSequence);
        copy.liveX = liveX.load (relaxed);
        copy.liveY = liveY.load (relaxed);
        copy.liveNote = liveNote.load (relaxed);
        copy.liveStep = liveStep.load (relaxed);

        if (SequenceLock::endRead (liveSequence, sequence))
            break;
    }

    copy.version = copiedVersion;
    // Read outside both groups.
    copy.playheadCurveIndex = playheadCurveIndex.load (relaxed);
    return copy;
}
