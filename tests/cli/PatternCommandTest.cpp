#include "support/CliRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

// `quillmere-cli pattern` as a user meets it: started as a process, its text
// judged against hand-worked tables, against itself (steps, curve and JSON
// must tell the same story) and byte for byte against the files that
// tests/reference/pattern_reference.py writes into tests/cli/golden.
namespace
{
CliRun runPattern (const juce::StringArray& arguments)
{
    juce::StringArray words { "pattern" };
    words.addArray (arguments);
    return runCli (words);
}

// The CSV text split into its parts.
struct Table
{
    juce::StringArray runtime;  // "ID=VALUE", without the leading "# "
    juce::StringArray columns;
    std::vector<juce::StringArray> rows;

    const juce::String& cell (size_t row, const char* column) const
    {
        static const juce::String missing;
        const int index = columns.indexOf (column);
        return index < 0 || row >= rows.size() ? missing : rows[row].getReference (index);
    }

    int integer (size_t row, const char* column) const { return cell (row, column).getIntValue(); }
    double number (size_t row, const char* column) const { return std::strtod (cell (row, column).toRawUTF8(), nullptr); }
    float single (size_t row, const char* column) const { return std::strtof (cell (row, column).toRawUTF8(), nullptr); }
};

Table parseCsv (const juce::String& text)
{
    Table table;

    for (const auto& line : juce::StringArray::fromLines (text.trimEnd()))
    {
        if (line.startsWith ("# "))
            table.runtime.add (line.substring (2));
        else if (table.columns.isEmpty())
            table.columns = juce::StringArray::fromTokens (line, ",", "");
        else
            table.rows.push_back (juce::StringArray::fromTokens (line, ",", ""));
    }

    return table;
}

// Runs the command and parses its CSV; a failed run is reported and gives an empty table.
Table runTable (const juce::StringArray& arguments)
{
    const auto run = runPattern (arguments);
    EXPECT_EQ (run.exitCode, 0) << arguments.joinIntoString (" ") << "\n" << run.output;
    return run.exitCode == 0 ? parseCsv (run.output) : Table {};
}

juce::StringArray withSettings (const std::vector<const char*>& settings, const juce::StringArray& extra = {})
{
    juce::StringArray arguments;
    for (const auto* setting : settings)
        arguments.addArray ({ "--set", setting });
    arguments.addArray (extra);
    return arguments;
}

const juce::StringArray stepColumns { "counter", "visited", "raw", "shaped", "gate", "note", "velocity", "x", "y" };
const juce::StringArray curveColumns { "index", "counter", "shaped", "gate", "velocity" };

// The 76 fields of the runtime snapshot in record order: the sound parameters
// in registration order, except that the amplitude envelope and then the
// filter envelope sit together just before "filterEnabled".
const juce::StringArray runtimeFieldOrder {
    "mathEnabled", "resetOnNote", "mathFamily", "rate", "steps", "mathRange", "scale", "traversal",
    "wrapMode", "pitchMode", "valueOffset", "valueCurve", "gateMode", "gateThreshold", "gate",
    "velocityMode", "velocityDepth",
    "waveFormula", "waveFrequency", "waveWarp", "waveDamping", "waveModulation",
    "geometryFormula", "geometryAspect", "geometryRotation", "geometryOrder", "geometryScan",
    "sequenceFormula", "sequenceModulus", "sequenceSeed", "sequenceStride", "sequenceVariant",
    "chaosFormula", "chaosSeedX", "chaosSeedY", "chaosEnergy", "chaosIterations",
    "bitwiseFormula", "bitShiftA", "bitShiftB", "bitMask", "bitStride",
    "osc2Enabled", "oscBalance", "osc2Interval", "osc2Detune", "velocityResponse",
    "attack", "decay", "sustain", "release", "filterAttack", "filterDecay", "filterSustain", "filterRelease",
    "filterEnabled", "filterMode", "filterSlope", "filterCutoff", "filterResonance", "filterEnvAmount",
    "filterKeyTrack", "filterDrive",
    "delayEnabled", "delaySync", "delayDivision", "delayTime", "delayFeedback", "delayPingPong", "delayMix",
    "reverbEnabled", "reverbSize", "reverbDamping", "reverbWidth", "reverbMix",
    "output",
};

// Waves "Sine" over four steps in Major, range 8, the init patch otherwise.
const juce::StringArray sineOfFour = withSettings ({ "mathFamily=Waves", "waveFormula=0", "steps=4", "scale=Major",
                                                     "mathRange=8", "traversal=Forward" });

juce::StringArray sineOfFourWith (const std::vector<const char*>& settings, const juce::StringArray& extra = {})
{
    auto arguments = sineOfFour;
    arguments.addArray (withSettings (settings, extra));
    return arguments;
}

// From the build, which knows the source tree: __FILE__ is relative to the
// build folder when ccache rewrites paths, and ctest runs elsewhere.
juce::File goldenFolder()
{
    return juce::File (QUILLMERE_CLI_GOLDEN_DIR);
}
} // namespace

