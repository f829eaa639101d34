/*
 * Runs the snapshot command: it parses the page, size, note and length options, plays the
 * configured processor at a fixed 48000 Hz in 512-sample blocks while refreshing the editor at the
 * pace of its timer, then draws the editor into an image and writes it as PNG. Every check that
 * needs no audio, from the page name and size ranges to the output folder and DISPLAY, runs before
 * the processor is built. The editor is held in a unique_ptr that is reset before the processor
 * goes.
 */
#include "Commands.h"

#include "CliError.h"
#include "ProcessorSetup.h"
#include "RenderInput.h"

#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"

#include <cstdlib>

// The defaults and ranges here are the ones passed to parseSize and used for --seconds in
// runSnapshotCommand.
const char* const snapshotHelp =
    "usage: quillmere-cli snapshot --page NAME -o FILE.png [options] [--preset NAME | --state FILE] [--scl FILE [--kbm FILE]] [--set ID=VALUE ...]\n"
    "\n"
    "Plays the instrument for a while, opens its editor on one page and writes a\n"
    "picture of it. Needs an X display; on a headless machine run it under\n"
    "xvfb-run -a.\n"
    "  --page NAME           core, waves, geometry, sequences, chaos, bitwise,\n"
    "                        oscilloscope, synth-fx, env or filter\n"
    "  -o, --output FILE     the PNG file to write (required)\n"
    "  --width W             window width, 885 to 1770 (default 1180)\n"
    "  --height H            window height, 579 to 1158 (default 772)\n"
    "  --notes LIST          NOTE:START:END[:VELOCITY],... as for render\n"
    "                        (default 60:0:60:100, a key held throughout so\n"
    "                        that the pattern is playing)\n"
    "  --seconds S           how long the instrument plays before the\n"
    "                        picture (default 2)\n"
    "%PROCESSOR_OPTIONS%";

const juce::StringArray snapshotValueOptions = withProcessorValueOptions ({ "-o", "--output", "--page", "--width", "--height", "--notes", "--seconds" });

namespace
{
using Page = QuillmereAudioProcessorEditor::Page;

// The matching name's position is cast to Page, so the array must list the pages in the enum's
// order and hold at least numPages names.
Page parsePage (const juce::String& name)
{
    const char* const names[] = { "core", "waves", "geometry", "sequences", "chaos", "bitwise",
                                  "oscilloscope", "synth-fx", "env", "filter" };

    for (int index = 0; index < QuillmereAudioProcessorEditor::numPages; ++index)
        if (name == names[index])
            return static_cast<Page> (index);

    throw UsageError (("unknown --page '" + name + "': expected core, waves, geometry, sequences, chaos, bitwise, "
                       "oscilloscope, synth-fx, env or filter").toStdString());
}

int parseSize (const std::optional<juce::String>& text, const char* name, int fallback, int minimum, int maximum)
{
    if (! text)
        return fallback;

    // The value is read first but used only after the text has passed: digits only, not empty,
    // within range, so a sign or a unit such as "1200px" is refused.
    const int value = text->getIntValue();
    if (! text->trim().containsOnly ("0123456789") || text->trim().isEmpty() || value < minimum || value > maximum)
        throw UsageError ((juce::String ("invalid ") + name + " '" + *text + "': expected " + juce::String (minimum)
                           + " to " + juce::String (maximum)).toStdString());
    return value;
}
} // namespace

