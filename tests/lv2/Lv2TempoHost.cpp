// An LV2 host of the test's own, on lilv and nothing else (no JUCE, none of
// the instrument's code): it loads the built Quillmere MIDI bundle, plays one
// held key into it and reads the times of the note-ons it sends back.
//
// The question it answers is whether the step clock keeps the host's tempo
// between the blocks that carry a time:Position. LV2 hosts may send that
// object only when the position changes (a jump, a new tempo, start or stop),
// not in every block, so a plug-in that forgets the tempo at the end of the
// block it arrived in falls back to its default for the rest of the song.
// Here the position comes once, at the first block (90 bpm), and, where the
// tempo changes, once more at 5 s (140 bpm); every other block carries only
// the held key. A control run sends the position in every block, which
// today's wrapper handles, so the checks are known to be within reach.
//
// quillmere-lv2-tempo-host --bundle DIR.lv2 --uri PLUGIN_URI
//
// Exits 0 when every case passes, 1 on a failure, 77 when the bundle is not
// there to test.

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int exitPass = 0;
constexpr int exitFail = 1;
constexpr int exitSkip = 77;

constexpr double sampleRate = 48000.0;
constexpr std::int64_t totalFrames = 480000;   // 10 s
constexpr double firstBpm = 90.0;
constexpr double changedBpm = 140.0;
constexpr double changeSeconds = 5.0;
constexpr double quarterNotesPerStep = 0.25;    // the default rate, 1/16
constexpr int beatsPerBar = 4;
constexpr std::uint8_t heldKey = 60;
constexpr std::uint8_t heldVelocity = 100;

// The step clock counts whole samples against a fractional step length, so a
// step lands on the sample at or after its exact time.
constexpr double toleranceFrames = 1.0;

// printf into a string, with the compiler checking the arguments against the pattern.
[[gnu::format (printf, 1, 2)]] std::string format (const char* pattern, ...)
{
    std::va_list arguments;
    va_start (arguments, pattern);
    std::va_list again;
    va_copy (again, arguments);
    const int length = std::vsnprintf (nullptr, 0, pattern, arguments);
    va_end (arguments);

    std::string text (static_cast<std::size_t> (std::max (0, length)), '\0');
    std::vsnprintf (text.data(), text.size() + 1, pattern, again);
    va_end (again);
    return text;
}

double framesPerStep (double bpm) { return sampleRate * 60.0 / bpm * quarterNotesPerStep; }
double bpmOfStep (double frames) { return sampleRate * 60.0 * quarterNotesPerStep / frames; }

//==============================================================================
// urid:map and urid:unmap. The plug-in's message thread may map too, hence the lock.
class UridMap
{
public:
    UridMap()
    {
        map.handle = this;
        map.map = [] (LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*> (handle)->lookUp (uri); };
        unmap.handle = this;
        unmap.unmap = [] (LV2_URID_Unmap_Handle handle, LV2_URID urid) { return static_cast<UridMap*> (handle)->uriOf (urid); };
    }

    UridMap (const UridMap&) = delete;
    UridMap& operator= (const UridMap&) = delete;

    LV2_URID lookUp (const char* uri)
    {
        const std::lock_guard lock (mutex);

        if (const auto found = ids.find (uri); found != ids.end())
            return found->second;

        uris.emplace_back (uri);
        const auto id = static_cast<LV2_URID> (uris.size());  // 0 is reserved for "no URID"
        ids.emplace (uri, id);
        return id;
    }

    const char* uriOf (LV2_URID urid)
    {
        const std::lock_guard lock (mutex);
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    LV2_URID_Map map {};
    LV2_URID_Unmap unmap {};

private:
    std::mutex mutex;
    std::deque<std::string> uris;   // not a vector: the c_str()s handed out must stay where they are
    std::unordered_map<std::string, LV2_URID> ids;
};

// A buffer for one atom port, aligned as atoms must be (64 bits).
struct AtomBuffer
{
    explicit AtomBuffer (std::size_t bytes) : words ((bytes + 7) / 8) {}

    std::size_t capacity() const { return words.size() * sizeof (std::uint64_t); }
    LV2_Atom_Sequence* sequence() { return reinterpret_cast<LV2_Atom_Sequence*> (words.data()); }
    void* data() { return words.data(); }

