#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Steinberg's .vstpreset file, which VST3 hosts list from their preset
// folders (~/.vst3/presets/VENDOR/PLUG-IN on Linux): a 48-byte header ("VST3",
// version 1, the component's class ID as 32 hex characters, the offset of the
// chunk list), the component's state, and a chunk list naming it "Comp".
// The plug-in's VST3 wrapper reads that state as its saved-state block.
namespace Vst3PresetFile
{
// The class ID JUCE's VST3 wrapper gives the component, in the form hosts
// print it: four 32-bit words in hexadecimal, JUCE's two fixed words first,
// then the manufacturer and plug-in codes.
std::string componentClassId (std::uint32_t manufacturerCode, std::uint32_t pluginCode);

std::vector<char> write (const std::string& classId, std::string_view componentState);

// The class ID and component state of a file this writer could have written;
// nullopt for anything else.
struct Contents
{
    std::string classId;
    std::string componentState;
};
std::optional<Contents> read (std::string_view file);
} // namespace Vst3PresetFile
