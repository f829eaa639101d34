#include <gtest/gtest.h>

#include "engine/SynthEngine.h"
#include "math/MathFamily.h"
#include "math/StepMappingModes.h"
#include "pattern/MathEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

// The engine computes nothing of the pattern itself: the steps it plays, the
// tables it publishes for the editor and the curve are the math engine's over
// the engine's own parameter record, bit for bit. A part that read another
// record (or kept a stale copy) would give different bits with these knobs.

namespace
{
void setUnusualKnobs (RuntimeParameters& parameters)
{
    parameters.steps = 13;
    parameters.traversal = choiceIndex (Traversal::pingPong);
    parameters.pitchMode = choiceIndex (PitchSource::delta);
    parameters.wrapMode = choiceIndex (ValueWrap::soft);
    parameters.gateMode = choiceIndex (GateSource::threshold);
    parameters.gateThreshold = -0.2f;
    parameters.velocityMode = choiceIndex (VelocitySource::height);
    parameters.scale = 3;
    parameters.waveFormula = 6;
    parameters.geometryFormula = 12;
    parameters.sequenceFormula = 10;
    parameters.chaosFormula = 14;
    parameters.bitwiseFormula = 11;
}

float scopeAxis (double v) { return std::isfinite (v) ? static_cast<float> (std::clamp (v, -1.0, 1.0)) : 0.0f; }
} // namespace

TEST (EngineMath, PublishedPatternIsTheMathEnginesOverTheEnginesRecord)
{
    constexpr int blockSize = 256;
    constexpr int root = 55;

    for (const auto family : { MathFamily::waves, MathFamily::geometry, MathFamily::sequences, MathFamily::chaos, MathFamily::bitwise })
    {
        SCOPED_TRACE (testing::Message() << "family " << choiceIndex (family));

        SynthEngine engine (SynthEngine::Output::sound);
        auto& parameters = engine.parameters();
        setUnusualKnobs (parameters);
        parameters.mathFamily = choiceIndex (family);
        engine.prepare (48000.0, blockSize);

        // The key sets the root; the pattern is then published a few entries a block.
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, root, static_cast<juce::uint8> (100)), 0);
        engine.process (buffer, midi, {});
        midi.clear();

        // "complete" speaks for the step table the export needs; the curve
        // fills beside it, 4 points per block here, so 32 blocks finish both.
        for (int block = 0; block < 40; ++block)
            engine.process (buffer, midi, {});

        const auto snapshot = engine.patternSnapshot();
        const MathEngine math (engine.parameters());
        ASSERT_TRUE (snapshot.complete);
        ASSERT_EQ (snapshot.rootNote, root);
        ASSERT_EQ (snapshot.stepCount, math.getCycleLength());

        for (int counter = 0; counter < snapshot.stepCount; ++counter)
        {
            const auto expected = math.evaluatePatternStep (counter, root);
            const auto index = static_cast<size_t> (counter);
            EXPECT_EQ (snapshot.stepNotes[index], expected.note) << "step " << counter;
            EXPECT_EQ (snapshot.stepVelocities[index], expected.velocity) << "step " << counter;
            EXPECT_EQ (snapshot.stepX[index], scopeAxis (expected.x)) << "step " << counter;
            EXPECT_EQ (snapshot.stepY[index], scopeAxis (expected.y)) << "step " << counter;
        }

        for (int point = 0; point < CurvePoint::pointsPerCycle; ++point)
        {
            const auto expected = math.evaluateCurvePoint (point);
            const auto index = static_cast<size_t> (point);
            EXPECT_EQ (snapshot.curveValues[index], static_cast<float> (std::clamp (expected.shapedValue, -1.0, 1.0))) << "point " << point;
            EXPECT_EQ (snapshot.curveGates[index], expected.gate ? 1.0f : 0.0f) << "point " << point;
            EXPECT_EQ (snapshot.curveVelocities[index], expected.velocity) << "point " << point;
        }
    }
}

TEST (EngineMath, PlayedStepsAreTheMathEnginesInCounterOrder)
{
    // One step per 64 samples at 120 bpm: 1/16 is 6000 samples at 48 kHz, so
    // a sample rate of 512 Hz gives 64-sample steps without a long render.
    constexpr double sampleRate = 512.0;
    constexpr int root = 62;

    SynthEngine engine (SynthEngine::Output::midi);
    setUnusualKnobs (engine.parameters());
    engine.parameters().mathFamily = choiceIndex (MathFamily::chaos);
    engine.prepare (sampleRate, 1);

    const MathEngine math (engine.parameters());
    std::vector<int> heard, expected;
    juce::AudioBuffer<float> buffer (0, 1);

    for (int sample = 0; sample < 64 * 30; ++sample)
    {
        juce::MidiBuffer midi;
        if (sample == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, root, static_cast<juce::uint8> (127)), 0);

        engine.process (buffer, midi, {});

        for (const auto event : midi)
            if (const auto message = event.getMessage(); message.isNoteOn())
                heard.push_back (message.getNoteNumber());
    }

    for (int counter = 0; counter < static_cast<int> (engine.sequencer().getStepsPlayed()); ++counter)
        if (const auto step = math.evaluatePatternStep (counter % math.getCycleLength(), root); step.gate)
            expected.push_back (step.note);

    ASSERT_GE (engine.sequencer().getStepsPlayed(), 29u);
    EXPECT_EQ (heard, expected);
}
