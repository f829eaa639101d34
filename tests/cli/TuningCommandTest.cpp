/*
 * Drives the tool's tuning command, and the --scl and --kbm options of state, pattern, render,
 * export-midi and preset save, using Scala scale and keyboard-mapping files written into the
 * scratch folder by small builders. The CSV and JSON tables are checked row by row against
 * frequencies computed here from the reference key and its frequency. The other commands are
 * judged by the keys their patterns choose, by comparing rendered bytes, and by the tuning stored
 * in a state file. Refusals must exit 1 for a file that cannot be used and 2 for a mistaken
 * command line, named on stderr with stdout empty.
 */
#include "CliProcess.h"

#include "support/CliRunner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

// `quillmere-cli tuning` as a user meets it: the table of the 128 keys for
// small .scl and .kbm files the tests write, checked against frequencies
// worked out here from the formats' rules, and the files it refuses.

using TuningCommand = CliFolderTest;

namespace
{
// Gives a remainder that is never negative for positive b, while C++'s % follows the sign of a.
// For example floorModulo(-60, 19) = (-3 + 19) % 19 = 16, the degree of key 0 in 19 steps.
int floorModulo (int a, int b)
{
    return ((a % b) + b) % b;
}

juce::String equalSteps (int steps, const char* description)
{
    juce::String text;
    text << "! " << description << "\n" << description << "\n " << steps << "\n!\n";
    // i starts at 1 because degree 0 is the unison, which a Scala file does not list; 2/1 closes
    // the list.
    for (int i = 1; i < steps; ++i)
        text << juce::String (1200.0 * i / steps, 10) << "\n";
    return text << "2/1\n";
}

// C major on the white keys of keys 21 ... 108, the black keys unmapped, A4
// at 440 Hz; the formal octave is the scale's seven degrees.
const char* const whiteKeysMapping = "! white.kbm\n12\n21\n108\n60\n69\n440.0\n7\n0\nx\n1\nx\n2\n3\nx\n4\nx\n5\nx\n6\n";
const int whiteKeyDegrees[12] { 0, -1, 1, -1, 2, 3, -1, 4, -1, 5, -1, 6 };  // -1: x
// No "!" line comes first, so the first line is the description.
const char* const cMajor = "C major in 12-TET cents\n7\n200.0\n400.0\n500.0\n700.0\n900.0\n1100.0\n2/1\n";

// One table row kept as printed text, so the formatting is checked as well as the values.
struct Row
{
    juce::String key, degree, hertz;
};

// The CSV's lines after its header, each split at its two commas.
std::vector<Row> rowsOf (const CliOutcome& run)
{
    const auto lines = juce::StringArray::fromLines (run.out.trimEnd());
    // Each line needs exactly two commas and a non-empty key.
    EXPECT_EQ (lines[0], "key,degree,hz") << run.out;

    std::vector<Row> rows;
    for (int i = 1; i < lines.size(); ++i)
    {
        const auto& line = lines[i];
        const auto first = line.indexOfChar (',');
        const auto second = line.indexOfChar (first + 1, ',');
        EXPECT_TRUE (first > 0 && second > first && line.indexOfChar (second + 1, ',') < 0) << line;
        rows.push_back ({ line.substring (0, first), line.substring (first + 1, second), line.substring (second + 1) });
    }

    // EXPECT rather than ASSERT still returns a wrong table. Callers loop to rows.size(), so a
    // short table reports its count here and its rows there.
    EXPECT_EQ (rows.size(), 128u) << run.out;
    return rows;
}

// A frequency as printed: six decimals, and the expected value rounded there.
void expectHertz (const juce::String& printed, double expected, const juce::String& where)
{
    // After the first point there must be six characters, and only digits and points may appear,
    // which rules out signs, exponents and spaces. The tolerance is half a millionth, stretched by
    // one part in a million, so a correctly rounded value passes despite rounding error in the
    // expected double: 440 prints as 440.000000.
    EXPECT_EQ (printed.fromFirstOccurrenceOf (".", false, false).length(), 6) << where << ": " << printed;
    EXPECT_TRUE (printed.containsOnly ("0123456789.")) << where << ": " << printed;
    EXPECT_NEAR (std::strtod (printed.toRawUTF8(), nullptr), expected, 0.5e-6 * (1.0 + 1e-6)) << where << ": " << printed;
}
} // namespace

