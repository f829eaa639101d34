/*
 * Tests of the command-line tool, each run as a real child process: the parameter list as JSON,
 * state blocks written and shown again, named mistakes, the help texts and their layout, the
 * version, which stream each text goes to, and how "--" ends the options. runCli gives one exit
 * code and one output text; runCliApart, from CliProcess.h, keeps stdout and stderr apart and can
 * run the tool in a given folder. Files are named through the fixture's path and folder, so every
 * test works in a place of its own.
 */
#include "CliProcess.h"

#include "support/CliRunner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>

using CliTest = CliFolderTest;

TEST_F (CliTest, ParamsListsEveryParameterAsJson)
{
    const auto run = runCli ({ "params" });
    ASSERT_EQ (run.exitCode, 0) << run.output;

    const auto json = juce::JSON::parse (run.output);
    ASSERT_TRUE (json.isArray());
    // 87 is also the number of lines "state show" must print below, so adding a parameter changes
    // both counts.
    ASSERT_EQ (json.size(), 87);

    const auto& cutoff = json[54];
    // The index comes back as text, so it is compared as the string "54", not as a number.
    EXPECT_EQ (cutoff["index"].toString(), "54");
    EXPECT_EQ (cutoff["id"].toString(), "filterCutoff");
    EXPECT_EQ (cutoff["name"].toString(), "Cutoff");
    EXPECT_EQ (cutoff["kind"].toString(), "float");
    EXPECT_EQ (static_cast<double> (cutoff["range"]["start"]), 20.0);
    EXPECT_EQ (static_cast<double> (cutoff["range"]["end"]), 20000.0);
    // The skew is a computed value, so it is compared within 1e-6 and not exactly.
    EXPECT_NEAR (static_cast<double> (cutoff["range"]["skew"]), 0.2866473, 1.0e-6);
    EXPECT_NEAR (static_cast<double> (cutoff["default"]), 7600.0, 0.01);
    EXPECT_EQ (cutoff["label"].toString(), " Hz");

    const auto& scale = json[6];
    EXPECT_EQ (scale["kind"].toString(), "choice");
    EXPECT_EQ (scale["defaultText"].toString(), "Major");
    EXPECT_EQ (scale["items"].size(), 14);
    // These three ids pin the order near the end of the list: a parameter inserted before them
    // shifts their indices and fails here.
    EXPECT_EQ (json[83]["id"].toString(), "scopePersistence");
    EXPECT_EQ (json[84]["id"].toString(), "hostGrid");
    EXPECT_EQ (json[85]["id"].toString(), "swing");
}

TEST_F (CliTest, StateWritesABlockThatShowReads)
{
    const auto file = path ("patch.state");
    // Values go in by name (Dorian), as numbers (33, -12.5), as on, and as a choice index:
    // traversal=4 must come back from show as "Prime Jump".
    const auto write = runCli ({ "state", "--set", "scale=Dorian", "--set", "steps=33", "--set", "delayEnabled=on",
                                 "--set", "output=-12.5", "--set", "traversal=4", "-o", file });
    ASSERT_EQ (write.exitCode, 0) << write.output;

    juce::MemoryBlock block;
    ASSERT_TRUE (juce::File (file).loadFileAsData (block));
    // The first four bytes of the file are the marker "VC2!"; the same text is what a refused junk
    // file names in the mistakes test below.
    EXPECT_EQ (juce::String (static_cast<const char*> (block.getData()), 4), "VC2!");

    const auto show = runCli ({ "state", "show", file });
    ASSERT_EQ (show.exitCode, 0) << show.output;

    const auto lines = juce::StringArray::fromLines (show.output.trim());
    EXPECT_EQ (lines.size(), 87);
    // Matches the first word of each line against the id; with no match it returns an empty
    // string, so the checks that follow fail instead of reading a missing line.
    const auto lineFor = [&lines] (const char* id)
    {
        for (const auto& line : lines)
            if (line.upToFirstOccurrenceOf (" ", false, false) == id)
                return line;
        return juce::String();
    };

    EXPECT_TRUE (lineFor ("scale").endsWith ("Dorian"));
    EXPECT_TRUE (lineFor ("steps").contains ("33"));
    EXPECT_TRUE (lineFor ("delayEnabled").endsWith ("On"));
    // -12.5 is printed with two decimals and the unit: "-12.50 dB".
    EXPECT_TRUE (lineFor ("output").endsWith ("-12.50 dB"));
    EXPECT_TRUE (lineFor ("traversal").endsWith ("Prime Jump"));

    // Loading it again and re-saving gives the same bytes.
    const auto again = path ("again.state");
    // Loading with --state and writing with -o again must give identical bytes, so a saved state
    // survives a round trip without drift.
    ASSERT_EQ (runCli ({ "state", "--state", file, "-o", again }).exitCode, 0);
    juce::MemoryBlock second;
    ASSERT_TRUE (juce::File (again).loadFileAsData (second));
    EXPECT_EQ (second, block);
}

