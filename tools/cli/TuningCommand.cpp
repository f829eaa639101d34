/*
 * Reads a scale file and an optional keyboard mapping from the command line, loads them into a
 * Tuning, and prints each key's scale degree and frequency as CSV or JSON. runTuningCommand first
 * takes every option and the positional scale path, then checks that no argument is left over. It
 * then loads the tuning and turns any load error into a CliError. The output is built as one
 * string by csvOf or jsonOf, and only then written to stdout.
 */
#include "Commands.h"

#include "CliError.h"
#include "JsonWriter.h"
#include "ProcessorSetup.h"

#include "core/ProjectTuning.h"
#include "tuning/Tuning.h"

#include <charconv>
#include <iostream>

const char* const tuningHelp =
    "usage: quillmere-cli tuning FILE.scl [--kbm FILE.kbm] [--json]\n"
    "\n"
    "Prints the frequency and scale degree of each of the 128 MIDI keys under a\n"
    "Scala scale and keyboard mapping, worked out by the instrument's own reader:\n"
    "  --kbm FILE            the keyboard mapping (.kbm); without one, Scala's\n"
    "                        standard mapping: key 60 plays degree 0 and key 69\n"
    "                        sounds at 440 Hz\n"
    "  --json                print JSON instead of CSV\n"
    "\n"
    "CSV has the header 'key,degree,hz', then one line per key from 0 to 127: the\n"
    "key, its degree within the scale's period (0 to the degree count - 1) and its\n"
    "frequency in Hz with six decimals; a key the mapping leaves silent has the\n"
    "degree x and no frequency. JSON holds the scale's file name, description and\n"
    "degree count, the mapping's file name (null without --kbm) and a 'keys' array\n"
    "of {key, degree, hz}, with null for a silent key's degree and frequency.\n"
    "A file that is refused is named with the line at fault: FILE:LINE: reason.\n";

// Only --kbm takes a value; --json is a bare flag read with takeFlag.
const juce::StringArray tuningValueOptions { "--kbm" };

namespace
{
// Six decimals whatever the locale, so that a table reads the same anywhere.
juce::String hertzText (double hertz)
{
    char digits[64];
    // The fixed format with precision 6 turns 440.0 into "440.000000". The returned ptr marks the
    // end of the digits, which sets the length of the string.
    const auto end = std::to_chars (digits, digits + sizeof (digits), hertz, std::chars_format::fixed, 6).ptr;
    return juce::String (digits, static_cast<size_t> (end - digits));
}

juce::String csvOf (const TuningTable& table)
{
    juce::MemoryOutputStream text;
    text << "key,degree,hz\n";

    for (int key = 0; key < TuningTable::keyCount; ++key)
    {
        const auto degree = table.degreeOf (key);
        const auto hertz = table.frequencyOf (key);
        // A key the mapping leaves silent has no degree and no frequency, so its line reads like
        // "12,x,".
        text << key << "," << (degree ? juce::String (*degree) : juce::String ("x")) << "," << (hertz ? hertzText (*hertz) : juce::String())
             << "\n";
    }

    return text.toString();
}

juce::String jsonOf (const Tuning& tuning)
{
    juce::MemoryOutputStream text;
    JsonWriter json (text);

    json.beginObject();
    const auto& source = tuning.source();
    json.field ("scaleFile", scalaText (source.scaleFileName));
    json.field ("description", scalaText (tuning.description()));
    json.field ("degreeCount", tuning.degreeCount());

    // Without a mapping there is no file name, so the literal null is written unquoted through
    // rawField.
    if (source.hasMapping())
        json.field ("mappingFile", scalaText (source.mappingFileName));
    else
        json.rawField ("mappingFile", "null");

    json.key ("keys");
    json.beginArray();

    for (int key = 0; key < TuningTable::keyCount; ++key)
    {
        const auto degree = tuning.table().degreeOf (key);
        const auto hertz = tuning.table().frequencyOf (key);

        json.beginObject();
        json.field ("key", key);
        // rawField keeps the degree and frequency unquoted, so each is a JSON number or null,
        // never a string.
        json.rawField ("degree", degree ? juce::String (*degree) : juce::String ("null"));
        json.rawField ("hz", hertz ? hertzText (*hertz) : juce::String ("null"));
        json.endObject();
    }

    json.endArray();
    json.endObject();
    text << "\n";
    return text.toString();
}
} // namespace

int runTuningCommand (Arguments& arguments)
{
    const auto mappingPath = arguments.takeValue ("--kbm");
    const bool json = arguments.takeFlag ("--json");
    const auto scalePath = arguments.takePositional();
    // Runs after every option and the positional have been taken, so any word still left is
    // rejected.
    arguments.expectNoneLeft();

    if (! scalePath)
        throw UsageError ("tuning needs a scale: quillmere-cli tuning FILE.scl");

    // The source has passed the same checks already, so this cannot fail.
    const auto tuning = Tuning::load (readTuningSourceOrThrow (*scalePath, mappingPath));
    // Any error from loading becomes a CliError carrying the loader's message, and nothing is
    // printed.
    if (const auto* error = tuning.error())
        throw CliError (error->message());

    // Everything is worked out before a line is printed, so that a refused
    // file leaves nothing on stdout.
    std::cout << (json ? jsonOf (*tuning.value()) : csvOf (tuning.value()->table())) << std::flush;
    return 0;
}
