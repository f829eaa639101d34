#include "presets/UserPresetStore.h"

#include <algorithm>

namespace
{
constexpr const char* fileExtension = ".preset";

// Comfortably below the 255-byte limit of common Linux file systems, leaving
// room for the hash, the extension and the temporary file's suffix.
constexpr int maximumStemBytes = 160;

bool isPlainFileNameByte (unsigned char c)
{
    // Bytes of multi-byte UTF-8 characters are kept so that names in any
    // script stay readable; they can never be a separator or a dot.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
           || c == ' ' || c == '-' || c == '_' || c == '(' || c == ')' || c == '+' || c >= 0x80;
}
} // namespace

UserPresetStore::UserPresetStore (juce::File presetFolder) : folder (std::move (presetFolder)) {}

juce::File UserPresetStore::getDefaultFolder()
{
    const auto xdgDataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    const auto dataHome = juce::File::isAbsolutePath (xdgDataHome)
                              ? juce::File (xdgDataHome)
                              : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return dataHome.getChildFile ("Morvane Audio").getChildFile ("Quillmere").getChildFile ("Presets");
}

juce::String UserPresetStore::cleanName (const juce::String& name)
{
    juce::String cleaned;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (const auto c = *p; c >= 0x20 && c != 0x7f)
            cleaned += c;
    return cleaned.trim();
}

juce::File UserPresetStore::fileFor (const juce::String& name) const
{
    const auto utf8 = cleanName (name).toStdString();
    std::string stem;

    for (std::size_t i = 0; i < utf8.size(); ++i)
    {
        const auto c = static_cast<unsigned char> (utf8[i]);
        const bool leadingOrTrailingSpace = c == ' ' && (i == 0 || i + 1 == utf8.size());

        if (isPlainFileNameByte (c) && ! leadingOrTrailingSpace)
        {
            stem += static_cast<char> (c);
        }
        else
        {
            static constexpr char digits[] = "0123456789ABCDEF";
            stem += '%';
            stem += digits[c >> 4];
            stem += digits[c & 15];
        }
    }

    if (stem.size() > static_cast<std::size_t> (maximumStemBytes))
    {
        auto cut = static_cast<std::size_t> (maximumStemBytes);
        // Never end inside a %XX escape or a multi-byte character.
        while (cut > 0 && ((static_cast<unsigned char> (stem[cut]) & 0xc0) == 0x80))
            --cut;
        for (std::size_t back = 1; back <= 2 && cut >= back; ++back)
            if (stem[cut - back] == '%')
                cut -= back;

        stem = stem.substr (0, cut) + "~" + juce::String::toHexString (juce::String (utf8).hashCode64()).toStdString();
    }

    if (stem.empty())
        stem = "%20";

    return folder.getChildFile (juce::String::fromUTF8 (stem.c_str()) + fileExtension);
}

bool UserPresetStore::contains (const juce::String& name) const
{
    const auto wanted = cleanName (name);
    const auto presets = list().presets;
    return std::any_of (presets.begin(), presets.end(), [&wanted] (const Entry& entry) { return juce::String (entry.preset.name) == wanted; });
}

PresetReading UserPresetStore::readFile (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.existsAsFile() || ! file.loadFileAsData (data))
        return { std::nullopt, "cannot read '" + file.getFullPathName().toStdString() + "'" };

    auto reading = parsePreset ({ static_cast<const char*> (data.getData()), data.getSize() });
    if (! reading.preset)
        reading.problem = file.getFullPathName().toStdString() + ": " + reading.problem;
    return reading;
}

UserPresetStore::Listing UserPresetStore::list() const
{
    Listing listing;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileExtension))
    {
        auto reading = readFile (file);
        if (reading.preset)
            listing.presets.push_back ({ std::move (*reading.preset), file });
        else
            listing.problems.add (reading.problem);
    }

    std::sort (listing.presets.begin(), listing.presets.end(), [] (const Entry& a, const Entry& b)
    {
        return juce::String (a.preset.name).compareNatural (juce::String (b.preset.name)) < 0;
    });
    return listing;
}

juce::Result UserPresetStore::save (Preset preset) const
{
    const auto name = cleanName (juce::String::fromUTF8 (preset.name.c_str()));
    if (name.isEmpty())
        return juce::Result::fail ("a preset needs a name");

    preset.name = name.toStdString();

    if (! folder.isDirectory())
        if (const auto created = folder.createDirectory(); created.failed())
            return juce::Result::fail ("cannot create the preset folder '" + folder.getFullPathName() + "': " + created.getErrorMessage());

    const auto target = fileFor (name);
    const auto text = formatPreset (preset);

    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    bool written = false;
    if (auto stream = temporary.getFile().createOutputStream())
    {
        written = stream->write (text.data(), text.size());
        stream->flush();
        written = written && stream->getStatus().wasOk();
    }

    if (! written || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write the preset file '" + target.getFullPathName() + "'");

    return juce::Result::ok();
}

juce::Result UserPresetStore::remove (const juce::String& name) const
{
    const auto wanted = cleanName (name);

    for (const auto& entry : list().presets)
    {
        if (juce::String (entry.preset.name) != wanted)
            continue;

        if (! entry.file.deleteFile())
            return juce::Result::fail ("cannot delete '" + entry.file.getFullPathName() + "'");
        return juce::Result::ok();
    }

    return juce::Result::fail ("there is no user preset called '" + wanted + "'");
}
