#include "BareXServer.h"
#include "StressHarness.h"

#include <iostream>

// quillmere-stress --format vst3|lv2 [--seconds S] [--seed N] [--no-editor]
// Exit code 0 when the plug-in came through unharmed, 1 with the faults listed.
int main (int argc, char** argv)
{
    const BareXServer xServer;
    juce::ScopedJuceInitialiser_GUI juce;

    StressOptions options;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String argument (argv[i]);
        const juce::String next (i + 1 < argc ? argv[i + 1] : "");

        if (argument == "--format" && (next == "vst3" || next == "lv2"))
            options.format = next == "vst3" ? PluginFormat::vst3 : PluginFormat::lv2, ++i;
        else if (argument == "--seconds" && next.getDoubleValue() > 0.0)
            options.seconds = next.getDoubleValue(), ++i;
        else if (argument == "--seed" && next.containsOnly ("0123456789") && next.isNotEmpty())
            options.seed = static_cast<std::uint32_t> (next.getLargeIntValue()), ++i;
        else if (argument == "--no-editor")
            options.withEditor = false;
        else
        {
            std::cerr << "usage: quillmere-stress --format vst3|lv2 [--seconds S] [--seed N] [--no-editor]\n";
            return 2;
        }
    }

    const auto format = getFormatName (options.format);
    juce::StringArray faults;

    if (const auto problem = checkDeterminism (options.format, options.seed); problem.isNotEmpty())
        faults.add ("determinism: " + problem);
    else
        std::cout << format << ": the same script played twice gave identical output" << std::endl;

    const auto report = runStress (options);
    faults.addArray (report.faults);

    std::cout << format << ": " << report.blocks << " blocks, " << report.samples << " samples at "
              << report.sampleRates << " sample rates, " << report.automationChanges << " automation changes, "
              << report.stateRoundTrips << " state round trips, " << report.editorOpenings << " editor openings, "
              << report.allocationsInProcessing << " allocations in the instrument's processing and "
              << report.allocationsAroundProcessing << " in the framework around it on the audio thread, peak "
              << juce::String (report.peak, 3) << std::endl;

    for (const auto& fault : faults)
        std::cout << "FAULT: " << fault << std::endl;

    return faults.isEmpty() ? 0 : 1;
}
