#include "StressHarness.h"

#include "support/AllocationCounter.h"
#include "support/MidiStorm.h"

#include <array>
#include <atomic>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr int maximumBlockSize = 8192;

// The seed of one random stream of one stretch: the same run seed, stretch
// and stream always give the same seed, whatever ran before.
enum class Stream { audio, automation, pauses };

std::uint32_t streamSeed (std::uint32_t runSeed, int stretch, Stream stream)
{
    std::seed_seq sequence { runSeed, static_cast<std::uint32_t> (stretch), static_cast<std::uint32_t> (stream) };
    std::uint32_t seed = 0;
    sequence.generate (&seed, &seed + 1);
    return seed;
}

// The instrument's own processing as the plug-in binary's symbol table names
// it. Allocations with it on the stack are the instrument's; the others belong
// to the framework around it (format wrapper, message queue, hosting code).
const std::string instrumentProcessBlock = "_ZN23QuillmereAudioProcessor12processBlockERN4juce11AudioBufferIfEERNS0_10MidiBufferE";

// The bundle whose symbols are watched: the instrument's, or the MIDI plug-in's.
const char* bundleName (Product product, PluginFormat format)
{
    if (product == Product::midiOutput)
        return format == PluginFormat::vst3 ? "Quillmere MIDI.vst3" : "Quillmere MIDI.lv2";
    return format == PluginFormat::vst3 ? "Quillmere.vst3" : "Quillmere.lv2";
}

// The loudest the chain can legitimately get, stage by stage: a voice peaks at
// 0.34 of full scale, the resonant filter lifts that by at most its Q (6.25,
// then about 1.2 in the second stage), 24 such voices sum before the
// polyphony gain (1/sqrt(24), smoothed, so a burst of note-ons overshoots it
// for a few milliseconds), delay feedback of 0.88 piles echoes up to 1/(1 -
// 0.88) times, the reverb adds its tail and the output stage up to +6 dB. That
// product is a few hundred; the abuse here has been seen at about 35. A
// recursive stage that has gone unstable grows geometrically and passes any
// such figure within a block, so the bound sits above the chain's ceiling.
constexpr float sampleBound = 1000.0f;

// Block sizes as hosts produce them: a steady size for a while, then a stretch
// where every block differs, with 1 and the maximum turning up on purpose.
class BlockSizes
{
public:
    explicit BlockSizes (std::mt19937& r) : random (r) {}

    int next()
    {
        if (--remaining <= 0)
        {
            remaining = std::uniform_int_distribution<int> (8, 64) (random);
            changing = ! changing;
            steady = pick();
        }
        return changing ? pick() : steady;
    }

private:
    int pick()
    {
        switch (std::uniform_int_distribution<int> (0, 9) (random))
        {
            case 0: return 1;
            case 1: return maximumBlockSize;
            case 2: return std::uniform_int_distribution<int> (2, 32) (random);
            default: return std::uniform_int_distribution<int> (1, maximumBlockSize) (random);
        }
    }

    std::mt19937& random;
    int remaining = 0, steady = 512;
    bool changing = true;
};

// A normalised value as a host might send it: mostly inside 0 ... 1, sometimes
// beyond either end, now and then something absurd. Every format's interface
// carries any float.
float hostValue (std::mt19937& random)
{
    const auto roll = std::uniform_int_distribution<int> (0, 99) (random);
    if (roll < 85)
        return std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
    if (roll < 95)
        return std::uniform_real_distribution<float> (-0.5f, 1.5f) (random);

    constexpr float absurd[] { 0.0f, 1.0f, -1.0e6f, 1.0e6f, std::numeric_limits<float>::infinity(),
                               -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN() };
    return absurd[std::uniform_int_distribution<size_t> (0, std::size (absurd) - 1) (random)];
}