    std::vector<std::uint64_t> words;
};

//==============================================================================
struct Case
{
    int blockSize = 512;
    std::optional<double> changeToBpm;   // a second position at the first block boundary at or after 5 s
    // The control: a position in every block, as JUCE's wrapper expects, so
    // the same checks pass whether or not the plug-in holds the tempo. Its
    // failing means the tempo is not taken from the host at all.
    bool positionInEveryBlock = false;

    std::string describe() const
    {
        return format ("block %d, %.0f bpm%s%s", blockSize, firstBpm,
                       changeToBpm ? format (", %.0f from 5 s", *changeToBpm).c_str() : "",
                       positionInEveryBlock ? ", position in every block (control)" : ", position only on a change");
    }

    std::int64_t changeFrame() const
    {
        const auto target = static_cast<std::int64_t> (changeSeconds * sampleRate);
        return (target + blockSize - 1) / blockSize * blockSize;
    }

    double bpmAt (std::int64_t frame) const
    {
        return changeToBpm && frame >= changeFrame() ? *changeToBpm : firstBpm;
    }

    // The beat the song has reached, as the host's transport would count it.
    double beatAt (std::int64_t frame) const
    {
        const auto beatsIn = [] (std::int64_t frames, double bpm) { return static_cast<double> (frames) / sampleRate * bpm / 60.0; };

        if (! changeToBpm || frame < changeFrame())
            return beatsIn (frame, firstBpm);

        return beatsIn (changeFrame(), firstBpm) + beatsIn (frame - changeFrame(), *changeToBpm);
    }

    bool sendsPositionAt (std::int64_t blockStart) const
    {
        return positionInEveryBlock || blockStart == 0 || (changeToBpm && blockStart == changeFrame());
    }
};

// The note-ons in a line of text: how many, the first, and how often each
// interval between neighbours occurs, "8000 x59 (90.00 bpm)" meaning 59
// intervals of 8000 frames, the step length at 90 bpm.
std::string describeNoteOns (const std::vector<std::int64_t>& noteOns)
{
    if (noteOns.empty())
        return "none";

    std::map<std::int64_t, int> intervals;

    for (std::size_t i = 1; i < noteOns.size(); ++i)
        ++intervals[noteOns[i] - noteOns[i - 1]];

    auto text = format ("%zu from frame %lld; intervals:", noteOns.size(), static_cast<long long> (noteOns.front()));

    for (const auto& [interval, count] : intervals)
        text += format (" %lld x%d (%.2f bpm)", static_cast<long long> (interval), count, bpmOfStep (static_cast<double> (interval)));

    return text;
}

// Checks that the note-ons in frames [begin, end) start between
// earliestAnchor and latestAnchor and then follow one step at `bpm` apart,
// with none missing and none extra: every step of the default pattern has an
// open gate (gate source "Fixed"), so each step is a note-on.
bool checkStretch (const std::string& label, const std::vector<std::int64_t>& noteOns,
                   std::int64_t begin, std::int64_t end, std::int64_t earliestAnchor, std::int64_t latestAnchor,
                   double bpm, std::vector<std::string>& failures)
{
    std::vector<std::int64_t> stretch;
    std::copy_if (noteOns.begin(), noteOns.end(), std::back_inserter (stretch),
                  [&] (std::int64_t frame) { return frame >= begin && frame < end; });

    const double period = framesPerStep (bpm);
    const auto expected = format ("%s: expected a note-on every %.3f frames (%.0f bpm) in frames %lld..%lld",
                                  label.c_str(), period, bpm, static_cast<long long> (begin), static_cast<long long> (end - 1));
    const auto measured = "measured " + describeNoteOns (stretch);
    std::printf ("  %s\n    %s\n", expected.c_str(), measured.c_str());

    if (stretch.empty())
    {
        failures.push_back (expected + ", measured none");
        return false;
    }

    const auto anchor = stretch.front();

    if (anchor < earliestAnchor || anchor > latestAnchor)
    {
        failures.push_back (expected + format (", the first at frame %lld", static_cast<long long> (earliestAnchor))
                            + (latestAnchor != earliestAnchor ? format (" ... %lld", static_cast<long long> (latestAnchor)) : "")
                            + "; " + measured);
        return false;
    }

    const auto expectedCount = static_cast<std::size_t> (std::floor (static_cast<double> (end - 1 - anchor) / period)) + 1;

    for (std::size_t k = 0; k < stretch.size(); ++k)
    {
        const double due = static_cast<double> (anchor) + static_cast<double> (k) * period;

        if (std::abs (static_cast<double> (stretch[k]) - due) > toleranceFrames)
        {
            failures.push_back (expected + format (", the note-on %zu steps after the first, due at frame %.1f, came at %lld; ",
                                                   k, due, static_cast<long long> (stretch[k]))
                                + measured);
            return false;
        }
    }

    if (stretch.size() != expectedCount)
    {
        failures.push_back (expected + format (", %zu of them; ", expectedCount) + measured);
        return false;
    }

    return true;
}

//==============================================================================
class Host
{
public:
    Host (LilvWorld* worldIn, const LilvPlugin* pluginIn) : world (worldIn), plugin (pluginIn)
    {
        midiEvent = urids.lookUp (LV2_MIDI__MidiEvent);
        atomChunk = urids.lookUp (LV2_ATOM__Chunk);
        atomInt = urids.lookUp (LV2_ATOM__Int);
        atomFloat = urids.lookUp (LV2_ATOM__Float);
        lv2_atom_forge_init (&forge, &urids.map);
    }