TEST_F (CliTest, MistakesAreNamedAndWriteNothing)
{
    juce::File (path ("junk.state")).replaceWithText ("this is not a saved state");

    // Each case pairs its arguments with a text the output must name. Every writing case uses the
    // same "out" file, so checking after each run that it does not exist shows no refused run
    // wrote anything. steps=65 is refused, while the pattern tests accept 64.
    const std::pair<juce::StringArray, const char*> mistakes[] = {
        { { "state", "--set", "nonsense=1", "-o", path ("out") }, "nonsense" },
        { { "state", "--set", "steps=many", "-o", path ("out") }, "steps" },
        { { "state", "--set", "steps=65", "-o", path ("out") }, "steps" },
        { { "state", "--set", "scale=Klingon", "-o", path ("out") }, "Klingon" },
        { { "state", "--set", "mathEnabled=perhaps", "-o", path ("out") }, "mathEnabled" },
        { { "state", "--set", "attack", "-o", path ("out") }, "ID=VALUE" },
        { { "state", "--state", path ("missing.state"), "-o", path ("out") }, "missing.state" },
        { { "state", "--state", path ("junk.state"), "-o", path ("out") }, "VC2!" },
        { { "state", "--set", "steps=20" }, "-o" },
        { { "state", "--set", "steps=20", "-o", path ("no/such/folder/out") }, "does not exist" },
        { { "state", "show", path ("junk.state") }, "refused" },
        { { "state", "--bogus", "-o", path ("out") }, "--bogus" },
        { { "frobnicate" }, "frobnicate" },
    };

    for (const auto& [arguments, named] : mistakes)
    {
        const auto run = runCli (arguments);
        EXPECT_NE (run.exitCode, 0) << arguments.joinIntoString (" ");
        EXPECT_TRUE (run.output.contains (named)) << arguments.joinIntoString (" ") << "\n" << run.output;
        EXPECT_FALSE (juce::File (path ("out")).exists()) << arguments.joinIntoString (" ");
    }
}

TEST_F (CliTest, HelpDescribesTheToolAndEachCommand)
{
    const auto tool = runCli ({ "--help" });
    EXPECT_EQ (tool.exitCode, 0);
    EXPECT_TRUE (tool.output.contains ("params"));
    EXPECT_TRUE (tool.output.contains ("state"));
    EXPECT_TRUE (tool.output.contains ("--version"));

    // Every command the tool has, each listed once in the tool's help with a
    // summary, and each with a help of its own that names its usage and has
    // its shared options filled in.
    const juce::StringArray commands { "params", "state", "pattern", "render", "export-midi", "presets", "preset", "snapshot", "tuning" };

    const auto lines = juce::StringArray::fromLines (tool.output);
    // The commands must follow this header line in exactly the order of the array above; entry i
    // is compared with commands[i].
    const auto listed = lines.indexOf ("Quillmere's engine without a host. Commands:");
    ASSERT_GE (listed, 0) << tool.output;

    for (int i = 0; i < commands.size(); ++i)
    {
        const auto entry = lines[listed + 1 + i];
        EXPECT_TRUE (entry.startsWith ("  " + commands[i] + " ")) << entry;
        // The text after the command's name must be longer than 10 characters, which counts as a
        // summary.
        EXPECT_GT (entry.fromFirstOccurrenceOf (commands[i], false, false).trim().length(), 10) << "a summary for " << commands[i];
    }
    // StringArray's operator[] gives an empty string past the end, so this also passes when the
    // help ends right after the last command.
    EXPECT_TRUE (lines[listed + 1 + commands.size()].isEmpty()) << "no command beyond these: " << lines[listed + 1 + commands.size()];

    for (const auto& command : commands)
    {
        for (const auto* flag : { "--help", "-h" })
        {
            const auto run = runCli ({ command, flag });
            EXPECT_EQ (run.exitCode, 0) << command << " " << flag;
            EXPECT_TRUE (run.output.startsWith ("usage: quillmere-cli " + command)) << run.output;
            // A "%" left in a help text means a placeholder that was never filled.
            EXPECT_FALSE (run.output.contains ("%")) << "an unfilled placeholder in " << command << "'s help";
        }
    }

    // The tool's own help answers to every spelling; without a command it
    // still helps, but says it was not asked to.
    for (const auto* spelling : { "-h", "help" })
    {
        const auto run = runCli ({ spelling });
        EXPECT_EQ (run.exitCode, 0) << spelling;
        EXPECT_EQ (run.output, tool.output) << spelling;
    }
    // With no arguments the tool prints the same help but exits with 2, not 0.
    const auto bare = runCli ({});
    EXPECT_EQ (bare.exitCode, 2);
    EXPECT_EQ (bare.output, tool.output);
}

