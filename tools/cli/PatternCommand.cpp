/*
 * Implements the pattern subcommand. It builds a processor from the shared options, reads its
 * parameters into a RuntimeParameters snapshot, and asks a MathEngine built from that snapshot and
 * the keyboard tuning for one cycle of steps or for the display curve's points. The results become
 * a PatternTable whose cells carry both their printed text and their numeric value, so one table
 * serves both CSV and JSON. Both formats begin with the snapshot's fields, as comment lines in CSV
 * and as a runtime object in JSON.
 */
#include "Commands.h"

#include "CliError.h"
#include "JsonWriter.h"
#include "ParameterText.h"
#include "ProcessorSetup.h"

#include "core/PluginProcessor.h"
#include "core/RuntimeParameterReader.h"
#include "pattern/MathEngine.h"

#include <cmath>

const char* const patternHelp =
    "usage: quillmere-cli pattern [--preset NAME | --state FILE] [--set ID=VALUE ...] [--root N] [--curve] [--format csv|json]\n"
    "\n"
    "Prints one cycle of the pattern, computed by the instrument's own math engine\n"
    "from the parameters:\n"
    "  --root N              the note the pattern is transposed to\n"
    "                        (0 to 127, default 60)\n"
    "  --curve               print the 128 points of the display curve\n"
    "                        instead of the steps\n"
    "  --format FORMAT       csv (default) or json\n"
    "%PROCESSOR_OPTIONS%"
    "\n"
    "CSV starts with one '# ID=VALUE' line per field of the runtime snapshot, then\n"
    "  counter,visited,raw,shaped,gate,note,velocity,x,y     one row per step\n"
    "  index,counter,shaped,gate,velocity                     with --curve\n"
    "note is -1 for a rest; doubles are printed with 17 significant digits and\n"
    "floats with 9, so every number reads back exactly.\n";

// This command's own options that take a value, joined with the shared ones; --curve is a flag and
// is not listed.
const juce::StringArray patternValueOptions = withProcessorValueOptions ({ "--root", "--format" });

