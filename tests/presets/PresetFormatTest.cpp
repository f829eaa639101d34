// The preset file's text: what it keeps, and what it refuses as a whole.

#include "presets/PresetFormat.h"
#include "presets/UserPresetStore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
const std::string header = "name: Test Patch\ncategory: Waves\ndescription: for the tests\n";

// A value inside every parameter's range that is not its default: a step
// away from the minimum, so that a writer that drops or rounds it shows.
float nonDefaultValue (const ParameterSpec& spec)
{
    // A toggle gets the opposite of its default: a default above 0.5 gives 0, any other default
    // gives 1.
    if (spec.kind == ParameterKind::toggle)
        return spec.defaultValue > 0.5f ? 0.0f : 1.0f;

    // The step is the parameter's own interval when it has one; otherwise the span is cut into 997
    // parts, e.g. a 0 to 1 range with no interval gives a step of about 0.001003.
    const float step = spec.interval > 0.0f ? spec.interval : (spec.maximum - spec.minimum) / 997.0f;
    // Continuous parameters go three steps above the minimum and the rest one step, so a stepped
    // range of 4 to 64 with interval 1 gives 5.
    const float candidate = spec.minimum + (spec.kind == ParameterKind::continuous ? 3.0f : 1.0f) * step;
    // When the candidate lands on the default, the maximum is used instead, e.g. 64 for that same
    // range if its default were 5.
    return candidate == spec.defaultValue ? spec.maximum : candidate;
}
} // namespace

TEST (PresetFormat, EveryParameterSurvivesWritingAndReading)
{
    // The name and description carry the header separator, the value separator and the comment
    // sign, so the round trip shows they are kept as text rather than read as syntax.
    auto preset = Preset::withDefaults ("Round: Trip = ok");
    preset.category = "Chaos";
    preset.description = "keeps # and = and : inside";
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
        preset.values[i] = nonDefaultValue (parameterTable[i]);

    // Values are compared exactly, so the writer must print enough digits for every float to come
    // back bit for bit.
    const auto reading = parsePreset (formatPreset (preset));
    ASSERT_TRUE (reading.preset.has_value()) << reading.problem;

    EXPECT_EQ (reading.preset->name, preset.name);
    EXPECT_EQ (reading.preset->category, preset.category);
    EXPECT_EQ (reading.preset->description, preset.description);
    for (std::size_t i = 0; i < parameterTable.size(); ++i)
        EXPECT_EQ (reading.preset->values[i], preset.values[i]) << parameterTable[i].id;
}

TEST (PresetFormat, WritesChoicesAndSwitchesAsWords)
{
    auto preset = Preset::withDefaults ("Words");
    preset.category = "Synth";
    preset.values[static_cast<std::size_t> (ParameterIndex::scale)] = 3.0f;
    preset.values[static_cast<std::size_t> (ParameterIndex::mathEnabled)] = 0.0f;

    // Each search is wrapped in newlines, so the key must start its own line and the word must end
    // it, with no trailing digits or spaces.
    const auto text = formatPreset (preset);
    EXPECT_NE (text.find ("\nscale = " + std::string (ParameterChoices::scales[3]) + "\n"), std::string::npos) << text;
    EXPECT_NE (text.find ("\nmathEnabled = off\n"), std::string::npos) << text;
}

TEST (PresetFormat, AParameterLeftOutTakesItsDefault)
{
    // Besides two assignments, the text holds a comment line, a blank line, padding around a key
    // and a CR before the newline, and the reading must still succeed; "dorian" is expected to
    // come back as choice 3.
    const auto reading = parsePreset (header + "# a comment\n\n  scale = dorian  \r\nsteps = 12\n");
    ASSERT_TRUE (reading.preset.has_value()) << reading.problem;

    for (std::size_t i = 0; i < parameterTable.size(); ++i)
    {
        const auto index = static_cast<ParameterIndex> (i);
        // Only scale and steps were given, so every other parameter must come back as its default.
        const float expected = index == ParameterIndex::scale ? 3.0f : index == ParameterIndex::steps ? 12.0f : parameterTable[i].defaultValue;
        EXPECT_EQ (reading.preset->values[i], expected) << parameterTable[i].id;
    }
}