TEST_F (CliTest, StateShowGivesDamagedValuesTheirDefaults)
{
    // Value texts a damaged or hand-edited project can hold; none is a number.
    const auto damaged = path ("damaged.state");
    juce::MemoryBlock block;
    // copyXmlToBinary wraps this XML as a state block. The values "abc", "0,5", "1e" and "" are
    // not numbers; steps=9 is valid and shows that the block is really read.
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (R"(<PARAMETERS><PARAM id="filterCutoff" value="abc"/>)"
                                                            R"(<PARAM id="output" value="0,5"/><PARAM id="attack" value="1e"/>)"
                                                            R"(<PARAM id="release" value=""/><PARAM id="steps" value="9"/>)"
                                                            R"(</PARAMETERS>)"),
                                           block);
    ASSERT_TRUE (juce::File (damaged).replaceWithData (block.getData(), block.getSize()));

    const auto defaults = path ("default.state");
    ASSERT_EQ (runCli ({ "state", "-o", defaults }).exitCode, 0);

    const auto shown = runCli ({ "state", "show", damaged });
    const auto shownDefaults = runCli ({ "state", "show", defaults });
    ASSERT_EQ (shown.exitCode, 0) << shown.output;
    ASSERT_EQ (shownDefaults.exitCode, 0) << shownDefaults.output;

    const auto lineFor = [] (const juce::String& output, const char* id)
    {
        for (const auto& line : juce::StringArray::fromLines (output))
            if (line.upToFirstOccurrenceOf (" ", false, false) == id)
                return line;
        return juce::String();
    };

    for (const auto* id : { "filterCutoff", "output", "attack", "release" })
    {
        EXPECT_TRUE (lineFor (shown.output, id).isNotEmpty()) << id;
        // Each damaged value must show exactly the line that a freshly written default state
        // shows.
        EXPECT_EQ (lineFor (shown.output, id), lineFor (shownDefaults.output, id));
    }
    // The spaces on both sides keep a 9 that is part of another number from matching.
    EXPECT_TRUE (lineFor (shown.output, "steps").contains (" 9 ")) << "the block is read: " << lineFor (shown.output, "steps");
}

// The package, the manual page and the plug-ins all carry the project's
// version; the tool must say the same one.
TEST_F (CliTest, VersionIsTheProjectVersion)
{
    const auto run = runCli ({ "--version" });
    EXPECT_EQ (run.exitCode, 0);
    // The whole output is the name, the version and one newline, nothing more.
    EXPECT_EQ (run.output, juce::String ("quillmere-cli ") + QUILLMERE_PROJECT_VERSION + "\n");
}