namespace
{
// The text must be one to three digits and no more than 127. The digit check refuses signs and
// decimals, so "-1" and "60.5" fail, while " 072 " is trimmed and reads as 72.
int parseRoot (const std::optional<juce::String>& text)
{
    if (! text)
        return 60;

    const auto trimmed = text->trim();
    if (! trimmed.containsOnly ("0123456789") || trimmed.isEmpty() || trimmed.length() > 3 || trimmed.getIntValue() > 127)
        throw UsageError (("invalid --root '" + *text + "': expected a note number from 0 to 127").toStdString());

    return trimmed.getIntValue();
}

// Numbers in the snapshot's own types: floats with 9 digits, ints and bools as integers.
template <typename Field>
juce::String formatField (const Field& value)
{
    // if constexpr picks the branch per field type, so int and bool fields never pass through the
    // float formatter.
    if constexpr (std::is_floating_point_v<Field>)
        return formatFloat (value);
    else
        return juce::String (static_cast<int> (value));
}

// JSON has no literal for infinities and NaN.
juce::String jsonNumber (const juce::String& formatted, double value)
{
    // Finite values keep their text; NaN and infinities become null, since printf would write
    // "nan" or "inf".
    return std::isfinite (value) ? formatted : juce::String ("null");
}

// Each row must hold one cell per column, in column order, because printJson pairs cells with
// column names by position.
struct PatternTable
{
    juce::StringArray columns;
    std::vector<std::vector<std::pair<juce::String, double>>> rows;  // text, value (for JSON's non-finite check)
};

PatternTable stepTable (const MathEngine& math, int root)
{
    PatternTable table { { "counter", "visited", "raw", "shaped", "gate", "note", "velocity", "x", "y" }, {} };

    // One row per counter from 0 to getCycleLength() - 1; a cycle length of zero leaves only the
    // header.
    for (int counter = 0; counter < math.getCycleLength(); ++counter)
    {
        const auto step = math.evaluatePatternStep (counter, root);
        // The gate cell's numeric value is fixed at 0: it is read only by the JSON finite check,
        // and a gate is always finite.
        table.rows.push_back ({
            { juce::String (counter), counter },
            { juce::String (step.visitedStep), step.visitedStep },
            { formatDouble (step.rawValue), step.rawValue },
            { formatDouble (step.shapedValue), step.shapedValue },
            { juce::String (step.gate ? 1 : 0), 0 },
            { juce::String (step.note), step.note },
            { formatFloat (step.velocity), step.velocity },
            { formatDouble (step.x), step.x },
            { formatDouble (step.y), step.y },
        });
    }

    return table;
}

PatternTable curveTable (const MathEngine& math)
{
    PatternTable table { { "index", "counter", "shaped", "gate", "velocity" }, {} };

    // The curve always has PatternSnapshot::curvePoints rows, whatever the cycle length, and takes
    // no root.
    for (int index = 0; index < PatternSnapshot::curvePoints; ++index)
    {
        const auto point = math.evaluateCurvePoint (index);
        table.rows.push_back ({
            { juce::String (index), index },
            { juce::String (point.stepCounter), point.stepCounter },
            { formatDouble (point.shapedValue), point.shapedValue },
            { juce::String (point.gate ? 1 : 0), 0 },
            { formatFloat (point.velocity), point.velocity },
        });
    }

    return table;
}

void printCsv (const RuntimeParameters& runtime, const PatternTable& table)
{
    // One "# ID=VALUE" line per snapshot field, in the order visitRuntimeFields visits them,
    // before the header row.
    visitRuntimeFields (runtime, [] (ParameterIndex index, const auto& field)
    {
        std::cout << "# " << idOf (index) << "=" << formatField (field) << "\n";
    });

    std::cout << table.columns.joinIntoString (",") << "\n";

    // Only the text of each cell is printed; every cell is a formatted number, so no cell holds a
    // comma.
    for (const auto& row : table.rows)
    {
        juce::StringArray cells;
        for (const auto& cell : row)
            cells.add (cell.first);
        std::cout << cells.joinIntoString (",") << "\n";
    }
}

void printJson (const RuntimeParameters& runtime, const PatternTable& table, int root, bool curve)
{
    juce::MemoryOutputStream text;
    JsonWriter json (text);

    json.beginObject();
    json.key ("runtime");
    json.beginObject();
    visitRuntimeFields (runtime, [&json] (ParameterIndex index, const auto& field)
    {
        // The field is widened to double only for the finite check; its text still comes from its
        // own type.
        json.rawField (idOf (index), jsonNumber (formatField (field), static_cast<double> (field)));
    });
    json.endObject();

    json.field ("root", root);
    // The cycle length comes from an engine built from the snapshot alone.
    json.field ("cycleLength", MathEngine (runtime).getCycleLength());
    json.key (curve ? "curve" : "steps");
    json.beginArray();

    for (const auto& row : table.rows)
    {
        json.beginObject();
        for (int column = 0; column < table.columns.size(); ++column)
        {
            // Cells are matched to column names by position.
            const auto& [formatted, value] = row[static_cast<size_t> (column)];
            json.rawField (table.columns[column], jsonNumber (formatted, value));
        }
        json.endObject();
    }

    json.endArray();
    json.endObject();
    std::cout << text.toString() << std::endl;
}
} // namespace

int runPatternCommand (Arguments& arguments)
{
    // Every option is taken before expectNoneLeft runs, so the check sees only the arguments no
    // option claimed.
    const int root = parseRoot (arguments.takeValue ("--root"));
    const bool curve = arguments.takeFlag ("--curve");
    const auto format = arguments.takeValue ("--format").value_or ("csv");
    const auto options = takeProcessorOptions (arguments);
    arguments.expectNoneLeft();

    // The format is checked before any processor is built.
    if (format != "csv" && format != "json")
        throw UsageError (("unknown --format '" + format + "' (expected csv or json)").toStdString());

    // The pattern is the math engine's alone: the processor only turns the
    // options (state, preset, parameters) into a parameter record.
    auto processor = createConfiguredProcessor (options);
    RuntimeParameters runtime;
    RuntimeParameterReader (processor->getValueTreeState()).read (runtime);
    // The keyboard tuning is copied into a local; math is given its address, so this local is
    // declared before math and outlives it.
    const auto tuning = processor->getTuning().keyboard();
    const MathEngine math (runtime, &tuning);

    // With --curve the root is not used.
    const auto table = curve ? curveTable (math) : stepTable (math, root);

    if (format == "json")
        printJson (runtime, table, root, curve);
    else
        printCsv (runtime, table);

    return 0;
}
