#include "support/EngineRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// The editor copies the pattern, the live step and the output peak while the
// audio thread invalidates and refills them. Every copy must be one the audio
// thread published at some instant: a description (family, formula, steps,
// root) and tables of one version, and complete tables exactly those an
// engine left alone computes for that description.
namespace
{
using Snapshot = PatternSnapshot;

// What the audio thread switches between. Every combination is a setting of
// its own, so a pattern is one of them whenever the switch is seen: the
// parameters reach the pattern in the block they change in, the key's root in
// the block after.
struct PatternSettings
{
    int family;   // 0 Waves, 3 Chaos
    int formula;  // set for Waves and Chaos alike
    int steps;    // the cycle length: the traversal stays "forward"
    int root;
};

std::vector<PatternSettings> everyCombination()
{
    std::vector<PatternSettings> all;
    for (const int family : { 0, 3 })
        for (const int formula : { 0, 2 })
            for (const int steps : { 16, 40 })
                for (const int root : { 60, 67 })
                    all.push_back ({ family, formula, steps, root });
    return all;
}

using Description = std::tuple<int, int, int, int>;  // family, formula, step count, root

Description describe (const PatternSettings& s) { return { s.family, s.formula, s.steps, s.root }; }
Description describe (const Snapshot& s) { return { s.family, s.formula, s.stepCount, s.rootNote }; }

std::string toString (const Description& d)
{
    const auto& [family, formula, steps, root] = d;
    return "family " + std::to_string (family) + ", formula " + std::to_string (formula) + ", " + std::to_string (steps)
         + " steps, root " + std::to_string (root);
}
} // namespace

struct DisplaySnapshotConcurrency : ::testing::Test, EngineRunner
{
    static constexpr int blockSize = 64;  // one batch of the pattern per block
    std::map<Description, Snapshot> finished;  // each setting's pattern, computed undisturbed
    int heldRoot = -1;

    void SetUp() override
    {
        transport.bpm = 400.0;  // with "1/32", a step every 900 samples
        parameters().rate = 5;
        prepare (48000.0, blockSize);
    }

    // Sets the parameters and moves the held key to the setting's root.
    void switchTo (const PatternSettings& s)
    {
        auto& p = parameters();
        p.mathFamily = s.family;
        p.waveFormula = s.formula;
        p.chaosFormula = s.formula;
        p.steps = s.steps;

        if (heldRoot >= 0)
            run (blockSize, { { 0, off (heldRoot) }, { 0, on (s.root) } });
        else
            run (blockSize, { { 0, on (s.root) } });
        heldRoot = s.root;
    }

    void computeEveryPatternUndisturbed (const std::vector<PatternSettings>& settings)
    {
        for (const auto& s : settings)
        {
            switchTo (s);

            // The description appears with the last change that shapes the
            // pattern; from then on each block computes at least one point
            // of the curve, so as many blocks as it has points leave it whole.
            int blocksDescribed = 0;
            const auto done = [&]
            {
                const auto snapshot = engine.patternSnapshot();
                blocksDescribed = describe (snapshot) == describe (s) ? blocksDescribed + 1 : 0;
                return snapshot.complete && blocksDescribed > PatternSnapshot::curvePoints;
            };
            for (int blocks = 0; ! done(); ++blocks)
            {
                ASSERT_LT (blocks, 1000) << toString (describe (s));
                run (blockSize);
            }

            finished[describe (s)] = engine.patternSnapshot();
        }
    }

    // Why no instant of the audio thread could have published this copy, or
    // an empty string.
    std::string findInconsistency (const Snapshot& s) const
    {
        const auto found = finished.find (describe (s));
        if (found == finished.end())
            return "a description no setting has: " + toString (describe (s));
        const auto& expected = found->second;

        // Until its step is computed an entry shows a rest; once the pattern
        // is complete every entry is computed.
        for (size_t i = 0; i < PatternSnapshot::maximumSteps; ++i)
        {
            const auto matches = [&] (auto value, auto expectedValue, auto restValue)
            { return value == expectedValue || (! s.complete && value == restValue); };

            if (! matches (s.stepNotes[i], expected.stepNotes[i], -1) || ! matches (s.stepVelocities[i], expected.stepVelocities[i], 1.0f)
                || ! matches (s.stepX[i], expected.stepX[i], 0.0f) || ! matches (s.stepY[i], expected.stepY[i], 0.0f))
                return "step " + std::to_string (i) + (s.complete ? " of a complete " : " of an incomplete ") + "pattern of "
                     + toString (describe (s)) + " belongs to no version of it";
        }

        // The curve is overwritten in place: each point is some setting's.
        for (size_t i = 0; i < PatternSnapshot::curvePoints; ++i)
        {
            bool value = false, gate = false, velocity = false;
            for (const auto& [description, pattern] : finished)
            {
                value = value || s.curveValues[i] == pattern.curveValues[i];
                gate = gate || s.curveGates[i] == pattern.curveGates[i];
                velocity = velocity || s.curveVelocities[i] == pattern.curveVelocities[i];
            }
            if (! (value && gate && velocity))
                return "curve point " + std::to_string (i) + " is no setting's";
        }

        // The live step is one step some setting plays, or none at all.
        if (s.liveStep < 0)
        {
            if (s.liveNote != -1)
                return "a stopped pattern with the note " + std::to_string (s.liveNote);
        }
        else
        {
            const auto step = static_cast<size_t> (s.liveStep);
            bool played = false;
            for (const auto& [description, pattern] : finished)
                played = played
                      || (s.liveStep < pattern.stepCount && s.liveNote == pattern.stepNotes[step] && s.liveX == pattern.stepX[step]
                          && s.liveY == pattern.stepY[step]);
            if (! played)
                return "live step " + std::to_string (s.liveStep) + " with note " + std::to_string (s.liveNote) + " is no setting's";
        }

        if (s.playheadCurveIndex < -1 || s.playheadCurveIndex >= PatternSnapshot::curvePoints)
            return "playhead at " + std::to_string (s.playheadCurveIndex);
        if (s.stepLengthQuarterNotes != expected.stepLengthQuarterNotes || s.gateLength != expected.gateLength)
            return "step length " + std::to_string (s.stepLengthQuarterNotes) + ", gate " + std::to_string (s.gateLength);
        return {};
    }
};

