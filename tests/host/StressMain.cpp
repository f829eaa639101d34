/*
 * Command-line driver for the stress harness. It takes the seed from QUILLMERE_STRESS_SEED, then
 * lets the arguments override it and set the other options. It runs checkDeterminism and then
 * runStress, gathers the faults of both, and prints the totals and each fault. A failing run ends
 * with a replay command and exit code 1; a clean run exits 0, and a bad seed or argument exits 2.
 */
#include "BareXServer.h"
#include "StressHarness.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <optional>

namespace
{
// Printed to stderr whenever the environment seed or any argument is rejected.
const char* const usage =
    "usage: quillmere-stress --format vst3|lv2 [--plugin instrument|midi] [--seconds S] [--seed N] [--rate R] [--no-editor]\n"
    "\n"
    "Hosts the built plug-in the hard way and reports every fault; exit code 0\n"
    "when it came through unharmed, 1 with the faults listed.\n"
    "  --plugin P   the instrument (default) or Quillmere MIDI\n"
    "  --seconds S  of abuse, spread over the five sample rates (default 20)\n"
    "  --seed N     the seed every random choice derives from (default 1, or the\n"
    "               environment variable QUILLMERE_STRESS_SEED)\n"
    "  --rate R     run only the stretch at R Hz (22050, 44100, 48000, 96000 or\n"
    "               192000), with the same input it gets in a whole run\n"
    "  --no-editor  never open the editor (no X display needed)\n"
    "\n"
    "Each stretch is announced with its seed before it starts, and a failing run\n"
    "ends with the command that replays it: the same --seed gives the same block\n"
    "sizes, MIDI, automation values and pauses (how the threads interleave is\n"
    "up to the scheduler).\n";

// Accepts only 1 to 10 decimal digits whose value fits 32 bits. Checking the length first keeps
// the 64-bit parse from overflowing. For example, "4294967296" passes the digit checks but exceeds
// 0xffffffff, giving nullopt; "" and "-1" fail the character checks.
std::optional<std::uint32_t> parseSeed (const juce::String& text)
{
    if (text.isEmpty() || text.length() > 10 || ! text.containsOnly ("0123456789") || text.getLargeIntValue() > 0xffffffffLL)
        return std::nullopt;
    return static_cast<std::uint32_t> (text.getLargeIntValue());
}
} // namespace

int main (int argc, char** argv)
{
    // Declared before the JUCE initialiser, so it is destroyed after it and spans the whole JUCE
    // lifetime.
    const BareXServer xServer;
    juce::ScopedJuceInitialiser_GUI juce;

    StressOptions options;
    // Applied before the arguments are read, so a --seed argument overrides the environment.
    if (const auto fromEnvironment = juce::SystemStats::getEnvironmentVariable ("QUILLMERE_STRESS_SEED", {}); fromEnvironment.isNotEmpty())
    {
        const auto seed = parseSeed (fromEnvironment);
        if (! seed)
        {
            std::cerr << "QUILLMERE_STRESS_SEED is not a seed: " << fromEnvironment << "\n" << usage;
            return 2;
        }
        options.seed = *seed;
    }

    // Each option that takes a value consumes it with the comma-expression ++i. A repeated option
    // overwrites the earlier one.
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        // Empty when the option is the last argument, so its value check fails and the usage exits
        // 2.
        const juce::String next (i + 1 < argc ? argv[i + 1] : "");

        // A value that fails its check falls through to the usage. "--seconds 0" or "--seconds
        // abc" parses to 0.0 and is rejected, and --rate must equal one of stressSampleRates
        // exactly.
        if (argument == "--format" && (next == "vst3" || next == "lv2"))
            options.format = next == "vst3" ? PluginFormat::vst3 : PluginFormat::lv2, ++i;
        else if (argument == "--plugin" && (next == "instrument" || next == "midi"))
            options.product = next == "midi" ? Product::midiOutput : Product::instrument, ++i;
        else if (argument == "--seconds" && next.getDoubleValue() > 0.0)
            options.seconds = next.getDoubleValue(), ++i;
        else if (argument == "--seed" && parseSeed (next))
            options.seed = *parseSeed (next), ++i;
        else if (argument == "--rate" && std::find (std::begin (stressSampleRates), std::end (stressSampleRates), next.getDoubleValue()) != std::end (stressSampleRates))
            options.onlyRate = next.getDoubleValue(), ++i;
        else if (argument == "--no-editor")
            options.withEditor = false;
        else
        {
            std::cerr << usage;
            return 2;
        }
    }

    // For example, the MIDI product in VST3 is labelled "Quillmere MIDI " followed by
    // getFormatName's text.
    const auto format = (options.product == Product::midiOutput ? "Quillmere MIDI " : "") + getFormatName (options.format);
    // Carries --plugin midi so the replay command hosts the same product.
    auto formatOption = juce::String (options.format == PluginFormat::vst3 ? "vst3" : "lv2");
    if (options.product == Product::midiOutput)
        formatOption << " --plugin midi";
    std::cout << format << ": seed " << options.seed << std::endl;

    juce::StringArray faults;

    // The determinism check plays its own script from the seed; it does not
    // depend on the rate, so a replay of one stretch plays it as well.
    if (const auto problem = checkDeterminism (options.product, options.format, options.seed); problem.isNotEmpty())
        faults.add ("determinism: " + problem);
    else
        std::cout << format << ": the same script played twice gave identical output" << std::endl;

    // Runs even when the determinism check found a fault; both sets of faults are reported
    // together.
    const auto report = runStress (options);
    faults.addArray (report.faults);

    std::cout << format << ": " << report.blocks << " blocks, " << report.samples << " samples at "
              << report.sampleRates << " sample rates, " << report.automationChanges << " automation changes, "
              << report.stateRoundTrips << " state round trips, " << report.editorOpenings << " editor openings, "
              << report.allocationsInProcessing << " allocations in the instrument's processing and "
              << report.allocationsAroundProcessing << " in the framework around it on the audio thread, peak "
              << juce::String (report.peak, 3)
              << (options.product == Product::midiOutput ? ", " + juce::String (report.notesSent) + " notes sent as MIDI" : juce::String())
              << std::endl;

    for (const auto& fault : faults)
        std::cout << "FAULT: " << fault << std::endl;

    if (faults.isEmpty())
        return 0;

    // Where to start looking again: the whole run, or the stretch of the first fault.
    juce::String replay = "quillmere-stress --format " + formatOption + " --seconds " + juce::String (options.seconds)
                          + " --seed " + juce::String (options.seed);
    // A firstFaultRate of 0.0 adds no --rate, so the replay covers the whole run.
    if (report.firstFaultRate != 0.0)
        replay << " --rate " << juce::String (report.firstFaultRate);
    if (! options.withEditor)
        replay << " --no-editor";
    std::cout << format << ": FAILED with seed " << options.seed << "; replay with: " << replay << std::endl;
    return 1;
}