    // Features the plug-in declares as required that this host lacks.
    std::vector<std::string> missingFeatures()
    {
        const std::vector<const char*> provided { LV2_URID__map, LV2_URID__unmap, LV2_OPTIONS__options,
                                                  LV2_BUF_SIZE__boundedBlockLength };
        std::vector<std::string> missing;
        LilvNodes* required = lilv_plugin_get_required_features (plugin);

        LILV_FOREACH (nodes, i, required)
        {
            const char* uri = lilv_node_as_uri (lilv_nodes_get (required, i));

            if (std::none_of (provided.begin(), provided.end(), [&] (const char* p) { return std::strcmp (p, uri) == 0; }))
                missing.emplace_back (uri);
        }

        lilv_nodes_free (required);
        return missing;
    }

    // The note-on frames of one run, or a reason the run could not be made.
    std::optional<std::vector<std::int64_t>> run (const Case& testCase, std::string& error)
    {
        const auto blockSize = static_cast<std::int32_t> (testCase.blockSize);
        const auto rate = static_cast<float> (sampleRate);
        const auto sequenceBytes = static_cast<std::int32_t> (atomBufferBytes());

        // The JUCE wrapper refuses to start without bufsz:maxBlockLength
        // (and without urid:map, opts:options, bufsz:boundedBlockLength);
        // the rest are what a host usually tells as well.
        const LV2_Options_Option options[] {
            { LV2_OPTIONS_INSTANCE, 0, urids.lookUp (LV2_BUF_SIZE__minBlockLength), sizeof (std::int32_t), atomInt, &one },
            { LV2_OPTIONS_INSTANCE, 0, urids.lookUp (LV2_BUF_SIZE__maxBlockLength), sizeof (std::int32_t), atomInt, &blockSize },
            { LV2_OPTIONS_INSTANCE, 0, urids.lookUp (LV2_BUF_SIZE__nominalBlockLength), sizeof (std::int32_t), atomInt, &blockSize },
            { LV2_OPTIONS_INSTANCE, 0, urids.lookUp (LV2_BUF_SIZE__sequenceSize), sizeof (std::int32_t), atomInt, &sequenceBytes },
            { LV2_OPTIONS_INSTANCE, 0, urids.lookUp (LV2_PARAMETERS__sampleRate), sizeof (float), atomFloat, &rate },
            { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr }
        };

        const LV2_Feature mapFeature { LV2_URID__map, &urids.map };
        const LV2_Feature unmapFeature { LV2_URID__unmap, &urids.unmap };
        const LV2_Feature optionsFeature { LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options) };
        const LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        const LV2_Feature* const features[] { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, nullptr };

        LilvInstance* instance = lilv_plugin_instantiate (plugin, sampleRate, features);

        if (instance == nullptr)
        {
            error = "lilv_plugin_instantiate returned no instance";
            return std::nullopt;
        }

        AtomBuffer input (atomBufferBytes()), output (atomBufferBytes());
        std::vector<float> controls (lilv_plugin_get_num_ports (plugin), 0.0f);
        std::vector<std::vector<float>> audio;

        if (! connectPorts (instance, input, output, controls, audio, static_cast<std::size_t> (blockSize), error))
        {
            lilv_instance_free (instance);
            return std::nullopt;
        }