// With no .kbm the standard mapping applies: key 60 is degree 0 and key 69 sounds at 440 Hz. In 19
// steps, key 88 is a full period above key 69 and sounds 880 Hz at degree floorModulo(28, 19) = 9.
// A successful run must leave stderr empty.
TEST_F (TuningCommand, EqualTemperamentsUnderTheStandardMapping)
{
    for (const int steps : { 12, 19 })
    {
        const auto scale = path ("equal.scl");
        ASSERT_TRUE (juce::File (scale).replaceWithText (equalSteps (steps, "equal steps")));

        const auto run = runCliApart ({ "tuning", scale });
        ASSERT_EQ (run.exitCode, 0) << run.err;
        EXPECT_TRUE (run.err.isEmpty()) << run.err;

        const auto rows = rowsOf (run);
        for (int key = 0; key < static_cast<int> (rows.size()); ++key)
        {
            const auto& row = rows[static_cast<size_t> (key)];
            const auto where = juce::String (steps) + "-EDO, key " + juce::String (key);

            // Key 60 plays degree 0 and A4 (key 69) sounds at 440 Hz.
            EXPECT_EQ (row.key, juce::String (key)) << where;
            EXPECT_EQ (row.degree, juce::String (floorModulo (key - 60, steps))) << where;
            expectHertz (row.hertz, 440.0 * std::pow (2.0, (key - 69) / static_cast<double> (steps)), where);
        }
    }
}

// The mapping sends keys 21 to 108 to C major's degrees and leaves black keys unmapped; unmapped
// keys print x with an empty frequency. Because the scale's cents are 12-TET's, each white key
// sounds where it would in 12-TET, so key 81 sounds at 880 Hz.
TEST_F (TuningCommand, KeysTheMappingLeavesSilentPrintX)
{
    const auto scale = path ("major.scl");
    const auto mapping = path ("white.kbm");
    ASSERT_TRUE (juce::File (scale).replaceWithText (cMajor));
    ASSERT_TRUE (juce::File (mapping).replaceWithText (whiteKeysMapping));

    const auto run = runCliApart ({ "tuning", scale, "--kbm", mapping });
    ASSERT_EQ (run.exitCode, 0) << run.err;

    const auto rows = rowsOf (run);
    int silent = 0;

    for (int key = 0; key < static_cast<int> (rows.size()); ++key)
    {
        const auto& row = rows[static_cast<size_t> (key)];
        const auto degree = whiteKeyDegrees[key % 12];
        const auto where = "key " + juce::String (key);
        EXPECT_EQ (row.key, juce::String (key));

        if (key < 21 || key > 108 || degree < 0)
        {
            EXPECT_EQ (row.degree, "x") << where;
            EXPECT_EQ (row.hertz, "") << where;
            ++silent;
        }
        else
        {
            // The scale is 12-TET's white keys, so each sounds as in 12-TET.
            EXPECT_EQ (row.degree, juce::String (degree)) << where;
            expectHertz (row.hertz, 440.0 * std::pow (2.0, (key - 69) / 12.0), where);
        }
    }

    // Keys 0 to 20 and 109 to 127 make 40, and the black keys of 21 to 108 make 36, for 76 in all.
    EXPECT_EQ (silent, 128 - 52) << "a piano's 52 white keys sound";
}

