// The factory library: every file is compiled in and parses, the categories
// are filled, and every preset sounds and plays a pattern of its own.

#include "core/RuntimeParameterReader.h"
#include "pattern/MathEngine.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFormat.h"

#include "support/BlockRunner.h"

#include <map>
#include <set>

namespace
{
// Collects the *.preset files directly in the build-defined directory, without recursion. Sorting
// keeps the order of iteration and of failure messages stable.
juce::Array<juce::File> factoryFiles()
{
    auto files = juce::File (QUILLMERE_FACTORY_PRESET_DIR).findChildFiles (juce::File::findFiles, false, "*.preset");
    files.sort();
    return files;
}

std::size_t indexOf (ParameterIndex index) { return static_cast<std::size_t> (index); }
} // namespace

TEST (FactoryPresets, EveryFileParsesAndIsCompiledIn)
{
    const auto files = factoryFiles();
    // An empty result would mean the directory is wrong, and the later set comparison would then
    // say nothing about the files.
    ASSERT_FALSE (files.isEmpty());

    std::set<std::string> fromFiles;
    for (const auto& file : files)
    {
        const auto reading = parsePreset (file.loadFileAsString().toStdString());
        ASSERT_TRUE (reading.preset.has_value()) << file.getFileName() << ": " << reading.problem;
        // set::insert reports false when the name is already present, which flags duplicate preset
        // names.
        EXPECT_TRUE (fromFiles.insert (reading.preset->name).second) << "two presets called " << reading.preset->name;
    }

    std::set<std::string> compiled;
    for (const auto& preset : getFactoryPresets())
        compiled.insert (preset.name);

    // Equal sets require every file to be compiled in and every compiled preset to have a file.
    EXPECT_EQ (compiled, fromFiles);
}

TEST (FactoryPresets, EveryCategoryIsFilledAndMatchesWhatPlays)
{
    std::map<std::string, int> counts;
    for (const auto& preset : getFactoryPresets())
    {
        ++counts[preset.category];
        EXPECT_FALSE (preset.description.empty()) << preset.name;

        // The enable flag is stored as a float and read as on above 0.5.
        const bool mathOn = preset.values[indexOf (ParameterIndex::mathEnabled)] > 0.5f;
        if (preset.category == "Synth")
        {
            EXPECT_FALSE (mathOn) << preset.name;
        }
        else
        {
            EXPECT_TRUE (mathOn) << preset.name;
            // The family choice is stored as a float index, truncated here, and the category must
            // be that family's name.
            const auto family = static_cast<std::size_t> (preset.values[indexOf (ParameterIndex::mathFamily)]);
            EXPECT_EQ (preset.category, ParameterChoices::families[family]) << preset.name;
        }
    }

    // operator[] inserts every family, and Synth, with a zero count even when absent. The size
    // check therefore counts those plus any other category seen.
    for (const auto* family : ParameterChoices::families)
        EXPECT_GE (counts[family], 10) << family;
    EXPECT_GE (counts["Synth"], 5);
    EXPECT_GE (getFactoryPresets().size(), 60u);
    EXPECT_EQ (counts.size(), PresetCategories::factory.size()) << "no category outside the browser's list";
}

TEST (FactoryPresets, TheListIsInBrowserOrder)
{
    const auto& presets = getFactoryPresets();
    for (std::size_t i = 1; i < presets.size(); ++i)
    {
        // Presets must be sorted by category rank and then by strictly increasing name, so a
        // repeated name within a category also fails.
        const auto previous = PresetCategories::orderOf (presets[i - 1].category);
        const auto current = PresetCategories::orderOf (presets[i].category);
        EXPECT_TRUE (previous < current || (previous == current && presets[i - 1].name < presets[i].name))
            << presets[i - 1].name << " before " << presets[i].name;
    }
}