        lilv_instance_activate (instance);
        std::vector<std::int64_t> noteOns;

        for (std::int64_t start = 0; start < totalFrames; start += blockSize)
        {
            const auto frames = static_cast<std::uint32_t> (std::min<std::int64_t> (blockSize, totalFrames - start));

            lv2_atom_forge_set_buffer (&forge, static_cast<std::uint8_t*> (input.data()), input.capacity());
            LV2_Atom_Forge_Frame sequenceFrame;
            lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);

            if (testCase.sendsPositionAt (start))
                writePosition (start, testCase.beatAt (start), testCase.bpmAt (start));

            if (start == 0)
            {
                const std::uint8_t noteOn[] { 0x90, heldKey, heldVelocity };
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_atom (&forge, sizeof noteOn, midiEvent);
                lv2_atom_forge_write (&forge, noteOn, sizeof noteOn);
            }

            lv2_atom_forge_pop (&forge, &sequenceFrame);

            // An output port's size is its capacity until the plug-in writes its sequence there.
            output.sequence()->atom.type = atomChunk;
            output.sequence()->atom.size = static_cast<std::uint32_t> (output.capacity() - sizeof (LV2_Atom));

            lilv_instance_run (instance, frames);
            collectNoteOns (*output.sequence(), start, noteOns);
        }

        lilv_instance_deactivate (instance);
        lilv_instance_free (instance);
        return noteOns;
    }