// The Latin-1 description must reach the JSON as UTF-8, and the scale is named by file name alone
// although it lies in scales/. Unmapped keys keep their degree and hz members, set to null,
// instead of dropping them.
TEST_F (TuningCommand, JsonHoldsTheFilesAndEveryKey)
{
    ASSERT_TRUE (juce::File (path ("scales")).createDirectory().wasOk());
    const auto scale = path ("scales/major.scl");
    const auto mapping = path ("white.kbm");
    // A description in Latin-1, as older scales have them, and one in UTF-8
    // with the characters JSON must escape.
    const std::string latin1 = "Caf\xE9 major\n7\n200.0\n400.0\n500.0\n700.0\n900.0\n1100.0\n2/1\n";
    // replaceWithData writes the Latin-1 byte as it is, where replaceWithText would write a
    // juce::String's encoding.
    ASSERT_TRUE (juce::File (scale).replaceWithData (latin1.data(), latin1.size()));
    ASSERT_TRUE (juce::File (mapping).replaceWithText (whiteKeysMapping));

    const auto withMapping = runCliApart ({ "tuning", "--json", scale, "--kbm", mapping });
    ASSERT_EQ (withMapping.exitCode, 0) << withMapping.err;

    const auto json = juce::JSON::parse (withMapping.out);
    ASSERT_TRUE (json.isObject()) << withMapping.out;
    EXPECT_EQ (json["scaleFile"].toString(), "major.scl");
    EXPECT_EQ (json["description"].toString(), juce::String (juce::CharPointer_UTF8 ("Caf\xC3\xA9 major")));
    EXPECT_EQ (static_cast<int> (json["degreeCount"]), 7);
    EXPECT_EQ (json["mappingFile"].toString(), "white.kbm");

    const auto* keys = json["keys"].getArray();
    ASSERT_NE (keys, nullptr);
    ASSERT_EQ (keys->size(), 128);

    for (int key = 0; key < 128; ++key)
    {
        const auto& entry = keys->getReference (key);
        const auto degree = whiteKeyDegrees[key % 12];
        EXPECT_EQ (static_cast<int> (entry["key"]), key);

        if (key < 21 || key > 108 || degree < 0)
        {
            EXPECT_TRUE (entry.hasProperty ("degree") && entry["degree"].isVoid()) << key;
            EXPECT_TRUE (entry.hasProperty ("hz") && entry["hz"].isVoid()) << key;
        }
        else
        {
            EXPECT_EQ (static_cast<int> (entry["degree"]), degree) << key;
            EXPECT_NEAR (static_cast<double> (entry["hz"]), 440.0 * std::pow (2.0, (key - 69) / 12.0), 0.5e-6 * (1.0 + 1e-6)) << key;
        }
    }

    // The same key table as the CSV gives, number for number.
    const auto csv = runCliApart ({ "tuning", scale, "--kbm", mapping });
    const auto rows = rowsOf (csv);
    // Each printed CSV frequency must appear verbatim as a JSON hz value ending its line, so the
    // two outputs round to the same six decimals.
    for (const auto& row : rows)
    {
        if (row.hertz.isNotEmpty())
        {
            EXPECT_TRUE (withMapping.out.contains ("\"hz\": " + row.hertz + "\n")) << row.key;
        }
    }

    const auto escaped = path ("escaped.scl");
    const juce::String description (juce::CharPointer_UTF8 ("\"19\" \\ equal \xE2\x80\x94 \xC3\xA9tude\ttabbed"));
    // Only the description line is followed by the count, so the replace swaps that line and
    // leaves the "! x" comment as it is.
    ASSERT_TRUE (juce::File (escaped).replaceWithText (equalSteps (19, "x").replace ("x\n 19", description + "\n 19")));

    const auto alone = runCliApart ({ "tuning", escaped, "--json" });
    ASSERT_EQ (alone.exitCode, 0) << alone.err;
    const auto aloneJson = juce::JSON::parse (alone.out);
    // The quotes, backslash, dash and tab must survive the JSON escaping and parsing unchanged.
    EXPECT_EQ (aloneJson["description"].toString(), description);
    EXPECT_EQ (static_cast<int> (aloneJson["degreeCount"]), 19);
    // Without --kbm, mappingFile is still present, as null.
    EXPECT_TRUE (aloneJson.hasProperty ("mappingFile") && aloneJson["mappingFile"].isVoid()) << alone.out;
    EXPECT_EQ (aloneJson["keys"].size(), 128);
}