std::vector<juce::AudioProcessorParameter*> parameterList (juce::AudioPluginInstance& instance)
{
    std::vector<juce::AudioProcessorParameter*> list;
    for (const auto& [name, parameter] : instrumentParameters (instance))
        list.push_back (parameter);
    return list;
}

// What one block's output looked like; the worst seen is kept.
struct OutputCheck
{
    float peak = 0.0f;
    bool finite = true;

    void inspect (const juce::AudioBuffer<float>& buffer)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const auto* samples = buffer.getReadPointer (channel);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                if (! std::isfinite (samples[i]))
                    finite = false;
                else
                    peak = std::max (peak, std::abs (samples[i]));
            }
        }
    }
};

juce::MemoryBlock saveState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock block;
    instance.getStateInformation (block);
    return block;
}

juce::String describeDifference (const juce::MemoryBlock& expected, const juce::MemoryBlock& actual)
{
    const auto* a = static_cast<const char*> (expected.getData());
    const auto* b = static_cast<const char*> (actual.getData());
    size_t at = 0;
    while (at < expected.getSize() && at < actual.getSize() && a[at] == b[at])
        ++at;

    const auto excerpt = [at] (const char* bytes, size_t size)
    {
        const auto from = at > 60 ? at - 60 : 0;
        return juce::String::fromUTF8 (bytes + from, static_cast<int> (std::min (size, at + 40) - from)).quoted();
    };
    return juce::String (expected.getSize()) + " and " + juce::String (actual.getSize()) + " bytes, first difference at "
           + juce::String (at) + ": " + excerpt (a, expected.getSize()) + " became " + excerpt (b, actual.getSize());
}

struct HostValue
{
    float normalised;
    juce::String text;
};

std::map<juce::String, HostValue> hostValues (juce::AudioPluginInstance& instance)
{
    std::map<juce::String, HostValue> values;
    for (const auto& [name, parameter] : instrumentParameters (instance))
        values[name] = { parameter->getValue(), parameter->getCurrentValueAsText() };
    return values;
}

// The first parameter that a restore moved. A value reads the same (a host may
// have sent a whole-number parameter a value between two steps, which comes
// back on the step), or lies within a few units in the last place of single
// precision. A NaN that a host wrote may come back as any value.
juce::String findMovedParameter (const std::map<juce::String, HostValue>& before, const std::map<juce::String, HostValue>& after)
{
    for (const auto& [name, value] : before)
    {
        const auto& now = after.at (name);
        const bool kept = std::isnan (value.normalised) ? true
                                                        : (now.text == value.text || std::abs (now.normalised - value.normalised) <= 1.0e-6f);
        if (! kept)
            return name + " from " + value.text + " (" + juce::String (value.normalised, 9) + ") to " + now.text + " ("
                   + juce::String (now.normalised, 9) + ")";
    }
    return {};
}

// ---------------------------------------------------------------------------
// The audio thread: blocks of random sizes with MIDI storms, as fast as the
// plug-in can take them. Allocation counting covers the processBlock calls
// only; building the storm is the test's own business.
class AudioThread
{
public:
    // Note-ons sent minus note-offs, per channel and key. They carry over from
    // one stretch to the next: the note-offs of a release go out with the
    // first block after the next prepare.
    using NoteCounts = std::array<int, 16 * 128>;

    // With `counts`, the MIDI the plug-in hands back is its own output, and
    // checked (a host leaves an instrument's input in the buffer).
    AudioThread (juce::AudioPluginInstance& p, std::uint32_t seed, NoteCounts* counts)
        : plugin (p), random (seed), soundingNotes (counts) {}
    ~AudioThread() { stop(); }

    void start()
    {
        running = true;
        thread = std::thread ([this] { run(); });
    }

