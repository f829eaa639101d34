/*
 * Keeps a copy of the pattern the editor draws that the editor can read without a lock. On each
 * call, updateMathDisplayIfNeeded hashes every parameter that shapes the pattern. When the hash
 * differs from the stored one, it publishes the new family, formula, step count and root and
 * clears the step tables, all inside one sequence-lock write. It then refills the curve and the
 * step tables a batch at a time, with batches at least 64 samples apart. getMathDisplaySnapshot
 * repeats its copy until a sequence read comes through undisturbed, and reports the pattern
 * complete only once the valid step count has reached the step count.
 */
#include "core/PluginProcessor.h"
#include "math/MathHelpers.h"

#include <algorithm>
#include <cmath>

// The pattern the editor draws, computed on the audio thread a few entries at
// a time after anything that shapes it has changed, and copied by the editor
// without a lock.

namespace
{
// Starting value of the running hash; each add folds into h, so the signature depends on the order
// of the fields as well as on their values.
constexpr std::uint64_t signatureSeed = 1469598103934665603ull;
// Reload value of the countdown: after a batch runs, at least this many samples pass before the
// next one.
constexpr int samplesPerBatch = 64;

struct SignatureHash
{
    std::uint64_t h = signatureSeed;

    void add (std::uint64_t v) noexcept { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

    // Negative ints are sign-extended to 64 bits, so -1 and 1 enter as different words.
    void addInt (int v) noexcept { add (static_cast<std::uint64_t> (static_cast<std::int64_t> (v))); }

    // Floats enter at a resolution of 1/10000, well below any control's step.
    void addFloat (float v) noexcept
    {
        // Example: 0.25f becomes 2500 after scaling. NaN or infinity hashes as 0, the same as 0.0,
        // and the clamp keeps the int64 conversion in range.
        const double scaled = MathHelpers::roundHalfEven (static_cast<double> (v * 10000.0f));
        const auto whole = std::isfinite (scaled) ? static_cast<std::int64_t> (std::clamp (scaled, -9.0e18, 9.0e18)) : 0;
        add (static_cast<std::uint32_t> (whole));
    }
};

// Work per 64 samples grows with the block size, so that large blocks finish
// the pattern in a similar number of blocks.
int batchSizeFor (int numSamples) noexcept
{
    // Trace: with 32-sample blocks the countdown goes 64, 32, 0, so one entry is computed every
    // second block. With 512-sample blocks one batch runs in every block and computes 4 entries.
    if (numSamples < 33) return 1;
    if (numSamples < 129) return 2;
    if (numSamples < 513) return 4;
    return 8;
}

// Keeps a step's scope position inside -1..1; a non-finite position is drawn at the centre, 0.
float scopeAxis (double v) noexcept { return std::isfinite (v) ? static_cast<float> (std::clamp (v, -1.0, 1.0)) : 0.0f; }
} // namespace

// Only the formula of the active family enters the hash, so editing another family's formula
// leaves the signature unchanged. A family outside 0..4 contributes 0 in its place.
std::uint64_t QuillmereAudioProcessor::computeMathDisplaySignature (int root, int stepCount) const noexcept
{
    juce::ignoreUnused (stepCount);
    const auto& r = runtime;
    const int formulas[] = { r.waveFormula, r.geometryFormula, r.sequenceFormula, r.chaosFormula, r.bitwiseFormula };

    SignatureHash hash;
    hash.addInt (r.mathFamily);
    hash.addInt (r.mathFamily >= 0 && r.mathFamily < 5 ? formulas[r.mathFamily] : 0);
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
    return hash.h;
}

void QuillmereAudioProcessor::updateMathDisplayIfNeeded (int numSamples) noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    auto& d = mathDisplay;
    // Stored on every call, outside the sequence, so rate and gate changes reach the editor
    // without a refill.
    d.stepLength.store (static_cast<float> (getDivisionLengthInQuarterNotes (runtime.rate)), relaxed);
    d.gateLength.store (runtime.gate, relaxed);

    const int root = std::clamp (rootNote, 0, 127);
    // Capped so that the step loop below never indexes past the display tables.
    const int cycleLength = std::min (getCycleLength(), maximumDisplaySteps);

    // A changed signature restarts both fills from zero.
    if (const auto signature = computeMathDisplaySignature (root, cycleLength); signature != d.signature)
    {
        d.signature = signature;
        d.curveFillPosition = 0;
        d.stepFillPosition = 0;
        const int formulas[] = { runtime.waveFormula, runtime.geometryFormula, runtime.sequenceFormula,
                                 runtime.chaosFormula, runtime.bitwiseFormula };

        // The new version and everything that describes it appear to the editor
        // at once; the curve is not part of the group, the old one stays until
        // overwritten.
        SequenceLock::beginWrite (mathDisplaySequence);
        // Zeroed inside the write, so a reader that sees the new version also sees the pattern as
        // incomplete until its steps are filled again.
        d.validStepCount.store (0, relaxed);
        mathDisplayVersion.fetch_add (1, relaxed);
        d.family.store (runtime.mathFamily, relaxed);
        d.formula.store (runtime.mathFamily >= 0 && runtime.mathFamily < 5 ? formulas[runtime.mathFamily] : 0, relaxed);
        d.stepCount.store (cycleLength, relaxed);
        d.root.store (root, relaxed);
        d.stepNotes.fill (-1);
        d.stepVelocities.fill (1.0f);
        d.stepX.fill (0.0f);
        d.stepY.fill (0.0f);
        SequenceLock::endWrite (mathDisplaySequence);
    }