TEST (FactoryPresets, WithinAFamilyEveryPatternIsItsOwn)
{
    // Per category, maps each played pattern of (note, gate, velocity) per step to the first
    // preset that produced it.
    std::map<std::string, std::map<std::vector<std::tuple<int, bool, float>>, std::string>> patternsByFamily;

    for (const auto& preset : getFactoryPresets())
    {
        if (preset.category == "Synth")
            continue;

        // A fresh processor per preset keeps settings from carrying over. The parameters are read
        // back from its value tree after loading.
        QuillmereAudioProcessor processor;
        processor.loadPreset (preset);
        RuntimeParameters parameters;
        RuntimeParameterReader (processor.getValueTreeState()).read (parameters);
        const MathEngine math (parameters);

        std::vector<std::tuple<int, bool, float>> pattern;
        for (int step = 0; step < math.getCycleLength(); ++step)
        {
            const auto played = math.evaluatePatternStep (step, 60);
            pattern.emplace_back (played.note, played.gate, played.velocity);
        }

        // emplace never replaces an entry; on a collision, existing names the earlier preset with
        // the same pattern.
        const auto [existing, inserted] = patternsByFamily[preset.category].emplace (pattern, preset.name);
        EXPECT_TRUE (inserted) << preset.name << " plays the same pattern as " << existing->second;

        int sounding = 0;
        for (const auto& [note, gate, velocity] : pattern)
            sounding += gate && note >= 0 ? 1 : 0;
        EXPECT_GE (sounding, 2) << preset.name << " barely plays";
    }
}

// Every preset played as a user first meets it: a C major triad held for three
// seconds at 120 bpm, one more second of tail, at 48 kHz in blocks of 512.
TEST (FactoryPresets, EveryPresetSoundsAtAHealthyLevel)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    const int chord[] = { 48, 52, 55 };

    for (const auto& preset : getFactoryPresets())
    {
        QuillmereAudioProcessor processor;
        TestPlayHead playHead;
        playHead.bpm = 120.0;
        playHead.playing = true;
        // The play head must be set before prepareToPlay and processing, so the processor sees 120
        // bpm and a playing transport.
        processor.setPlayHead (&playHead);
        processor.loadPreset (preset);
        processor.prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> block (2, blockSize);
        double sumOfSquares = 0.0;
        float peak = 0.0f;
        juce::int64 samples = 0;

        // Integer division gives 144000 / 512 = 281 held blocks and 192000 / 512 = 375 blocks in
        // all.
        const int heldBlocks = static_cast<int> (3.0 * rate) / blockSize;
        const int totalBlocks = static_cast<int> (4.0 * rate) / blockSize;
        for (int index = 0; index < totalBlocks; ++index)
        {
            juce::MidiBuffer midi;
            for (const auto note : chord)
            {
                if (index == 0)
                    midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
                if (index == heldBlocks)
                    midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
            }

            // Clearing makes each block start from silence rather than from the previous output.
            block.clear();
            processor.processBlock (block, midi);

            for (int channel = 0; channel < block.getNumChannels(); ++channel)
            {
                const auto* data = block.getReadPointer (channel);
                for (int i = 0; i < block.getNumSamples(); ++i)
                {
                    sumOfSquares += static_cast<double> (data[i]) * data[i];
                    peak = std::max (peak, std::abs (data[i]));
                }
                // Counted per channel, so the mean runs over 375 * 512 * 2 = 384000 samples.
                samples += block.getNumSamples();
            }
        }

        // The -200 dB floor turns pure silence into a finite value that fails the lower bound.
        const auto rmsDecibels = juce::Decibels::gainToDecibels (std::sqrt (sumOfSquares / static_cast<double> (samples)), -200.0);
        EXPECT_GE (rmsDecibels, -40.0) << preset.name;
        EXPECT_LE (rmsDecibels, -6.0) << preset.name;
        EXPECT_LE (peak, 1.0f) << preset.name;
        // playHead is declared after processor, so it is destroyed first. Detaching it here leaves
        // the processor without a pointer to a destroyed object.
        processor.setPlayHead (nullptr);
    }
}
