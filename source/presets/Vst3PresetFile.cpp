/*
 * Writes and reads the .vstpreset layout as byte arrays, with every integer little-endian. write
 * lays down the header, the component state right after it at offset 48, then a one-entry chunk
 * list. read checks the header, follows its list offset and returns the first "Comp" chunk with
 * the class ID taken from the header.
 */
#include "presets/Vst3PresetFile.h"

#include <cstdio>

namespace
{
constexpr std::size_t headerSize = 48;
constexpr std::size_t classIdSize = 32;

void appendLittleEndian (std::vector<char>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back (static_cast<char> ((value >> (8 * i)) & 0xff));
}

std::uint64_t readLittleEndian (std::string_view data, std::size_t offset, int bytes)
{
    std::uint64_t value = 0;
    // Builds from the highest byte down: bytes 01 00 00 00 read as 1.
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char> (data[offset + static_cast<std::size_t> (i)]);
    return value;
}
} // namespace

std::string Vst3PresetFile::componentClassId (std::uint32_t manufacturerCode, std::uint32_t pluginCode)
{
    char text[classIdSize + 1];
    // Each word is printed as eight uppercase hex digits, so the ID fills all 32 characters.
    std::snprintf (text, sizeof (text), "%08X%08X%08X%08X", 0xABCDEF01u, 0x9182FAEBu, manufacturerCode, pluginCode);
    return text;
}

std::vector<char> Vst3PresetFile::write (const std::string& classId, std::string_view componentState)
{
    std::vector<char> out { 'V', 'S', 'T', '3' };
    appendLittleEndian (out, 1, 4);
    out.insert (out.end(), classId.begin(), classId.end());
    // Pads a shorter class ID with spaces and cuts a longer one, so the list offset always lands
    // at byte 40.
    out.resize (4 + 4 + classIdSize, ' ');

    // With a 100-byte state the list starts at 148 and the file ends at 176: 8 bytes of list
    // header plus one 20-byte entry.
    const auto listOffset = headerSize + componentState.size();
    appendLittleEndian (out, listOffset, 8);
    out.insert (out.end(), componentState.begin(), componentState.end());

    out.insert (out.end(), { 'L', 'i', 's', 't' });
    appendLittleEndian (out, 1, 4);
    out.insert (out.end(), { 'C', 'o', 'm', 'p' });
    appendLittleEndian (out, headerSize, 8);
    appendLittleEndian (out, componentState.size(), 8);
    return out;
}

std::optional<Vst3PresetFile::Contents> Vst3PresetFile::read (std::string_view file)
{
    if (file.size() < headerSize || file.substr (0, 4) != "VST3" || readLittleEndian (file, 4, 4) != 1)
        return std::nullopt;

    const auto listOffset = readLittleEndian (file, 40, 8);
    if (listOffset > file.size() || file.size() - listOffset < 8 || file.substr (listOffset, 4) != "List")
        return std::nullopt;

    const auto entries = readLittleEndian (file, listOffset + 4, 4);
    for (std::uint64_t entry = 0; entry < entries; ++entry)
    {
        // Each entry is 20 bytes: a 4-byte ID, an 8-byte offset and an 8-byte size.
        const auto at = listOffset + 8 + entry * 20;
        if (at + 20 > file.size())
            return std::nullopt;
        if (file.substr (at, 4) != "Comp")
            continue;

        const auto offset = readLittleEndian (file, at + 4, 8);
        const auto size = readLittleEndian (file, at + 12, 8);
        // Compares the size with the bytes left after the offset rather than adding the two, so a
        // huge size cannot wrap around.
        if (offset > file.size() || size > file.size() - offset)
            return std::nullopt;
        return Contents { std::string (file.substr (8, classIdSize)), std::string (file.substr (offset, size)) };
    }
    return std::nullopt;
}