    // A block of zero samples still counts as 1. Example: after a batch the countdown is 64; a
    // 48-sample block leaves 16, and the next block takes it to -32 and runs a batch.
    d.countdown -= std::max (numSamples, 1);
    if (d.countdown > 0)
        return;

    d.countdown = samplesPerBatch;
    const int batch = batchSizeFor (numSamples);

    // Curve points and steps advance in the same call, each by up to batch entries.
    if (d.curveFillPosition < displayCurvePoints)
    {
        const int end = std::min (d.curveFillPosition + batch, displayCurvePoints);
        for (int i = d.curveFillPosition; i < end; ++i)
        {
            const auto point = evaluateCurvePoint (i);
            const auto index = static_cast<size_t> (i);
            d.curveValues.store (index, static_cast<float> (std::clamp (point.shapedValue, -1.0, 1.0)));
            d.curveGates.store (index, point.gate ? 1.0f : 0.0f);
            d.curveVelocities.store (index, point.velocity);
        }
        d.curveFillPosition = end;
    }

    // Only this thread writes these two, so its relaxed loads see its own latest values.
    const int stepCount = d.stepCount.load (relaxed);
    const int patternRoot = d.root.load (relaxed);

    if (d.stepFillPosition < stepCount)
    {
        const int end = std::min (d.stepFillPosition + batch, stepCount);
        for (int i = d.stepFillPosition; i < end; ++i)
        {
            const auto step = evaluatePatternStep (i, patternRoot);
            const auto index = static_cast<size_t> (i);
            d.stepNotes.store (index, step.note);
            d.stepVelocities.store (index, step.velocity);
            d.stepX.store (index, scopeAxis (step.x));
            d.stepY.store (index, scopeAxis (step.y));
        }
        // A later call with the position equal to stepCount skips this block, so the release store
        // below runs once per fill.
        d.stepFillPosition = end;

        // Released after the entries: an editor that sees the count sees them too.
        if (end >= stepCount)
            d.validStepCount.store (stepCount, std::memory_order_release);
    }
}

// Both loops retry until no write overlapped the copy, so the tables, version and metadata all
// come from one publication. The curve tables are not cleared on a change, so they may mix old and
// new points.
QuillmereAudioProcessor::MathDisplaySnapshot QuillmereAudioProcessor::getMathDisplaySnapshot() const noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    MathDisplaySnapshot snapshot;
    const auto& d = mathDisplay;
    std::uint64_t version = 0;
    int validSteps = 0;

    for (;;)
    {
        const auto sequence = SequenceLock::beginRead (mathDisplaySequence);
        version = mathDisplayVersion.load (relaxed);
        // Before the tables: a count that says they are complete was stored after them.
        validSteps = d.validStepCount.load (std::memory_order_acquire);
        d.curveValues.copyTo (snapshot.curveValues);
        d.curveGates.copyTo (snapshot.curveGates);
        d.curveVelocities.copyTo (snapshot.curveVelocities);
        d.stepNotes.copyTo (snapshot.stepNotes);
        d.stepVelocities.copyTo (snapshot.stepVelocities);
        d.stepX.copyTo (snapshot.stepX);
        d.stepY.copyTo (snapshot.stepY);
        // Clamped again here so the editor can index with these values directly.
        snapshot.stepCount = std::clamp (d.stepCount.load (relaxed), 0, maximumDisplaySteps);
        snapshot.rootNote = std::clamp (d.root.load (relaxed), 0, 127);
        snapshot.family = d.family.load (relaxed);
        snapshot.formula = d.formula.load (relaxed);

        if (SequenceLock::endRead (mathDisplaySequence, sequence))
            break;
    }

    // Example: stepCount 16 with validSteps 16 is complete. Right after a signature change
    // validSteps is 0, so the snapshot is incomplete.
    snapshot.complete = snapshot.stepCount > 0 && validSteps >= snapshot.stepCount;
    snapshot.stepLengthQuarterNotes = d.stepLength.load (relaxed);
    snapshot.gateLength = std::clamp (d.gateLength.load (relaxed), 0.01f, 1.0f);

    // The four live fields have their own sequence, so they always describe the same moment.
    for (;;)
    {
        const auto sequence = SequenceLock::beginRead (liveSequence);
        snapshot.liveX = liveX.load (relaxed);
        snapshot.liveY = liveY.load (relaxed);
        snapshot.liveNote = liveNote.load (relaxed);
        snapshot.liveStep = liveStep.load (relaxed);

        if (SequenceLock::endRead (liveSequence, sequence))
            break;
    }

    snapshot.version = version;
    // Read on its own, outside both sequences.
    snapshot.playheadCurveIndex = playheadCurveIndex.load (relaxed);
    return snapshot;
}