TEST (PresetFormat, RangesAreReadInSinglePrecision)
{
    const auto reading = parsePreset (header + "chaosSeedX = 0.001\nfilterCutoff = 20000\noutput = -36\n");
    ASSERT_TRUE (reading.preset.has_value()) << reading.problem;
    // The comparison is exact against the float literal, so "0.001" must be rounded straight to
    // single precision; the other two lines only need to be accepted.
    EXPECT_EQ (reading.preset->values[static_cast<std::size_t> (ParameterIndex::chaosSeedX)], 0.001f);
}

TEST (PresetFormat, RefusesWhatItCannotReadWhole)
{
    struct Case
    {
        std::string text;
        // A fragment of the problem text, usually the offending token, a key name or the allowed
        // range, e.g. "4 to 64" for steps = 65.
        std::string mentioned;  // the message names what is wrong
    };

    // Each case adds one flaw to an otherwise readable file; the last case holds only a tab and a
    // DEL as its name, which cleaning empties, so it is refused as having no name.
    const Case cases[] = {
        { header + "noSuchParameter = 1\n", "noSuchParameter" },
        { header + "steps = 12abc\n", "12abc" },
        { header + "steps = 12.5\n", "whole number" },
        { header + "steps = 65\n", "4 to 64" },
        { header + "steps =\n", "steps" },
        { header + "attack = 0,5\n", "0,5" },
        { header + "attack = nan\n", "nan" },
        { header + "attack = inf\n", "inf" },
        { header + "attack = 1e400\n", "1e400" },
        { header + "attack = 9\n", "attack" },
        { header + "scale = Dorianish\n", "Dorianish" },
        { header + "mathEnabled = maybe\n", "on or off" },
        { header + "steps = 8\nsteps = 9\n", "twice" },
        { header + "just some words\n", "line 4" },
        { header + "colour: blue\n", "colour" },
        { header + "name: Again\n", "second name" },
        { "category: Waves\nsteps = 8\n", "no name" },
        { "name: Lonely\nsteps = 8\n", "no category" },
        { header + "steps = 8\x01\n", "control character" },
        { "name: \xc3\ncategory: Waves\n", "not valid UTF-8" },
        { "name: Caf\xc3\xa9 \xe0\x80\x80\ncategory: Waves\n", "not valid UTF-8" },  // an overlong form
        { "name: Fine\ncategory: Waves\ndescription: \xed\xa0\x80\n", "not valid UTF-8" },  // a surrogate
        { "name: \t\x7f\ncategory: Waves\n", "no name" },
    };

    for (const auto& c : cases)
    {
        const auto reading = parsePreset (c.text);
        // A single bad line refuses the whole file: no preset comes back with the other lines
        // applied.
        EXPECT_FALSE (reading.preset.has_value()) << c.text;
        EXPECT_NE (reading.problem.find (c.mentioned), std::string::npos) << "'" << reading.problem << "' for " << c.text;
    }
}

// The name a file gives is listed in the one form names are compared and
// looked up in, so that the browser's name always finds the preset again.
TEST (PresetFormat, NamesAreReadInTheFormTheyAreLookedUpIn)
{
    struct Case
    {
        std::string written;
        std::string read;
    };

    const Case cases[] = {
        { "Night\tBus", "NightBus" },
        { "Night\x7f Bus", "Night Bus" },
        { "Caf\x65\xcc\x81", "Caf\xc3\xa9" },  // decomposed é is composed
        { "Caf\xc3\xa9", "Caf\xc3\xa9" },
        { "\xc2\xa0 Spaced \xc2\xa0", "Spaced" },  // no-break spaces are trimmed too
        { "Bell \xc2\x85 Tower", "Bell  Tower" },   // a C1 control is dropped
    };

    for (const auto& c : cases)
    {
        const auto reading = parsePreset ("name: " + c.written + "\ncategory: Waves\n");
        ASSERT_TRUE (reading.preset.has_value()) << reading.problem;
        EXPECT_EQ (reading.preset->name, c.read) << c.written;
        // The parser and UserPresetStore::cleanName must agree for every input, so a name read
        // from a file matches the name a lookup cleans.
        EXPECT_EQ (juce::String (reading.preset->name), UserPresetStore::cleanName (juce::String::fromUTF8 (c.written.c_str()))) << c.written;
    }
}