TEST_F (DisplaySnapshotConcurrency, EveryCopyIsAPatternTheAudioThreadPublished)
{
    const auto settings = everyCombination();
    computeEveryPatternUndisturbed (settings);
    ASSERT_EQ (finished.size(), settings.size());

    // The audio thread: a new setting every few blocks, some held too briefly
    // for the pattern to finish, some long enough to play it. It plays for 1.5 s,
    // or up to 10 s on a machine too busy for the editor to have seen every kind
    // of copy by then.
    std::atomic<bool> playing { true }, editorHasSeenEnough { false };
    int switches = 0;
    std::thread audioThread ([&]
    {
        std::mt19937 random { 20240611 };
        std::uniform_int_distribution<size_t> pick (0, settings.size() - 1);
        const int blocksPerSetting[] = { 2, 7, 30, 90 };
        const auto start = std::chrono::steady_clock::now();
        const auto playedFor = [start] (int milliseconds)
        { return std::chrono::steady_clock::now() - start >= std::chrono::milliseconds (milliseconds); };

        for (; ! playedFor (10000) && ! (playedFor (1500) && editorHasSeenEnough.load()); ++switches)
        {
            switchTo (settings[pick (random)]);
            for (int block = 1; block < blocksPerSetting[static_cast<size_t> (switches) % std::size (blocksPerSetting)]; ++block)
                run (blockSize);
        }
        playing.store (false);
    });

    // The editor: copies as fast as it can.
    int copies = 0, complete = 0, incomplete = 0, withLiveStep = 0, inconsistent = 0;
    std::string firstInconsistency;
    std::map<std::uint64_t, Description> versions;
    std::uint64_t lastVersion = 0;
    float highestPeak = 0.0f;

    while (playing.load())
    {
        const auto snapshot = engine.patternSnapshot();
        const float peak = engine.getOutputPeak();
        ++copies;
        (snapshot.complete ? complete : incomplete) += 1;
        withLiveStep += snapshot.liveStep > 0 ? 1 : 0;
        highestPeak = std::max (highestPeak, peak);

        auto problem = findInconsistency (snapshot);
        if (problem.empty() && snapshot.version < lastVersion)
            problem = "version " + std::to_string (snapshot.version) + " after " + std::to_string (lastVersion);
        if (const auto [known, isNew] = versions.try_emplace (snapshot.version, describe (snapshot));
            problem.empty() && ! isNew && known->second != describe (snapshot))
            problem = "version " + std::to_string (snapshot.version) + " is both " + toString (known->second) + " and "
                    + toString (describe (snapshot));
        if (problem.empty() && ! (std::isfinite (peak) && peak >= 0.0f))
            problem = "output peak " + std::to_string (peak);

        if (! problem.empty() && inconsistent++ == 0)
            firstInconsistency = problem;
        lastVersion = std::max (lastVersion, snapshot.version);

        if (versions.size() >= 3 && complete > 0 && incomplete > 0 && withLiveStep > 0 && highestPeak > 0.0f)
            editorHasSeenEnough.store (true);
    }
    audioThread.join();

    EXPECT_EQ (inconsistent, 0) << "of " << copies << " copies; the first: " << firstInconsistency;

    // The run must have raced: patterns replaced while copied, both finished
    // and unfinished ones seen, the sequencer past its first step, sound made.
    EXPECT_GE (switches, 8);
    EXPECT_GE (versions.size(), 3u);
    EXPECT_GT (complete, 0);
    EXPECT_GT (incomplete, 0);
    EXPECT_GT (withLiveStep, 0);
    EXPECT_GT (highestPeak, 0.0f);
}