    void waitForBlocks (int count)
    {
        const auto target = blocks.load() + count;
        while (running && blocks.load() < target)
            std::this_thread::sleep_for (std::chrono::microseconds (100));
    }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<std::int64_t> blocks { 0 }, samples { 0 }, noteOns { 0 };
    std::atomic<int> allocationsInProcessing { 0 }, allocationsAround { 0 }, nonFiniteBlocks { 0 };
    // The first note-off the plug-in sent for a note it had not turned on, as
    // "channel key" with the audio thread's block number, or -1.
    std::atomic<std::int64_t> firstUnmatchedNoteOffBlock { -1 };
    std::atomic<int> firstUnmatchedNoteOff { 0 };
    std::atomic<float> peak { 0.0f };

    // Where the output first went wrong: the block's number in this thread's
    // sequence (which the seed fixes) and its size, or -1.
    std::atomic<std::int64_t> firstNonFiniteBlock { -1 }, firstOverBoundBlock { -1 };
    std::atomic<int> firstNonFiniteSize { 0 }, firstOverBoundSize { 0 };

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumOutputChannels()), maximumBlockSize);
        BlockSizes sizes (random);

        while (running)
        {
            const int size = sizes.next();
            buffer.setSize (buffer.getNumChannels(), size, false, false, true);
            buffer.clear();
            auto midi = makeMidiStorm (random, size, std::uniform_int_distribution<int> (0, 200) (random));

            const auto allBefore = allocation_counter::count.load();
            const auto pluginBefore = allocation_counter::countInWatchedCode.load();
            {
                CountAllocationsInScope counting;
                plugin.processBlock (buffer, midi);
            }
            allocationsInProcessing += allocation_counter::countInWatchedCode.load() - pluginBefore;
            allocationsAround += (allocation_counter::count.load() - allBefore)
                                 - (allocation_counter::countInWatchedCode.load() - pluginBefore);

            OutputCheck check;
            check.inspect (buffer);
            if (! check.finite && nonFiniteBlocks++ == 0)
            {
                firstNonFiniteBlock = blocks.load();
                firstNonFiniteSize = size;
            }
            if (check.peak > sampleBound && firstOverBoundBlock.load() < 0)
            {
                firstOverBoundBlock = blocks.load();
                firstOverBoundSize = size;
            }
            if (check.peak > peak.load())
                peak = check.peak;

            if (soundingNotes != nullptr)
                checkNotes (midi, *soundingNotes);

            ++blocks;
            samples += size;
        }
    }

    // What the plug-in sent: every note-off must end a note it turned on.
    void checkNotes (const juce::MidiBuffer& sent, NoteCounts& counts)
    {
        for (const auto event : sent)
        {
            const auto message = event.getMessage();
            const auto slot = static_cast<size_t> ((message.getChannel() - 1) * 128 + message.getNoteNumber());
            if (message.isNoteOn())
            {
                ++counts[slot];
                ++noteOns;
            }
            else if (message.isNoteOff() && counts[slot]-- == 0 && firstUnmatchedNoteOffBlock.load() < 0)
            {
                firstUnmatchedNoteOff = static_cast<int> (slot);
                firstUnmatchedNoteOffBlock = blocks.load();
            }
        }
    }

    juce::AudioPluginInstance& plugin;
    std::mt19937 random;
    NoteCounts* soundingNotes;
    std::atomic<bool> running { false };
    std::thread thread;
};

// Automation from a thread of its own, as a host's automation or a control
// surface writes it. It can be held still while the state is compared.
class AutomationThread
{
public:
    AutomationThread (juce::AudioPluginInstance& instance, std::uint32_t seed)
        : parameters (parameterList (instance)), random (seed)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AutomationThread()
    {
        running = false;
        thread.join();
    }

    void hold()
    {
        holdRequested = true;
        while (! holding)
            std::this_thread::yield();
    }

    void release() { holdRequested = false; }