// The reference run puts --kbm and --json after the scale. Every other order, the --kbm=FILE form
// and a -- that ends the options must give the same bytes.
TEST_F (TuningCommand, OptionsComeInAnyOrder)
{
    const auto scale = path ("major.scl");
    const auto mapping = path ("white.kbm");
    ASSERT_TRUE (juce::File (scale).replaceWithText (cMajor));
    ASSERT_TRUE (juce::File (mapping).replaceWithText (whiteKeysMapping));

    const auto first = runCliApart ({ "tuning", scale, "--kbm", mapping, "--json" });
    ASSERT_EQ (first.exitCode, 0) << first.err;
    ASSERT_TRUE (first.out.contains ("\"mappingFile\": \"white.kbm\"")) << first.out;

    const juce::StringArray orders[] {
        { "tuning", "--json", "--kbm", mapping, scale },
        { "tuning", "--kbm", mapping, "--json", scale },
        { "tuning", "--kbm=" + mapping, scale, "--json" },
        { "tuning", "--json", "--kbm", mapping, "--", scale },
    };

    for (const auto& arguments : orders)
    {
        const auto run = runCliApart (arguments);
        EXPECT_EQ (run.exitCode, 0) << arguments.joinIntoString (" ") << "\n" << run.err;
        EXPECT_EQ (run.out, first.out) << arguments.joinIntoString (" ");
    }

    // And the CSV, from a file whose name begins with a dash.
    ASSERT_TRUE (juce::File (path ("-dashed.scl")).replaceWithText (cMajor));
    // Both runs start in the test folder, the third argument. The CSV names no file, so the dashed
    // name read after -- must print exactly what major.scl by full path prints.
    const auto plain = runCliApart ({ "tuning", scale }, std::nullopt, folder);
    const auto dashed = runCliApart ({ "tuning", "--", "-dashed.scl" }, std::nullopt, folder);
    EXPECT_EQ (plain.exitCode, 0) << plain.err;
    EXPECT_EQ (dashed.exitCode, 0) << dashed.err;
    EXPECT_EQ (dashed.out, plain.out);
}

TEST_F (TuningCommand, RefusedFilesAreNamedWithTheirLineAndPrintNothing)
{
    const auto good = path ("good.scl");
    ASSERT_TRUE (juce::File (good).replaceWithText (equalSteps (12, "12-TET")));
    ASSERT_TRUE (juce::File (path ("bad.scl")).replaceWithText ("! bad.scl\nthree pitches, one not a number\n3\n9/8\n5/4\nfive\n"));
    ASSERT_TRUE (juce::File (path ("empty.scl")).replaceWithText (""));
    // Entry 13 on line 9: twelve-TET's degrees run from 0 to 12.
    ASSERT_TRUE (juce::File (path ("beyond.kbm")).replaceWithText ("1\n0\n127\n60\n69\n440.0\n12\n!\n13\n"));
    ASSERT_TRUE (juce::File (path ("folder.scl")).createDirectory().wasOk());

    const struct
    {
        juce::StringArray arguments;
        juce::String begins;  // on stderr, after "quillmere-cli: "
    } cases[] {
        { { "tuning", path ("bad.scl") }, path ("bad.scl") + ":6: " },
        { { "tuning", path ("empty.scl") }, path ("empty.scl") + ":1: " },
        { { "tuning", good, "--kbm", path ("beyond.kbm") }, path ("beyond.kbm") + ":9: degree 13" },
        { { "tuning", path ("missing.scl") }, path ("missing.scl") + ": cannot be read: No such file or directory" },
        { { "tuning", good, "--kbm", path ("missing.kbm") }, path ("missing.kbm") + ": cannot be read: No such file or directory" },
        { { "tuning", path ("folder.scl") }, path ("folder.scl") + ": a folder" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto run = runCliApart (c.arguments);
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.out.isEmpty()) << run.out;
        EXPECT_TRUE (run.err.startsWith ("quillmere-cli: " + c.begins)) << run.err;
        EXPECT_EQ (juce::StringArray::fromLines (run.err.trimEnd()).size(), 1) << run.err;
    }

    // A path relative to the working folder is named as typed.
    const auto relative = runCliApart ({ "tuning", "bad.scl" }, std::nullopt, folder);
    EXPECT_EQ (relative.exitCode, 1);
    EXPECT_TRUE (relative.err.startsWith ("quillmere-cli: bad.scl:6: ")) << relative.err;
}