//==============================================================================
// Hand-worked patterns

// sin (2 pi k / 4) is 0, 1, 0, -1. "Fold" leaves -1 ... 1 alone and the curve
// exponent (about 1.0247 at 0.5) keeps 0 and +-1, so the degrees are 8 x the
// value: 0, 8, 0, -8. In Major (7 degrees) 8 is one octave and a second up
// (60 + 12 + 2 = 74), -8 two octaves down and a seventh up (60 - 24 + 11 = 47).
// The scope point runs across at x = 2k / 4 - 1.
TEST (PatternCommandSteps, SineOverFourStepsGivesTheHandWorkedNotes)
{
    struct Row
    {
        int counter, visited;
        double raw, shaped;
        int note;
        double x;
    };

    const Row rows[] {
        { 0, 0, 0.0, 0.0, 60, -1.0 },
        { 1, 1, 1.0, 1.0, 74, -0.5 },
        { 2, 2, 0.0, 0.0, 60, 0.0 },  // sin (pi) in doubles is 1.2e-16, not 0
        { 3, 3, -1.0, -1.0, 47, 0.5 },
    };

    const auto table = runTable (sineOfFourWith ({}, { "--root", "60" }));
    ASSERT_EQ (table.columns, stepColumns);
    ASSERT_EQ (table.rows.size(), std::size (rows));

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.counter);
        EXPECT_EQ (table.integer (i, "counter"), row.counter);
        EXPECT_EQ (table.integer (i, "visited"), row.visited);
        EXPECT_NEAR (table.number (i, "raw"), row.raw, 1.0e-15);
        EXPECT_NEAR (table.number (i, "shaped"), row.shaped, 1.0e-15);
        EXPECT_EQ (table.cell (i, "gate"), "1");
        EXPECT_EQ (table.integer (i, "note"), row.note);
        EXPECT_EQ (table.single (i, "velocity"), 1.0f);  // "Fixed" velocity
        EXPECT_EQ (table.number (i, "x"), row.x);
        EXPECT_EQ (table.cell (i, "y"), table.cell (i, "raw"));  // the Waves family plots its value up
    }
}