    std::atomic<std::int64_t> changes { 0 };

private:
    void run()
    {
        std::uniform_int_distribution<size_t> which (0, parameters.size() - 1);
        std::uniform_int_distribution<int> pause (0, 1500);

        while (running)
        {
            if (holdRequested)
            {
                holding = true;
                std::this_thread::sleep_for (std::chrono::microseconds (200));
                continue;
            }
            holding = false;

            parameters[which (random)]->setValue (hostValue (random));
            ++changes;
            std::this_thread::sleep_for (std::chrono::microseconds (pause (random)));
        }
    }

    std::vector<juce::AudioProcessorParameter*> parameters;
    std::mt19937 random;
    std::atomic<bool> running { true }, holdRequested { false }, holding { false };
    std::thread thread;
};

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// A host reloading a project while the song plays: the state goes in, the
// audio thread delivers what the restore changed, and the state is saved again.
juce::MemoryBlock restoreAndSave (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& state, AudioThread& audio)
{
    plugin.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    audio.waitForBlocks (2);
    pumpMessages (5);
    return saveState (plugin);
}
} // namespace

StressReport runStress (const StressOptions& options)
{
    StressReport report;
    auto hosted = loadHostedPlugin (options.product, options.format, stressSampleRates[0], maximumBlockSize);
    if (hosted.instance == nullptr)
    {
        report.faults.add ("the plug-in did not load: " + hosted.error);
        return report;
    }

    auto& plugin = *hosted.instance;
    if (allocation_counter::isCountingAvailable()
        && ! allocation_counter::watchFunctions (bundleName (options.product, options.format), { instrumentProcessBlock }))
        report.faults.add ("the instrument's processBlock was not found in the loaded plug-in; its allocations cannot be told apart");

    const bool withEditor = options.withEditor && juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty()
                            && plugin.hasEditor();
    if (options.withEditor && ! withEditor)
        report.faults.add ("no editor could be opened (DISPLAY is not set or the plug-in has none)");

    AudioThread::NoteCounts soundingNotes {};
    const auto segmentMs = juce::roundToInt (options.seconds * 1000.0 / static_cast<double> (std::size (stressSampleRates)));

    // Each stretch starts from the plug-in's first state, not from where the
    // automation of the stretches before left it, so that one replayed alone
    // meets the same instrument.
    const auto initialState = saveState (plugin);

    const auto addFault = [&report] (double rate, const juce::String& fault)
    {
        if (report.firstFaultRate == 0.0)
            report.firstFaultRate = rate;
        report.faults.add (fault);
    };

    for (int stretch = 0; stretch < static_cast<int> (std::size (stressSampleRates)); ++stretch)
    {
        const auto rate = stressSampleRates[stretch];
        if (options.onlyRate != 0.0 && rate != options.onlyRate)
            continue;

        // Printed before the stretch begins, so that even a crash shows where
        // it happened and how to play that stretch again.
        std::cout << "stress: " << juce::String (rate) << " Hz stretch (seed " << options.seed << ", replay with --seed "
                  << options.seed << " --rate " << juce::String (rate) << ")" << std::endl;

        // Hosts stop the audio before preparing again at another rate.
        plugin.releaseResources();
        plugin.setStateInformation (initialState.getData(), static_cast<int> (initialState.getSize()));
        plugin.setPlayConfigDetails (0, plugin.getTotalNumOutputChannels(), rate, maximumBlockSize);
        plugin.prepareToPlay (rate, maximumBlockSize);
        ++report.sampleRates;

        std::mt19937 random (streamSeed (options.seed, stretch, Stream::pauses));
        AutomationThread automation (plugin, streamSeed (options.seed, stretch, Stream::automation));
        AudioThread audio (plugin, streamSeed (options.seed, stretch, Stream::audio),
                           options.product == Product::midiOutput ? &soundingNotes : nullptr);
        audio.start();

        const auto where = [&rate] (int round) { return "at " + juce::String (rate) + " Hz, round " + juce::String (round) + ": "; };
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (segmentMs);
        int round = 0;
        while (juce::Time::getMillisecondCounter() < end)
        {
            // The state as a host saves it with a project while the song plays;
            // restored at once, it must save to the same bytes.
            // Changes the automation made just before it was held reach the
            // processor with the next blocks; the comparison waits for them.
            automation.hold();
            audio.waitForBlocks (2);
            const auto valuesBefore = hostValues (plugin);
            const auto saved = saveState (plugin);
            const auto restored = restoreAndSave (plugin, saved, audio);
            const auto valuesAfter = hostValues (plugin);
            const auto restoredAgain = restoreAndSave (plugin, restored, audio);
            automation.release();
            ++report.stateRoundTrips;

            // A restore puts every parameter back where it was saved, up to the
            // last unit of a single-precision value that it settles on, and a
            // state that has been restored once comes back byte for byte.
            if (report.faults.size() < 20)
            {
                if (const auto moved = findMovedParameter (valuesBefore, valuesAfter); moved.isNotEmpty())
                    addFault (rate, where (round) + "a restore moved " + moved);

                if (restoredAgain != restored)
                    addFault (rate, where (round) + "a restored state saved differently after a second restore: "
                                        + describeDifference (restored, restoredAgain));
            }

            if (withEditor && round % 2 == 0)
            {
                std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
                if (editor == nullptr)
                {
                    addFault (rate, where (round) + "createEditorIfNeeded returned nothing");
                }
                else
                {
                    editor->addToDesktop (0);
                    editor->setVisible (true);
                    pumpMessages (std::uniform_int_distribution<int> (30, 250) (random));

                    // JUCE 7.0.5's XEmbedComponent (the LV2 host's frame for a
                    // plug-in's window) answers a ConfigureNotify with a callAsync
                    // that holds a raw `this`; deleting the frame before that
                    // message runs crashes the host. Hidden first and drained,
                    // the frame has nothing pending when it goes. On a loaded
                    // machine the server's notifications arrive late: 50 ms
                    // of draining let the frame die first in most runs, 300 ms
                    // in none seen.
                    editor->setVisible (false);
                    pumpMessages (300);
                    editor.reset();
                    ++report.editorOpenings;
                }
            }

            pumpMessages (std::uniform_int_distribution<int> (20, 120) (random));
            ++round;
        }

        audio.stop();
        report.automationChanges += automation.changes;
        report.blocks += audio.blocks;
        report.samples += audio.samples;
        report.allocationsInProcessing += audio.allocationsInProcessing;
        report.allocationsAroundProcessing += audio.allocationsAround;
        report.peak = std::max (report.peak, audio.peak.load());
        report.notesSent += audio.noteOns;

        if (audio.firstUnmatchedNoteOffBlock.load() >= 0)
            addFault (rate, "at " + juce::String (rate) + " Hz the plug-in sent a note-off for channel "
                                + juce::String (audio.firstUnmatchedNoteOff.load() / 128 + 1) + ", key "
                                + juce::String (audio.firstUnmatchedNoteOff.load() % 128) + ", which it had not turned on, in the audio thread's block "
                                + juce::String (audio.firstUnmatchedNoteOffBlock.load()));

        if (audio.nonFiniteBlocks > 0)
            addFault (rate, juce::String (audio.nonFiniteBlocks.load()) + " blocks at " + juce::String (rate)
                                + " Hz held NaN or infinite samples, the first the audio thread's block "
                                + juce::String (audio.firstNonFiniteBlock.load()) + " (" + juce::String (audio.firstNonFiniteSize.load()) + " samples)");
        if (audio.firstOverBoundBlock.load() >= 0)
            addFault (rate, "at " + juce::String (rate) + " Hz a sample reached " + juce::String (audio.peak.load()) + ", beyond "
                                + juce::String (sampleBound) + ", first in the audio thread's block "
                                + juce::String (audio.firstOverBoundBlock.load()) + " (" + juce::String (audio.firstOverBoundSize.load()) + " samples)");
    }

    plugin.releaseResources();

    if (report.sampleRates == 0)
        report.faults.add ("no stretch at " + juce::String (options.onlyRate) + " Hz: the rates are 22050, 44100, 48000, 96000 and 192000");
    if (allocation_counter::isCountingAvailable() && report.allocationsInProcessing > 0)
        report.faults.add (juce::String (report.allocationsInProcessing) + " allocations inside the instrument's processBlock on the audio thread");

    return report;
}