// Opening a FIFO for reading blocks until a writer opens it. The tool must therefore recognise the
// FIFO before reading it and refuse it, both as the scale and as the mapping.
TEST_F (TuningCommand, AFifoIsRefusedWithoutWaitingForAWriter)
{
    const auto good = path ("good.scl");
    ASSERT_TRUE (juce::File (good).replaceWithText (equalSteps (12, "12-TET")));
    const auto fifo = path ("pipe.scl");
    ASSERT_EQ (::mkfifo (fifo.toRawUTF8(), 0600), 0);

    for (const auto& arguments : { juce::StringArray { "tuning", fifo }, juce::StringArray { "tuning", good, "--kbm", fifo } })
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto start = std::chrono::steady_clock::now();
        CliProcess tool (arguments);

        // Should the tool wait for a writer, one comes after a while and
        // goes at once, so that the test fails rather than hangs.
        std::atomic<bool> finished { false };
        // The open is non-blocking, so the rescue never waits itself; it simply fails when no
        // reader has the FIFO open.
        std::thread rescue ([&finished, &fifo]
        {
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (20);
            while (! finished && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for (std::chrono::milliseconds (50));

            if (! finished)
                if (const int writer = ::open (fifo.toRawUTF8(), O_WRONLY | O_NONBLOCK); writer >= 0)
                    ::close (writer);
        });

        const auto run = tool.finish();
        // Set only after finish returns, so the rescue acts only while the tool still runs. The
        // join must come before the scope ends, since the thread refers to finished and fifo by
        // reference.
        finished = true;
        rescue.join();

        // Under 20 s shows the tool returned without the rescue writer.
        EXPECT_LT (std::chrono::steady_clock::now() - start, std::chrono::seconds (20));
        EXPECT_EQ (run.exitCode, 1);
        EXPECT_TRUE (run.out.isEmpty()) << run.out;
        EXPECT_TRUE (run.err.startsWith ("quillmere-cli: " + fifo + ": a FIFO")) << run.err;
    }
}