// Output that was asked for goes to stdout; complaints, the tool's help given
// because no command was among them, go to stderr.
TEST_F (CliTest, HelpAskedForGoesToStdoutAndMistakesToStderr)
{
    const auto help = runCliApart ({ "--help" });
    ASSERT_TRUE (help.out.startsWith ("usage: quillmere-cli COMMAND")) << help.out;

    struct Case
    {
        juce::StringArray arguments;
        int exitCode;
        bool toStdout;
        const char* begins;
    };

    // Each case gives the arguments, the exit code, whether the text goes to stdout, and how it
    // begins. Usage mistakes exit with 2; a file that cannot be read exits with 1.
    const Case cases[] = {
        { {}, 2, false, "usage: quillmere-cli COMMAND" },
        { { "--help" }, 0, true, "usage: quillmere-cli COMMAND" },
        { { "-h" }, 0, true, "usage: quillmere-cli COMMAND" },
        { { "help" }, 0, true, "usage: quillmere-cli COMMAND" },
        { { "render", "--help" }, 0, true, "usage: quillmere-cli render" },
        { { "preset", "-h" }, 0, true, "usage: quillmere-cli preset" },
        { { "--version" }, 0, true, "quillmere-cli " },
        { { "frobnicate" }, 2, false, "quillmere-cli: unknown command 'frobnicate'" },
        { { "render" }, 2, false, "quillmere-cli: render needs an output file" },
        { { "pattern", "--root", "200" }, 2, false, "quillmere-cli: invalid --root '200'" },
        { { "state", "show", path ("missing.state") }, 1, false, "quillmere-cli: cannot read file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        const auto run = runCliApart (c.arguments);
        EXPECT_EQ (run.exitCode, c.exitCode);

        const auto& wanted = c.toStdout ? run.out : run.err;
        const auto& other = c.toStdout ? run.err : run.out;
        EXPECT_TRUE (wanted.startsWith (c.begins)) << "stdout:\n" << run.out << "stderr:\n" << run.err;
        // The stream that is not expected must stay completely empty.
        EXPECT_TRUE (other.isEmpty()) << "stdout:\n" << run.out << "stderr:\n" << run.err;

        // A mistake is one line on stderr; the bare run is excluded because it prints the whole
        // help there.
        if (! c.toStdout && ! c.arguments.isEmpty())
        {
            EXPECT_EQ (juce::StringArray::fromLines (run.err.trimEnd()).size(), 1) << run.err;
        }
    }

    // The help printed on stderr for a bare run must match --help's stdout byte for byte.
    EXPECT_EQ (runCliApart ({}).err, help.out) << "without a command, the same help";
}

// Every option's description, and each of its continued lines, starts in
// one column in every command's help, the shared --preset, --state and --set
// included.
TEST_F (CliTest, OptionDescriptionsStartInOneColumn)
{
    const char* const commands[] = { "params", "state", "pattern", "render", "export-midi", "presets", "preset", "snapshot", "tuning" };

    std::map<int, juce::StringArray> columns;  // column -> where it was found
    int options = 0;

    for (const auto* command : commands)
    {
        const auto run = runCliApart ({ command, "--help" });
        ASSERT_EQ (run.exitCode, 0) << command;

        bool inOption = false;
        for (const auto& line : juce::StringArray::fromLines (run.out))
        {
            // An option line starts with two spaces and a dash. A line indented by four spaces
            // continues the option only right after an option or continued line; any other line
            // ends it.
            const bool optionLine = line.startsWith ("  -");
            const bool continued = inOption && line.startsWith ("    ");
            inOption = optionLine || continued;

            if (optionLine)
            {
                // The name and its value end at the first gap of two spaces.
                const auto gap = line.indexOf (2, "  ");
                // The search for the gap starts at index 2 to skip the leading indent; a gap at 2
                // or less means there is no option name before it.
                ASSERT_GT (gap, 2) << "no gap after the option in " << command << ": " << line;
                const auto description = line.substring (gap);
                // The column is the gap plus the spaces that follow it. For "  -o FILE    write",
                // the gap is at 9 and four spaces follow, so the column is 13.
                columns[gap + description.length() - description.trimStart().length()].add (juce::String (command) + ": " + line);
                ++options;
            }
            else if (continued)
            {
                // For a continued line, the column is simply how far it is indented.
                columns[line.length() - line.trimStart().length()].add (juce::String (command) + ": " + line);
            }
        }
    }

    EXPECT_GT (options, 20) << "the option lines were found";
    // Exactly one key in the map means one column. On failure, the message lists each column found
    // together with the lines that use it.
    EXPECT_EQ (columns.size(), 1u) << [&columns]
    {
        juce::String where;
        for (const auto& [column, lines] : columns)
            where << "column " << column << ":\n  " << lines.joinIntoString ("\n  ") << "\n";
        return where;
    }();
}

// A file name that begins with "-" follows "--", after which nothing is an
// option; the value of an option is the next word, whatever it begins with.
TEST_F (CliTest, AfterTwoDashesEveryWordIsAnArgument)
{
    // The tool runs in the test folder, so the relative name "-dashed.state" is created there; as
    // the value of -o, a name starting with a dash is accepted.
    const auto write = runCliApart ({ "state", "--set", "steps=21", "-o", "-dashed.state" }, std::nullopt, folder);
    ASSERT_EQ (write.exitCode, 0) << write.err;
    ASSERT_TRUE (folder.getChildFile ("-dashed.state").existsAsFile());

    // Before "--" it is an option, and no option of that name exists.
    const auto refused = runCliApart ({ "state", "show", "-dashed.state" }, std::nullopt, folder);
    // Exit code 2 marks a usage mistake, and nothing reaches stdout.
    EXPECT_EQ (refused.exitCode, 2);
    EXPECT_TRUE (refused.out.isEmpty()) << refused.out;

    // "--" may come before or after "show": the word "show" is still taken as the subcommand, and
    // only option parsing stops.
    for (const auto& arguments : { juce::StringArray { "state", "show", "--", "-dashed.state" },
                                   juce::StringArray { "state", "--", "show", "-dashed.state" } })
    {
        const auto shown = runCliApart (arguments, std::nullopt, folder);
        EXPECT_EQ (shown.exitCode, 0) << arguments.joinIntoString (" ") << "\n" << shown.err;

        juce::StringArray steps;
        for (const auto& line : juce::StringArray::fromLines (shown.out))
            if (line.startsWith ("steps "))
                steps = juce::StringArray::fromTokens (line, false);
        steps.removeEmptyStrings();
        EXPECT_EQ (steps, juce::StringArray ({ "steps", "21", "21" })) << arguments.joinIntoString (" ") << "\n" << shown.out;
    }
}