private:
    std::size_t atomBufferBytes() const
    {
        // The bundle asks for rsz:minimumSize; whatever it asks, 64 KiB at least.
        std::size_t bytes = 65536;
        LilvNode* minimumSize = lilv_new_uri (world, LV2_RESIZE_PORT__minimumSize);

        for (std::uint32_t index = 0; index < lilv_plugin_get_num_ports (plugin); ++index)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);

            if (LilvNodes* sizes = lilv_port_get_value (plugin, port, minimumSize))
            {
                if (const LilvNode* size = lilv_nodes_get_first (sizes); size != nullptr && lilv_node_is_int (size))
                    bytes = std::max (bytes, static_cast<std::size_t> (std::max (0, lilv_node_as_int (size))));

                lilv_nodes_free (sizes);
            }
        }

        lilv_node_free (minimumSize);
        return bytes;
    }

    bool connectPorts (LilvInstance* instance, AtomBuffer& input, AtomBuffer& output, std::vector<float>& controls,
                       std::vector<std::vector<float>>& audio, std::size_t blockSize, std::string& error)
    {
        LilvNode* inputPort = lilv_new_uri (world, LV2_CORE__InputPort);
        LilvNode* outputPort = lilv_new_uri (world, LV2_CORE__OutputPort);
        LilvNode* controlPort = lilv_new_uri (world, LV2_CORE__ControlPort);
        LilvNode* audioPort = lilv_new_uri (world, LV2_CORE__AudioPort);
        LilvNode* atomPort = lilv_new_uri (world, LV2_ATOM__AtomPort);
        LilvNode* midiEventNode = lilv_new_uri (world, LV2_MIDI__MidiEvent);
        LilvNode* positionNode = lilv_new_uri (world, LV2_TIME__Position);
        LilvNode* connectionOptional = lilv_new_uri (world, LV2_CORE__connectionOptional);

        const auto numPorts = lilv_plugin_get_num_ports (plugin);
        std::vector<float> defaults (numPorts, std::nanf (""));
        lilv_plugin_get_port_ranges_float (plugin, nullptr, nullptr, defaults.data());

        int midiInputs = 0, midiOutputs = 0;
        audio.reserve (numPorts);

        for (std::uint32_t index = 0; index < numPorts && error.empty(); ++index)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index (plugin, index);
            const bool isInput = lilv_port_is_a (plugin, port, inputPort);
            const std::string symbol = lilv_node_as_string (lilv_port_get_symbol (plugin, port));

            if (lilv_port_is_a (plugin, port, controlPort))
            {
                // Inputs at their defaults: lv2:enabled on, free-wheeling off.
                controls[index] = isInput && ! std::isnan (defaults[index]) ? defaults[index] : 0.0f;
                lilv_instance_connect_port (instance, index, &controls[index]);
            }
            else if (lilv_port_is_a (plugin, port, audioPort))
            {
                audio.emplace_back (blockSize, 0.0f);
                lilv_instance_connect_port (instance, index, audio.back().data());
            }
            else if (lilv_port_is_a (plugin, port, atomPort) && lilv_port_supports_event (plugin, port, midiEventNode))
            {
                if (isInput)
                {
                    // A host sends time:Position only to a port that declares it.
                    if (! lilv_port_supports_event (plugin, port, positionNode))
                        error = "the MIDI input port \"" + symbol + "\" does not declare atom:supports time:Position";

                    lilv_instance_connect_port (instance, index, input.data());
                    ++midiInputs;
                }
                else
                {
                    lilv_instance_connect_port (instance, index, output.data());
                    ++midiOutputs;
                }
            }
            else if (! lilv_port_has_property (plugin, port, connectionOptional))
            {
                error = "port \"" + symbol + "\" is of a kind this host does not connect";
            }
        }

        if (error.empty() && (midiInputs != 1 || midiOutputs != 1))
            error = "expected one MIDI atom input and one MIDI atom output, found " + std::to_string (midiInputs)
                  + " and " + std::to_string (midiOutputs);

        for (LilvNode* node : { inputPort, outputPort, controlPort, audioPort, atomPort, midiEventNode, positionNode, connectionOptional })
            lilv_node_free (node);

        return error.empty();
    }

    void writePosition (std::int64_t frame, double beat, double bpm)
    {
        const auto bar = static_cast<std::int64_t> (std::floor (beat / beatsPerBar));
        const double barBeat = beat - static_cast<double> (bar * beatsPerBar);

        lv2_atom_forge_frame_time (&forge, 0);
        LV2_Atom_Forge_Frame objectFrame;
        lv2_atom_forge_object (&forge, &objectFrame, 0, urids.lookUp (LV2_TIME__Position));
        lv2_atom_forge_key (&forge, urids.lookUp (LV2_TIME__frame));
        lv2_atom_forge_long (&forge, frame);
        lv2_atom_forge_key (&forge, urids.lookUp (LV2_TIME__speed));
        lv2_atom_forge_float (&forge, 1.0f);
        lv2_atom_forge_key (&forge, urids.lookUp (LV2_TIME__bar));
        lv2_atom_forge_long (&forge, bar);
        lv2_atom_forge_key (&forge, urids.lookUp (LV2_TIME__barBeat));
        lv2_atom_forge_float (&forge, static_cast<float> (barBeat));
        lv2_atom_forge_key (&forge, urids.lookUp (LV2_TIME__beat));
        lv2_atom_forge_double (&forge, beat);
        lv2_atom_forge_key (&forge, urids.lookUp (LV2_TIME__beatUnit));
        lv2_atom_forge_int (&forge, 4);
        lv2_atom_forge_key (&forge, urids.lookUp (LV2_TIME__beatsPerBar));
        lv2_atom_forge_float (&forge, static_cast<float> (beatsPerBar));
        lv2_atom_forge_key (&forge, urids.lookUp (LV2_TIME__beatsPerMinute));
        lv2_atom_forge_float (&forge, static_cast<float> (bpm));
        lv2_atom_forge_pop (&forge, &objectFrame);
    }

    void collectNoteOns (const LV2_Atom_Sequence& sequence, std::int64_t blockStart, std::vector<std::int64_t>& noteOns) const
    {
        LV2_ATOM_SEQUENCE_FOREACH (&sequence, event)
        {
            if (event->body.type != midiEvent || event->body.size < 3)
                continue;

            const auto* bytes = reinterpret_cast<const std::uint8_t*> (event + 1);

            if ((bytes[0] & 0xf0) == 0x90 && bytes[2] > 0)
                noteOns.push_back (blockStart + event->time.frames);
        }
    }

    LilvWorld* world;
    const LilvPlugin* plugin;
    UridMap urids;
    LV2_Atom_Forge forge {};
    LV2_URID midiEvent = 0, atomChunk = 0, atomInt = 0, atomFloat = 0;
    const std::int32_t one = 1;
};