// Mistakes in the command line exit 2, unlike the unusable files above, with stderr naming the
// problem and stdout empty. good.scl exists, so no case fails on reading a file.
TEST_F (TuningCommand, MistakenArgumentsAreUsageErrors)
{
    const auto good = path ("good.scl");
    ASSERT_TRUE (juce::File (good).replaceWithText (equalSteps (12, "12-TET")));

    const struct
    {
        juce::StringArray arguments;
        const char* named;
    } cases[] {
        { { "tuning" }, "needs a scale" },
        { { "tuning", "--json" }, "needs a scale" },
        { { "tuning", good, good }, "unknown argument" },
        { { "tuning", good, "--format", "json" }, "--format" },
        { { "tuning", good, "--kbm" }, "--kbm needs a value" },
        { { "tuning", good, "--kbm", "a.kbm", "--kbm", "b.kbm" }, "more than once" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto run = runCliApart (c.arguments);
        EXPECT_EQ (run.exitCode, 2);
        EXPECT_TRUE (run.out.isEmpty()) << run.out;
        EXPECT_TRUE (run.err.startsWith ("quillmere-cli: ")) << run.err;
        EXPECT_TRUE (run.err.contains (c.named)) << run.err;
    }
}

// --scl and --kbm on the commands that build the instrument.
using TuningOptions = CliFolderTest;

namespace
{
// The notes of one pattern cycle (-1 for a rest), and each step's shaped value.
struct PatternNotes
{
    std::vector<int> notes;
    std::vector<double> shaped;
};

// Runs the pattern command with tuning degrees on, a range of 24 and 16 steps, plus the caller's
// options, and reads its CSV. Lines starting with # are skipped, and the first other line names
// the columns. Each later line adds its note and shaped values, looked up by column name so the
// column order does not matter.
PatternNotes patternNotes (const juce::StringArray& options)
{
    juce::StringArray arguments { "pattern", "--set", "tuningDegrees=on", "--set", "mathRange=24", "--set", "steps=16" };
    arguments.addArray (options);
    const auto run = runCliApart (arguments);
    EXPECT_EQ (run.exitCode, 0) << arguments.joinIntoString (" ") << "\n" << run.err;

    PatternNotes pattern;
    juce::StringArray columns;
    for (const auto& line : juce::StringArray::fromLines (run.out.trimEnd()))
    {
        if (line.startsWith ("#"))
            continue;

        const auto cells = juce::StringArray::fromTokens (line, ",", "");
        if (columns.isEmpty())
        {
            columns = cells;
            continue;
        }

        pattern.notes.push_back (cells[columns.indexOf ("note")].getIntValue());
        pattern.shaped.push_back (std::strtod (cells[columns.indexOf ("shaped")].toRawUTF8(), nullptr));
    }

    // An empty pattern is reported but still returned, so the caller's comparisons show it as
    // well.
    EXPECT_FALSE (pattern.notes.empty()) << run.out;
    return pattern;
}

// Only valid for keys from 0 up; the caller tests for rests (-1) first.
bool isWhiteKey (int key)
{
    return whiteKeyDegrees[key % 12] >= 0;
}
} // namespace

TEST_F (TuningOptions, PatternsWalkTheLoadedScale)
{
    const auto nineteen = path ("19.scl");
    const auto major = path ("major.scl");
    const auto white = path ("white.kbm");
    ASSERT_TRUE (juce::File (nineteen).replaceWithText (equalSteps (19, "19-EDO")));
    ASSERT_TRUE (juce::File (major).replaceWithText (cMajor));
    ASSERT_TRUE (juce::File (white).replaceWithText (whiteKeysMapping));

    // Under the standard mapping key 60 + d plays degree d, so a step d
    // degrees from the root (60) is key 60 + d; the range counts degrees, a
    // shaped value of -1 ... 1 reaching that many below or above.
    const auto edo = patternNotes ({ "--scl", nineteen });
    int open = 0;
    for (size_t step = 0; step < edo.notes.size(); ++step)
    {
        if (edo.notes[step] < 0)
            continue;

        ++open;
        // A shaped value of 0.5 gives nearbyint(12) = 12 and key 72. Values beyond ±1 are clamped
        // first, keeping keys between 36 and 84. nearbyint follows the current rounding mode, ties
        // to even by default.
        EXPECT_EQ (edo.notes[step], 60 + static_cast<int> (std::nearbyint (24.0 * std::clamp (edo.shaped[step], -1.0, 1.0)))) << step;
    }
    // More than four of the 16 steps must sound, so the check covers more than a handful of notes.
    EXPECT_GT (open, 4);

    // With the white-key mapping every note is a white key, and notes a
    // twelve-note scale would put on black keys exist.
    const auto diatonic = patternNotes ({ "--kbm", white, "--scl", major });
    EXPECT_TRUE (std::all_of (diatonic.notes.begin(), diatonic.notes.end(), [] (int note) { return note < 0 || isWhiteKey (note); }));
    const auto untuned = patternNotes ({});
    // The 19-step pattern must differ from both the untuned and the diatonic one, showing each
    // loaded tuning changes the chosen keys.
    EXPECT_NE (untuned.notes, edo.notes);
    EXPECT_NE (diatonic.notes, edo.notes);

    // A state keeps the tuning, and --scl replaces the state's.
    const auto state = path ("19.state");
    // A state saved with --scl must drive the pattern just as --scl does, and --scl with --kbm
    // given alongside --state must override the stored tuning.
    const auto written = runCliApart ({ "state", "--scl", nineteen, "-o", state });
    ASSERT_EQ (written.exitCode, 0) << written.err;
    EXPECT_EQ (patternNotes ({ "--state", state }).notes, edo.notes);
    EXPECT_EQ (patternNotes ({ "--state", state, "--scl", major, "--kbm", white }).notes, diatonic.notes);
}

TEST_F (TuningOptions, RenderPlaysTheTuning)
{
    const auto twelve = path ("12.scl");
    const auto nineteen = path ("19.scl");
    ASSERT_TRUE (juce::File (twelve).replaceWithText (equalSteps (12, "12-TET")));
    ASSERT_TRUE (juce::File (nineteen).replaceWithText (equalSteps (19, "19-EDO")));

    // Renders key 61 for 0.8 s in a 1 s file and returns the bytes. With the math engine off the
    // key sounds directly; this is captured for path and runCliApart.
    const auto render = [this] (const char* name, const juce::StringArray& tuning)
    {
        juce::StringArray arguments { "render", "-o", path (name), "--seconds", "1", "--notes", "61:0:0.8", "--set", "mathEnabled=off" };
        arguments.addArray (tuning);
        const auto run = runCliApart (arguments);
        EXPECT_EQ (run.exitCode, 0) << arguments.joinIntoString (" ") << "\n" << run.err;

        juce::MemoryBlock bytes;
        EXPECT_TRUE (juce::File (path (name)).loadFileAsData (bytes)) << name;
        return bytes;
    };

    const auto untuned = render ("untuned.wav", {});
    // More than 44 bytes, the size of a minimal WAV header, so the comparisons below involve audio
    // and not only headers.
    ASSERT_GT (untuned.getSize(), 44u);

    // Twelve equal steps from a file are exactly the instrument untuned; key
    // 61 under nineteen sounds another pitch.
    EXPECT_EQ (render ("twelve.wav", { "--scl", twelve }), untuned);
    EXPECT_NE (render ("nineteen.wav", { "--scl", nineteen }), untuned);
}

// Every case must leave out unwritten and stdout empty. Exit 1 is for a scale or mapping that
// cannot be used, and exit 2 for a mistaken command line, such as --kbm without --scl or --scl
// given twice. The cases span state, render and export-midi.
TEST_F (TuningOptions, RefusedTuningsAreNamedAndWriteNothing)
{
    const auto good = path ("good.scl");
    ASSERT_TRUE (juce::File (good).replaceWithText (equalSteps (12, "12-TET")));
    ASSERT_TRUE (juce::File (path ("bad.scl")).replaceWithText ("! bad.scl\nthree pitches, one not a number\n3\n9/8\n5/4\nfive\n"));
    ASSERT_TRUE (juce::File (path ("beyond.kbm")).replaceWithText ("1\n0\n127\n60\n69\n440.0\n12\n!\n13\n"));
    ASSERT_TRUE (juce::File (path ("white.kbm")).replaceWithText (whiteKeysMapping));
    const auto out = path ("out");

    const struct
    {
        juce::StringArray arguments;
        int exitCode;
        juce::String begins;  // on stderr, after "quillmere-cli: "
    } cases[] {
        { { "state", "--scl", path ("bad.scl"), "-o", out }, 1, path ("bad.scl") + ":6: " },
        { { "render", "-o", out, "--scl", good, "--kbm", path ("beyond.kbm") }, 1, path ("beyond.kbm") + ":9: degree 13" },
        { { "export-midi", "-o", out, "--scl", path ("missing.scl") }, 1, path ("missing.scl") + ": cannot be read: " },
        { { "state", "--scl", folder.getFullPathName(), "-o", out }, 1, folder.getFullPathName() + ": a folder" },
        { { "state", "--kbm", path ("white.kbm"), "-o", out }, 2, "--kbm needs --scl" },
        { { "export-midi", "--kbm", path ("white.kbm"), "-o", out }, 2, "--kbm needs --scl" },
        { { "state", "--scl", good, "--scl", good, "-o", out }, 2, "--scl is given more than once" },
        { { "render", "-o", out, "--scl" }, 2, "--scl needs a value" },
        { { "state", "show", good, "--scl", good }, 2, "state show takes no other options" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto run = runCliApart (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode);
        EXPECT_TRUE (run.err.startsWith ("quillmere-cli: " + c.begins)) << run.err;
        EXPECT_TRUE (run.out.isEmpty()) << run.out;
        EXPECT_FALSE (juce::File (out).exists());
    }

    // A preset holds no tuning: saving one with --scl is refused rather than
    // dropping the tuning, and no preset is written.
    const auto presets = folder.getChildFile ("data");
    // XDG_DATA_HOME points the preset store into the test folder, so any preset written would be
    // found by the recursive search below.
    const auto saved = runCli ({ "preset", "save", "Tuned", "--scl", good }, { "XDG_DATA_HOME=" + presets.getFullPathName() });
    EXPECT_EQ (saved.exitCode, 2);
    EXPECT_TRUE (saved.output.contains ("no tuning")) << saved.output;
    EXPECT_TRUE (presets.findChildFiles (juce::File::findFiles, true).isEmpty());
}

// A state's tuning is listed by 'state show'; a state whose tuning cannot be
// read is listed with the reason and refused by the commands that would play
// it, unless --scl replaces that tuning.
TEST_F (TuningOptions, AStatesTuningIsShownAndADamagedOneIsNotPlayedSilently)
{
    const auto nineteen = path ("19.scl");
    ASSERT_TRUE (juce::File (nineteen).replaceWithText (equalSteps (19, "19-EDO")));
    const auto state = path ("19.state");
    ASSERT_EQ (runCliApart ({ "state", "--scl", nineteen, "-o", state }).exitCode, 0);

    const auto shown = runCliApart ({ "state", "show", state });
    ASSERT_EQ (shown.exitCode, 0) << shown.err;
    // The tuning is expected on the listing's last line, with the description, the degree count,
    // the scale's file name and the mapping.
    const auto lastLine = juce::StringArray::fromLines (shown.out.trimEnd()).strings.getLast();
    EXPECT_TRUE (lastLine.startsWith ("tuning ")) << lastLine;
    EXPECT_TRUE (lastLine.contains ("19-EDO (19 degrees) from 19.scl with the standard mapping")) << lastLine;

    // A state without a tuning lists the parameters alone, as it always did.
    const auto plain = path ("plain.state");
    ASSERT_EQ (runCliApart ({ "state", "-o", plain }).exitCode, 0);
    EXPECT_FALSE (runCliApart ({ "state", "show", plain }).out.contains ("tuning "));

    // The scale's count no longer matches its lines: 19 announced, 18 listed.
    juce::MemoryBlock block;
    ASSERT_TRUE (juce::File (state).loadFileAsData (block));
    // The state file is JUCE's binary wrapper around XML. getXmlFromBinary and copyXmlToBinary
    // unwrap and rewrap it, so only the TUNING element's scale attribute changes.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);
    auto* tuning = xml->getChildByName ("TUNING");
    ASSERT_NE (tuning, nullptr);
    // The first upTo drops the trailing newline and the second cuts back to the last remaining
    // one, removing the 2/1 line. The count still says 19 while 18 pitches follow, and the text is
    // stored Base64-encoded as the attribute expects.
    tuning->setAttribute ("scale", juce::Base64::toBase64 (equalSteps (19, "19-EDO").upToLastOccurrenceOf ("\n", false, false)
                                                              .upToLastOccurrenceOf ("\n", true, false)));
    juce::MemoryBlock damagedBlock;
    juce::AudioProcessor::copyXmlToBinary (*xml, damagedBlock);
    const auto damaged = path ("damaged.state");
    ASSERT_TRUE (juce::File (damaged).replaceWithData (damagedBlock.getData(), damagedBlock.getSize()));

    const auto listed = runCliApart ({ "state", "show", damaged });
    EXPECT_EQ (listed.exitCode, 0) << listed.err;
    // state show still succeeds and gives the reason, naming the stored file with a line number.
    EXPECT_TRUE (listed.out.contains ("The project's tuning could not be read (19.scl:")) << listed.out;

    const auto out = path ("out.wav");
    const auto refused = runCliApart ({ "render", "-o", out, "--state", damaged });
    EXPECT_EQ (refused.exitCode, 1);
    // render refuses the damaged state with exit 1 and writes no WAV.
    EXPECT_TRUE (refused.err.contains ("cannot load state") && refused.err.contains ("19.scl:")) << refused.err;
    EXPECT_FALSE (juce::File (out).exists());

    // With --scl the damaged stored tuning is replaced, so the same state now renders.
    const auto replaced = runCliApart ({ "render", "-o", out, "--seconds", "0.5", "--state", damaged, "--scl", nineteen });
    EXPECT_EQ (replaced.exitCode, 0) << replaced.err;
}