// ---------------------------------------------------------------------------

namespace
{
struct ScriptResult
{
    std::vector<std::uint64_t> blockHashes;  // FNV-1a over each block's output bytes
    std::vector<int> blockSizes;
    juce::String problem;
};

ScriptResult playScript (Product product, PluginFormat format, std::uint32_t seed)
{
    ScriptResult result;
    auto hosted = loadHostedPlugin (product, format, 48000.0, maximumBlockSize);
    if (hosted.instance == nullptr)
    {
        result.problem = "the plug-in did not load: " + hosted.error;
        return result;
    }

    auto& plugin = *hosted.instance;
    plugin.prepareToPlay (48000.0, maximumBlockSize);
    const auto parameters = parameterList (plugin);
    const auto initialState = saveState (plugin);

    std::mt19937 random (seed);
    BlockSizes sizes (random);
    juce::AudioBuffer<float> buffer (juce::jmax (2, plugin.getTotalNumOutputChannels()), maximumBlockSize);

    for (int block = 0; block < 300; ++block)
    {
        if (block % 7 == 3)
            for (int change = 0; change < 4; ++change)
                parameters[std::uniform_int_distribution<size_t> (0, parameters.size() - 1) (random)]->setValue (
                    std::uniform_real_distribution<float> (-0.2f, 1.2f) (random));

        if (block == 150)
            plugin.setStateInformation (initialState.getData(), static_cast<int> (initialState.getSize()));

        const int size = sizes.next();
        buffer.setSize (buffer.getNumChannels(), size, false, false, true);
        buffer.clear();
        auto midi = makeMidiStorm (random, size, std::uniform_int_distribution<int> (0, 24) (random));
        plugin.processBlock (buffer, midi);

        std::uint64_t hash = 14695981039346656037ull;
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            const auto* bytes = reinterpret_cast<const std::uint8_t*> (buffer.getReadPointer (channel));
            for (size_t i = 0; i < static_cast<size_t> (size) * sizeof (float); ++i)
                hash = (hash ^ bytes[i]) * 1099511628211ull;
        }
        for (const auto event : midi)
        {
            const auto position = static_cast<std::uint32_t> (event.samplePosition);
            const auto* bytes = reinterpret_cast<const std::uint8_t*> (&position);
            for (size_t i = 0; i < sizeof (position); ++i)
                hash = (hash ^ bytes[i]) * 1099511628211ull;
            for (int i = 0; i < event.numBytes; ++i)
                hash = (hash ^ event.data[i]) * 1099511628211ull;
        }
        result.blockHashes.push_back (hash);
        result.blockSizes.push_back (size);
    }

    plugin.releaseResources();
    return result;
}
} // namespace

juce::String checkDeterminism (Product product, PluginFormat format, std::uint32_t seed)
{
    const auto first = playScript (product, format, seed);
    if (first.problem.isNotEmpty())
        return first.problem;

    const auto second = playScript (product, format, seed);
    if (second.problem.isNotEmpty())
        return second.problem;

    for (size_t block = 0; block < first.blockHashes.size(); ++block)
        if (block >= second.blockHashes.size() || first.blockSizes[block] != second.blockSizes[block]
            || first.blockHashes[block] != second.blockHashes[block])
            return "two fresh instances given the same input produced different output, first in script block "
                   + juce::String (static_cast<int> (block)) + " of " + juce::String (static_cast<int> (first.blockHashes.size()))
                   + " (" + juce::String (first.blockSizes[block]) + " samples, seed " + juce::String (seed) + ")";

    return {};
}