//==============================================================================
// The cases pass or fail on their own; what each measured is printed either way.
bool checkCase (const Case& testCase, const std::vector<std::int64_t>& noteOns, std::vector<std::string>& failures)
{
    const auto label = testCase.describe();

    if (! testCase.changeToBpm)
        return checkStretch (label, noteOns, 0, totalFrames, 0, 0, firstBpm, failures);

    // Before the change, the first tempo from the key's note-on at frame 0.
    const auto change = testCase.changeFrame();
    const bool before = checkStretch (label + ", before " + std::to_string (change), noteOns, 0, change, 0, 0, firstBpm, failures);

    // After it, the new tempo. The step already scheduled when the new
    // position came was timed at the old tempo and may keep that time, so
    // the first note-on after the change may come as late as that step; the
    // ones after it follow at the new spacing.
    const auto lastBefore = std::find_if (noteOns.rbegin(), noteOns.rend(), [&] (std::int64_t frame) { return frame < change; });
    const auto scheduled = lastBefore == noteOns.rend()
                               ? change
                               : *lastBefore + static_cast<std::int64_t> (std::ceil (framesPerStep (firstBpm) + toleranceFrames));
    const bool after = checkStretch (label + ", from " + std::to_string (change), noteOns, change, totalFrames,
                                     change, std::max (change, scheduled), *testCase.changeToBpm, failures);
    return before && after;
}

int runAll (const std::string& bundlePath, const std::string& pluginUri)
{
    namespace fs = std::filesystem;

    if (! fs::is_regular_file (fs::path (bundlePath) / "manifest.ttl"))
    {
        std::printf ("SKIP: no LV2 bundle at %s (build QuillmereMidi_LV2 first)\n", bundlePath.c_str());
        return exitSkip;
    }

    LilvWorld* world = lilv_world_new();

    // Only this bundle: whatever else is installed on the machine stays out of it.
    auto bundleUri = fs::absolute (bundlePath).lexically_normal().string();
    if (bundleUri.back() != '/')
        bundleUri += '/';
    LilvNode* bundle = lilv_new_file_uri (world, nullptr, bundleUri.c_str());
    lilv_world_load_bundle (world, bundle);
    lilv_node_free (bundle);

    LilvNode* uri = lilv_new_uri (world, pluginUri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
    lilv_node_free (uri);

    int result = exitPass;

    if (plugin == nullptr)
    {
        std::printf ("FAIL: the bundle %s has no plug-in %s\n", bundlePath.c_str(), pluginUri.c_str());
        result = exitFail;
    }
    else
    {
        Host host (world, plugin);

        if (const auto missing = host.missingFeatures(); ! missing.empty())
        {
            for (const auto& feature : missing)
                std::printf ("FAIL: the plug-in requires %s, which this host does not provide\n", feature.c_str());

            result = exitFail;
        }
        else
        {
            // 512 is a common block; 480 puts the change exactly at 5 s, on a
            // step; 64 and 4096 are the short and long ends hosts use.
            std::vector<Case> cases;

            for (const bool positionInEveryBlock : { false, true })
                for (const int blockSize : { 512, 480, 64, 4096 })
                    for (const auto changeToBpm : { std::optional<double>(), std::optional<double> (changedBpm) })
                        cases.push_back ({ blockSize, changeToBpm, positionInEveryBlock });

            int passed = 0, failed = 0;
            std::vector<std::string> failures;

            for (const auto& testCase : cases)
            {
                std::printf ("%s\n", testCase.describe().c_str());
                std::string error;
                const auto noteOns = host.run (testCase, error);

                if (! noteOns)
                    failures.push_back (testCase.describe() + ": " + error);

                if (noteOns && checkCase (testCase, *noteOns, failures))
                    ++passed;
                else
                    ++failed;
            }

            for (const auto& failure : failures)
                std::printf ("FAIL: %s\n", failure.c_str());

            std::printf ("%d passed, %d failed\n", passed, failed);
            result = failed == 0 ? exitPass : exitFail;
        }
    }

    lilv_world_free (world);
    return result;
}
} // namespace

int main (int argc, char** argv)
{
    std::string bundlePath, pluginUri;

    for (int i = 1; i + 1 < argc; i += 2)
    {
        const std::string option = argv[i];

        if (option == "--bundle")
            bundlePath = argv[i + 1];
        else if (option == "--uri")
            pluginUri = argv[i + 1];
    }

    if (bundlePath.empty() || pluginUri.empty())
    {
        std::fprintf (stderr, "usage: %s --bundle DIR.lv2 --uri PLUGIN_URI\n", argv[0]);
        return exitFail;
    }

    std::setvbuf (stdout, nullptr, _IOLBF, 0);
    return runAll (bundlePath, pluginUri);
}