// The notes of the sine above (degrees 0, 8, 0, -8 of Major: root + 0, +14,
// +0, -13) moved to other roots, and held inside 0 ... 127 at both ends.
TEST (PatternCommandSteps, RootTransposesAndNotesClampAtTheMidiRange)
{
    struct Row
    {
        const char* root;
        std::vector<int> notes;
    };

    const Row rows[] {
        { "60", { 60, 74, 60, 47 } },
        { "72", { 72, 86, 72, 59 } },
        { "13", { 13, 27, 13, 0 } },
        { "5", { 5, 19, 5, 0 } },     // 5 - 13 clamps to 0
        { "0", { 0, 14, 0, 0 } },
        { "113", { 113, 127, 113, 100 } },
        { "120", { 120, 127, 120, 107 } },  // 120 + 14 clamps to 127
        { "127", { 127, 127, 127, 114 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.root);
        const auto table = runTable (sineOfFourWith ({}, { "--root", row.root }));
        ASSERT_EQ (table.rows.size(), row.notes.size());

        for (size_t i = 0; i < row.notes.size(); ++i)
            EXPECT_EQ (table.integer (i, "note"), row.notes[i]) << "counter " << i;
    }

    // Without --root the pattern is built on middle C.
    const auto plain = runTable (sineOfFour);
    ASSERT_EQ (plain.rows.size(), 4u);
    EXPECT_EQ (plain.integer (1, "note"), 74);
}

// One cycle of the sequencer: n counters, or 2n - 2 for "Ping Pong", and the
// step each counter visits.
TEST (PatternCommandSteps, TraversalsVisitTheHandWorkedOrder)
{
    struct Row
    {
        const char* what;
        std::vector<const char*> settings;
        size_t cycleLength;
        std::vector<int> visitedPrefix;
    };

    const Row rows[] {
        { "forward", { "steps=5" }, 5, { 0, 1, 2, 3, 4 } },
        { "ping pong over 16 steps",
          { "steps=16", "traversal=Ping Pong" },
          30,
          { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1 } },
        { "ping pong over 4 steps", { "steps=4", "traversal=2" }, 6, { 0, 1, 2, 3, 2, 1 } },
        { "reverse", { "steps=16", "traversal=Reverse" }, 16, { 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0 } },
        // floor (16 frac (k / phi)): 0, floor (16 x 0.618) = 9, floor (16 x 0.236) = 3.
        { "golden jump", { "steps=16", "traversal=Golden Jump" }, 16, { 0, 9, 3 } },
        // Waves: start 16 mod 17 = 16, prime 59; 59 k mod 16.
        { "prime jump, Waves", { "steps=16", "traversal=Prime Jump" }, 16, { 0, 11, 6, 1, 12 } },
        // Geometry: start (3 + 16) mod 17 = 2, prime 5.
        { "prime jump, Geometry", { "mathFamily=Geometry", "steps=16", "traversal=Prime Jump" }, 16, { 0, 5, 10, 15, 4 } },
        { "bit reverse of 8", { "steps=8", "traversal=Bit Reverse" }, 8, { 0, 4, 2, 6, 1, 5, 3, 7 } },
        { "bit reverse of 6 skips 6 and 7", { "steps=6", "traversal=Bit Reverse" }, 6, { 0, 4, 2, 1, 5, 3 } },
        { "ping pong over 64 steps", { "steps=64", "traversal=Ping Pong" }, 126, { 0, 1, 2 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto table = runTable (withSettings (row.settings));
        ASSERT_EQ (table.rows.size(), row.cycleLength);

        for (size_t i = 0; i < row.cycleLength; ++i)
            EXPECT_EQ (table.integer (i, "counter"), static_cast<int> (i));

        for (size_t i = 0; i < row.visitedPrefix.size(); ++i)
            EXPECT_EQ (table.integer (i, "visited"), row.visitedPrefix[i]) << "counter " << i;
    }
}

// Going back down, "Ping Pong" revisits the same steps with the same values and notes.
TEST (PatternCommandSteps, PingPongMirrorsItsValues)
{
    const auto table = runTable (withSettings ({ "steps=16", "traversal=Ping Pong", "scale=Dorian", "mathRange=12" }));
    ASSERT_EQ (table.rows.size(), 30u);

    for (size_t counter = 1; counter < 15; ++counter)
    {
        SCOPED_TRACE (counter);
        const size_t mirror = 30 - counter;
        EXPECT_EQ (table.integer (mirror, "visited"), static_cast<int> (counter));
        for (const auto* column : { "raw", "shaped", "gate", "note", "velocity", "x", "y" })
            EXPECT_EQ (table.cell (mirror, column), table.cell (counter, column)) << column;
    }
}

// The gate sources, by visited step (Forward, so visited = counter) or by
// the sine's shaped values 0, 1, 0+, -1. A closed gate is a rest, note -1.
TEST (PatternCommandSteps, GateSourcesOpenAtTheHandWorkedSteps)
{
    struct Row
    {
        const char* what;
        std::vector<const char*> settings;
        std::vector<int> gates;
    };

    const Row rows[] {
        // popcount odd: closed at 0, 3, 5, 6.
        { "Thue-Morse", { "gateMode=Thue-Morse", "steps=8" }, { 0, 1, 1, 0, 1, 0, 0, 1 } },
        // t + 2 prime: 2, 3, 5, 7, 11, 13.
        { "Prime", { "gateMode=Prime", "steps=12" }, { 1, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1 } },
        // floor ((j + 2) phi) - floor ((j + 1) phi) is 1 at j = 1, 4, 6, 9.
        { "Fibonacci Word", { "gateMode=Fibonacci Word", "steps=12" }, { 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0 } },
        // ((3t + 1) mod 16) AND t is 0 at t = 0, 1, 5 only.
        { "Sierpinski", { "gateMode=Sierpinski", "steps=16" }, { 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { "Fixed", { "gateMode=Fixed", "steps=4" }, { 1, 1, 1, 1 } },
        { "Positive", { "gateMode=Positive", "steps=4" }, { 1, 1, 1, 0 } },
        { "Threshold 0.5", { "gateMode=Threshold", "gateThreshold=0.5", "steps=4" }, { 0, 1, 0, 0 } },
        { "Threshold -0.5", { "gateMode=Threshold", "gateThreshold=-0.5", "steps=4" }, { 1, 1, 1, 0 } },
        { "Magnitude 0.5", { "gateMode=Magnitude", "gateThreshold=-0.5", "steps=4" }, { 0, 1, 0, 1 } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto table = runTable (withSettings (row.settings));
        ASSERT_EQ (table.rows.size(), row.gates.size());

        for (size_t i = 0; i < row.gates.size(); ++i)
        {
            EXPECT_EQ (table.integer (i, "gate"), row.gates[i]) << "step " << i;
            EXPECT_EQ (table.integer (i, "note") == -1, row.gates[i] == 0) << "step " << i;
        }
    }
}

// Velocity of the sine's steps (shaped 0, 1, 0+, -1): depth 1 gives the raw
// level, never below 0.08; depth 0 gives 1 throughout.
TEST (PatternCommandSteps, VelocitySourcesGiveTheHandWorkedLevels)
{
    struct Row
    {
        const char* what;
        std::vector<const char*> settings;
        std::vector<float> velocities;
    };

    const Row rows[] {
        { "Fixed", { "velocityMode=Fixed", "velocityDepth=1" }, { 1.0f, 1.0f, 1.0f, 1.0f } },
        { "Height", { "velocityMode=Height", "velocityDepth=1" }, { 0.5f, 1.0f, 0.5f, 0.08f } },
        { "Magnitude", { "velocityMode=Magnitude", "velocityDepth=1" }, { 0.08f, 1.0f, 0.08f, 1.0f } },
        { "Height without depth", { "velocityMode=Height", "velocityDepth=0" }, { 1.0f, 1.0f, 1.0f, 1.0f } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        const auto table = runTable (sineOfFourWith (row.settings));
        ASSERT_EQ (table.rows.size(), row.velocities.size());

        for (size_t i = 0; i < row.velocities.size(); ++i)
            EXPECT_EQ (table.single (i, "velocity"), row.velocities[i]) << "step " << i;
    }

    // "Golden": frac ((t + 1) phi) = phi - 1, 2 phi - 3, 3 phi - 4, 4 phi - 6.
    const double phi = (1.0 + std::sqrt (5.0)) / 2.0;
    const double golden[] { phi - 1.0, 2.0 * phi - 3.0, 3.0 * phi - 4.0, 4.0 * phi - 6.0 };
    const auto table = runTable (sineOfFourWith ({ "velocityMode=Golden", "velocityDepth=1" }));
    ASSERT_EQ (table.rows.size(), std::size (golden));
    for (size_t i = 0; i < std::size (golden); ++i)
        EXPECT_NEAR (table.single (i, "velocity"), golden[i], 1.0e-6) << "step " << i;
}

//==============================================================================
// One pattern, three ways of printing it

namespace
{
// Patches that exercise every family, the jumping traversals and the
// value-dependent sources.
const std::vector<std::vector<const char*>> familyPatches {
    { "mathFamily=Waves", "waveFormula=6", "waveWarp=0.4", "gateMode=Positive", "velocityMode=Height" },
    { "mathFamily=Geometry", "geometryFormula=14", "steps=12", "traversal=Golden Jump", "gateMode=Threshold",
      "gateThreshold=0.2", "velocityMode=Magnitude" },
    { "mathFamily=Sequences", "sequenceFormula=6", "steps=9", "traversal=Ping Pong", "pitchMode=Delta",
      "gateMode=Magnitude", "gateThreshold=0.3", "velocityMode=Height" },
    { "mathFamily=Chaos", "chaosFormula=12", "steps=23", "traversal=Golden Jump", "pitchMode=Delta",
      "wrapMode=Wrap", "gateMode=Positive", "velocityMode=Logistic" },
    { "mathFamily=Bitwise", "bitwiseFormula=2", "steps=64", "traversal=Prime Jump", "pitchMode=Alternating",
      "gateMode=Threshold", "gateThreshold=-0.25", "velocityMode=Magnitude" },
    { "mathFamily=Bitwise", "bitwiseFormula=8", "steps=4", "traversal=Bit Reverse", "pitchMode=Absolute",
      "velocityMode=Golden" },
};
} // namespace

// Curve point i sits at counter round (i / 127 x (max (u, 2) - 1)), ties to
// even, and shows exactly what the step at that counter plays.
TEST (PatternCommandCurve, PointsAgreeWithTheStepAtTheirCounter)
{
    for (const auto& patch : familyPatches)
    {
        const auto arguments = withSettings (patch);
        SCOPED_TRACE (arguments.joinIntoString (" "));

        const auto steps = runTable (arguments);
        auto curveArguments = arguments;
        curveArguments.add ("--curve");
        const auto curve = runTable (curveArguments);

        ASSERT_EQ (curve.columns, curveColumns);
        ASSERT_EQ (curve.rows.size(), 128u);
        ASSERT_FALSE (steps.rows.empty());
        const auto span = static_cast<double> (std::max<size_t> (steps.rows.size(), 2) - 1);

        for (size_t i = 0; i < 128; ++i)
        {
            SCOPED_TRACE (i);
            const int counter = static_cast<int> (std::nearbyint (static_cast<double> (i) / 127.0 * span));
            ASSERT_EQ (curve.integer (i, "index"), static_cast<int> (i));
            ASSERT_EQ (curve.integer (i, "counter"), counter);
            ASSERT_LT (static_cast<size_t> (counter), steps.rows.size());

            const auto row = static_cast<size_t> (counter);
            EXPECT_EQ (curve.cell (i, "shaped"), steps.cell (row, "shaped"));
            EXPECT_EQ (curve.cell (i, "gate"), steps.cell (row, "gate"));
            EXPECT_EQ (curve.cell (i, "velocity"), steps.cell (row, "velocity"));
        }

        // The curve runs from the first counter of the cycle to its last.
        EXPECT_EQ (curve.integer (0, "counter"), 0);
        EXPECT_EQ (curve.integer (127, "counter"), static_cast<int> (span));
    }
}

namespace
{
// The JSON text as "key=literal" in the order written; the keys that open an
// object or array are left out.
juce::StringArray jsonScalars (const juce::String& json)
{
    juce::StringArray scalars;

    for (const auto& rawLine : juce::StringArray::fromLines (json))
    {
        const auto line = rawLine.trim();
        if (! line.startsWith ("\"") || ! line.contains ("\": "))
            continue;

        const auto key = line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false);
        auto literal = line.fromFirstOccurrenceOf ("\": ", false, false);
        if (literal.endsWithChar (','))
            literal = literal.dropLastCharacters (1);

        if (literal != "{" && literal != "[")
            scalars.add (key + "=" + literal);
    }

    return scalars;
}
} // namespace

TEST (PatternCommandJson, CarriesExactlyTheNumbersOfTheCsv)
{
    struct Row
    {
        juce::StringArray arguments;
        int root, cycleLength;
        bool curve;
    };

    const Row rows[] {
        { withSettings ({}), 60, 16, false },
        { withSettings ({ "mathFamily=Chaos", "chaosFormula=4", "steps=10", "traversal=Ping Pong", "pitchMode=Delta",
                          "velocityMode=Logistic", "filterCutoff=1234.5" },
                        { "--root", "67" }),
          67, 18, false },
        { withSettings ({ "mathFamily=Bitwise", "bitwiseFormula=5", "steps=7", "gateMode=Thue-Morse" }, { "--root", "0" }), 0, 7,
          false },
        { withSettings ({ "mathFamily=Geometry", "geometryFormula=9", "steps=20", "traversal=Prime Jump" }, { "--curve" }), 60, 20,
          true },
        { withSettings ({ "mathFamily=Sequences", "steps=5", "traversal=Ping Pong" }, { "--curve" }), 60, 8, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.arguments.joinIntoString (" "));

        const auto csvRun = runPattern (row.arguments);
        auto jsonArguments = row.arguments;
        jsonArguments.addArray ({ "--format", "json" });
        const auto jsonRun = runPattern (jsonArguments);
        ASSERT_EQ (csvRun.exitCode, 0) << csvRun.output;
        ASSERT_EQ (jsonRun.exitCode, 0) << jsonRun.output;

        // The shape: the runtime object, root, cycle length and the rows.
        const auto csv = parseCsv (csvRun.output);
        const auto json = juce::JSON::parse (jsonRun.output);
        ASSERT_TRUE (json.isObject());
        auto* runtime = json["runtime"].getDynamicObject();
        ASSERT_NE (runtime, nullptr);
        EXPECT_EQ (runtime->getProperties().size(), 76);
        EXPECT_EQ (static_cast<int> (json["root"]), row.root);
        EXPECT_EQ (static_cast<int> (json["cycleLength"]), row.cycleLength);
        const auto& list = json[row.curve ? "curve" : "steps"];
        ASSERT_TRUE (list.isArray());
        EXPECT_EQ (static_cast<size_t> (list.size()), csv.rows.size());
        EXPECT_FALSE (json.hasProperty (row.curve ? "steps" : "curve"));

        // The numbers, literally as the CSV prints them, in the same order.
        juce::StringArray expected (csv.runtime);
        expected.add ("root=" + juce::String (row.root));
        expected.add ("cycleLength=" + juce::String (row.cycleLength));
        for (const auto& cells : csv.rows)
            for (int column = 0; column < csv.columns.size(); ++column)
                expected.add (csv.columns[column] + "=" + cells[column]);

        const auto actual = jsonScalars (jsonRun.output);
        ASSERT_EQ (actual.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            ASSERT_EQ (actual[i], expected[i]) << "entry " << i;
    }
}

// One "# ID=VALUE" line per snapshot field, in record order, with the
// choices as indices and the switches as 0 or 1.
TEST (PatternCommandRuntime, LinesFollowTheRecordAndShowTheSettings)
{
    struct Row
    {
        const char* setting;
        const char* line;
    };

    const Row rows[] {
        { "scale=Dorian", "scale=3" },
        { "filterCutoff=1234.5", "filterCutoff=1234.5" },
        { "steps=33", "steps=33" },
        { "traversal=Ping Pong", "traversal=2" },
        { "pitchMode=Delta", "pitchMode=2" },
        { "mathFamily=bitwise", "mathFamily=4" },
        { "bitMask=200", "bitMask=200" },
        { "valueCurve=0.5", "valueCurve=0.5" },
        { "mathEnabled=off", "mathEnabled=0" },
        { "delayEnabled=on", "delayEnabled=1" },
        { "filterSlope=12 dB", "filterSlope=0" },
        { "osc2Interval=+5th", "osc2Interval=3" },
    };

    juce::StringArray arguments;
    for (const auto& row : rows)
        arguments.addArray ({ "--set", row.setting });

    const auto table = runTable (arguments);
    ASSERT_EQ (table.runtime.size(), 76);

    for (int i = 0; i < runtimeFieldOrder.size(); ++i)
        EXPECT_EQ (table.runtime[i].upToFirstOccurrenceOf ("=", false, false), runtimeFieldOrder[i]) << "line " << i;

    for (const auto& row : rows)
        EXPECT_TRUE (table.runtime.contains (row.line)) << row.line;

    // 33 steps played back and forth: 2 x 33 - 2 counters.
    EXPECT_EQ (table.rows.size(), 64u);

    // Without settings the lines show the init patch.
    const auto init = runTable ({});
    ASSERT_EQ (init.runtime.size(), 76);
    for (const auto* line : { "mathEnabled=1", "mathFamily=0", "rate=4", "steps=16", "mathRange=8", "scale=1",
                              "wrapMode=2", "valueCurve=0.5", "bitMask=63", "osc2Enabled=0", "filterSlope=1" })
        EXPECT_TRUE (init.runtime.contains (line)) << line;
}

//==============================================================================
// Mistakes

TEST (PatternCommandErrors, MistakesAreNamedAndPrintNoPattern)
{
    struct Row
    {
        juce::StringArray arguments;
        std::vector<const char*> named;
    };

    const Row rows[] {
        { { "--root", "200" }, { "--root", "200" } },
        { { "--root", "128" }, { "--root", "128" } },
        { { "--root", "-1" }, { "--root", "-1" } },
        { { "--root", "abc" }, { "--root", "abc" } },
        { { "--root", "6O" }, { "--root", "6O" } },
        { { "--root" }, { "--root" } },
        { { "--format", "xml" }, { "--format", "xml" } },
        { { "--format", "csv", "--format", "json" }, { "--format" } },
        { { "--set", "nosuchId=1" }, { "nosuchId" } },
        { { "--set", "scale=Klingon" }, { "Klingon" } },
        { { "--set", "steps=3" }, { "steps" } },
        { { "--set", "steps" }, { "ID=VALUE" } },
        { { "--curves" }, { "--curves" } },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.arguments.joinIntoString (" "));
        const auto run = runPattern (row.arguments);
        EXPECT_NE (run.exitCode, 0);
        for (const auto* named : row.named)
            EXPECT_TRUE (run.output.contains (named)) << named << " in:\n" << run.output;
        EXPECT_FALSE (run.output.contains ("counter,")) << run.output;
        EXPECT_FALSE (run.output.contains ("# mathEnabled")) << run.output;
    }
}

//==============================================================================
// The reference model

// Every case of tests/cli/golden/pattern-cases.txt (name, then the arguments
// after "pattern", tab-separated) against pattern-NAME.csv, byte for byte.
TEST (PatternCommandGolden, OutputMatchesTheReferenceModel)
{
    const auto folder = goldenFolder();
    const auto manifest = folder.getChildFile ("pattern-cases.txt");
    ASSERT_TRUE (manifest.existsAsFile()) << manifest.getFullPathName();

    juce::StringArray listed;

    for (const auto& line : juce::StringArray::fromLines (manifest.loadFileAsString().trimEnd()))
    {
        auto words = juce::StringArray::fromTokens (line, "\t", "");
        const auto name = words[0];
        words.remove (0);
        listed.add (name);
        SCOPED_TRACE (name + ": " + words.joinIntoString (" "));

        const auto golden = folder.getChildFile ("pattern-" + name + ".csv");
        ASSERT_TRUE (golden.existsAsFile()) << golden.getFullPathName();
        const auto expected = golden.loadFileAsString();

        const auto run = runPattern (words);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        if (run.output != expected)
        {
            const auto actualLines = juce::StringArray::fromLines (run.output);
            const auto expectedLines = juce::StringArray::fromLines (expected);
            int first = 0;
            while (first < actualLines.size() && first < expectedLines.size() && actualLines[first] == expectedLines[first])
                ++first;
            ADD_FAILURE() << "first difference at line " << first + 1 << "\n  expected: " << expectedLines[first]
                          << "\n  printed:  " << actualLines[first];
        }
    }

    // Enough cases to cover every family, and no expected file without a case.
    EXPECT_GE (listed.size(), 12);
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "pattern-*.csv"))
        EXPECT_TRUE (listed.contains (file.getFileNameWithoutExtension().fromFirstOccurrenceOf ("pattern-", false, false)))
            << file.getFileName() << " has no line in pattern-cases.txt";
}