int runSnapshotCommand (Arguments& arguments)
{
    auto output = arguments.takeValue ("-o");
    if (! output)
        output = arguments.takeValue ("--output");

    const auto pageName = arguments.takeValue ("--page");
    const int width = parseSize (arguments.takeValue ("--width"), "--width", 1180, 885, 1770);
    const int height = parseSize (arguments.takeValue ("--height"), "--height", 772, 579, 1158);
    const auto notes = arguments.takeValue ("--notes");
    const auto secondsText = arguments.takeValue ("--seconds");
    const auto options = takeProcessorOptions (arguments);
    arguments.expectNoneLeft();

    if (! pageName)
        throw UsageError ("snapshot needs a page: --page NAME");
    if (! output)
        throw UsageError ("snapshot needs an output file: -o FILE.png");

    const auto page = parsePage (*pageName);
    const double seconds = secondsText ? secondsText->getDoubleValue() : 2.0;
    // Only digits and dots are accepted, and the value must lie above 0 and at most 600.
    if (secondsText && (! secondsText->trim().containsOnly ("0123456789.") || seconds <= 0.0 || seconds > 600.0))
        throw UsageError (("invalid --seconds '" + *secondsText + "': expected a number above 0, at most 600").toStdString());

    const auto target = fileFromArgument (*output);
    if (! target.getParentDirectory().isDirectory())
        throw CliError (("folder '" + target.getParentDirectory().getFullPathName() + "' does not exist").toStdString());

    // The editor is a desktop window's content; without an X server there is
    // no window system to build it for.
    const char* display = std::getenv ("DISPLAY");
    // An empty DISPLAY is treated the same as an unset one.
    if (display == nullptr || *display == 0)
        throw CliError ("snapshot needs an X display, and DISPLAY is not set; on a headless machine run it under "
                        "xvfb-run -a (Debian packages xvfb and xauth)");

    // The default holds note 60 for 60 s, longer than the default 2 s of play, so the pattern is
    // still running when the picture is taken.
    auto events = parseNoteList (notes.value_or ("60:0:60:100"));
    std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b) { return a.seconds < b.seconds; });

    auto processor = createConfiguredProcessor (options);
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    // The caller owns the editor; base deletes it, and the cast below only views it.
    std::unique_ptr<juce::AudioProcessorEditor> base (processor->createEditorIfNeeded());
    auto* editor = dynamic_cast<QuillmereAudioProcessorEditor*> (base.get());
    if (editor == nullptr)
        throw CliError ("the instrument did not create its editor");

    editor->setSize (width, height);
    editor->switchToPage (page);

    // Play, and let the editor's timer run every 33 ms of audio as it would
    // on screen, so that the trail and the live step are those of a session.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    size_t nextEvent = 0;
    // The length is truncated, and the loop runs whole blocks: 2 s gives 96000 samples and 188
    // blocks, 96256 samples in all.
    const auto totalSamples = static_cast<juce::int64> (seconds * sampleRate);
    double untilTick = 0.0;

    for (juce::int64 position = 0; position < totalSamples; position += blockSize)
    {
        midi.clear();
        for (; nextEvent < events.size(); ++nextEvent)
        {
            const auto sample = static_cast<juce::int64> (std::llround (events[nextEvent].seconds * sampleRate));
            if (sample >= position + blockSize)
                break;
            midi.addEvent (events[nextEvent].message, static_cast<int> (std::max<juce::int64> (0, sample - position)));
        }

        {
            // The processor's callback lock is held only for processBlock and released before the
            // editor reads from the processor.
            const juce::ScopedLock audioLock (processor->getCallbackLock());
            processor->processBlock (buffer, midi);
        }

        // A countdown in samples: starting at 0, the first block refreshes; each refresh adds
        // 0.033 × 48000 = 1584, so after it the balance runs 1072, 560, 48, -464 and the fourth
        // block refreshes again.
        untilTick -= blockSize;
        if (untilTick <= 0.0)
        {
            editor->refreshFromProcessor();
            untilTick += 0.033 * sampleRate;
        }
    }

    // A last refresh, so the picture shows the state after the final block rather than after the
    // last timer tick.
    editor->refreshFromProcessor();

    // The whole editor is drawn at scale 1, so the image is exactly width by height pixels.
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        throw CliError ("cannot encode the picture as PNG");

    writeFileOrThrow (target, png.getData(), png.getDataSize());

    base.reset();  // before the processor it belongs to

    std::cout << "wrote " << target.getFullPathName() << ": page " << *pageName << ", " << width << " x " << height << std::endl;
    return 0;
}
