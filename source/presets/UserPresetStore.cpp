#include "presets/UserPresetStore.h"

#include "presets/PresetName.h"

#include <algorithm>
#include <map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr const char* fileExtension = ".preset";

// A save is written under this extension first, hidden, and renamed to its
// ".preset" name only when whole: a save cut short never looks like a preset.
constexpr const char* partialFileExtension = ".partial";

// How many further file names a preset may take when its own holds another
// preset; also how many restoring a project looks at.
constexpr int maximumCopies = 16;

// Comfortably below the 255-byte limit of common Linux file systems, leaving
// room for the hash, the extension and the temporary file's suffix.
constexpr int maximumStemBytes = 160;

// The file's bytes, or the reason it is not read. Opened without blocking
// and checked on the open descriptor, so a FIFO or a device put in the folder
// (or a link to one) is refused before a byte is read, and a file swapped
// between a check and the read cannot slip through.
std::optional<std::string> readSmallRegularFile (const juce::File& file, std::string& problem)
{
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
    {
        problem = "cannot be read";
        return std::nullopt;
    }

    struct Closer
    {
        int descriptor;
        ~Closer() { ::close (descriptor); }
    } closer { descriptor };

    struct stat status {};
    if (::fstat (descriptor, &status) != 0 || ! S_ISREG (status.st_mode))
    {
        problem = "not a regular file";
        return std::nullopt;
    }

    const auto tooLarge = "larger than " + std::to_string (UserPresetStore::maximumFileBytes / 1024) + " KiB, too large for a preset";
    if (static_cast<std::uintmax_t> (status.st_size) > UserPresetStore::maximumFileBytes)
    {
        problem = tooLarge;
        return std::nullopt;
    }

    // Read one byte past the limit, so a file that grew since fstat is caught.
    std::string bytes (UserPresetStore::maximumFileBytes + 1, '\0');
    std::size_t filled = 0;
    while (filled < bytes.size())
    {
        const auto count = ::read (descriptor, bytes.data() + filled, bytes.size() - filled);
        if (count == 0)
            break;
        if (count < 0)
        {
            if (errno == EINTR)
                continue;
            problem = "cannot be read";
            return std::nullopt;
        }
        filled += static_cast<std::size_t> (count);
    }

    if (filled > UserPresetStore::maximumFileBytes)
    {
        problem = tooLarge;
        return std::nullopt;
    }

    bytes.resize (filled);
    return bytes;
}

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
    // A juce::String always holds valid UTF-8, so only a name read from a
    // file can be refused; there the reader says why.
    const auto reading = normalisePresetName (name.toStdString());
    return reading.name ? juce::String::fromUTF8 (reading.name->c_str()) : juce::String();
}

juce::File UserPresetStore::fileFor (const juce::String& name, int copy) const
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

    // '~' is never a plain byte of a name, so "Name~2" cannot be another
    // name's own file.
    if (copy > 1)
        stem.append ("~").append (std::to_string (copy));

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
    std::string problem;
    const auto bytes = readSmallRegularFile (file, problem);
    if (! bytes)
        return { std::nullopt, file.getFullPathName().toStdString() + ": " + problem };

    auto reading = parsePreset (*bytes);
    if (! reading.preset)
        reading.problem = file.getFullPathName().toStdString() + ": " + reading.problem;
    return reading;
}

UserPresetStore::Listing UserPresetStore::list() const
{
    Listing listing;

    // findChildFiles answers in no set order; sorted, the file that wins a
    // name held twice is the same on every listing.
    auto files = folder.findChildFiles (juce::File::findFilesAndDirectories, false, juce::String ("*") + fileExtension);
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b) { return a.getFileName() < b.getFileName(); });

    std::map<std::string, juce::File> fileOfName;

    for (const auto& file : files)
    {
        if (file.getFileName().startsWithChar ('.'))
            continue;

        auto reading = readFile (file);
        if (! reading.preset)
        {
            listing.problems.add (reading.problem);
            continue;
        }

        if (const auto [first, inserted] = fileOfName.try_emplace (reading.preset->name, file); ! inserted)
        {
            listing.problems.add (file.getFullPathName() + ": a second preset called \"" + juce::String (reading.preset->name)
                                  + "\" (the one listed is in " + first->second.getFileName() + ")");
            continue;
        }

        listing.presets.push_back ({ std::move (*reading.preset), file });
    }

    std::sort (listing.presets.begin(), listing.presets.end(), [] (const Entry& a, const Entry& b)
    {
        return juce::String (a.preset.name).compareNatural (juce::String (b.preset.name)) < 0;
    });
    return listing;
}

std::optional<UserPresetStore::Entry> UserPresetStore::find (const juce::String& name) const
{
    const auto wanted = cleanName (name);
    if (wanted.isEmpty())
        return std::nullopt;

    // Every candidate is looked at: the file that pushed this preset to a
    // further name may have been deleted since.
    for (int copy = 1; copy <= maximumCopies; ++copy)
    {
        const auto file = fileFor (wanted, copy);
        if (! file.exists())
            continue;

        if (auto reading = readFile (file); reading.preset && juce::String (reading.preset->name) == wanted)
            return Entry { std::move (*reading.preset), file };
    }

    return std::nullopt;
}

juce::Result UserPresetStore::save (Preset preset, juce::File* savedTo) const
{
    const auto name = cleanName (juce::String::fromUTF8 (preset.name.c_str()));
    if (name.isEmpty())
        return juce::Result::fail ("a preset needs a name");

    preset.name = name.toStdString();

    if (! folder.isDirectory())
        if (const auto created = folder.createDirectory(); created.failed())
            return juce::Result::fail ("cannot create the preset folder '" + folder.getFullPathName() + "': " + created.getErrorMessage());

    std::optional<juce::File> chosen;
    for (const auto& entry : list().presets)
        if (juce::String (entry.preset.name) == name)
            chosen = entry.file;

    for (int copy = 1; ! chosen && copy <= maximumCopies; ++copy)
        if (const auto candidate = fileFor (name, copy); ! candidate.exists() && ! candidate.isSymbolicLink())
            chosen = candidate;

    if (! chosen)
        return juce::Result::fail ("the files for a preset called '" + name + "' all hold other presets");

    const auto target = *chosen;
    const auto text = formatPreset (preset);

    const auto temporaryName = "." + target.getFileNameWithoutExtension() + "_"
                               + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + partialFileExtension;
    juce::TemporaryFile temporary (target, folder.getChildFile (temporaryName));
    bool written = false;
    if (auto stream = temporary.getFile().createOutputStream())
    {
        written = stream->write (text.data(), text.size());
        stream->flush();
        written = written && stream->getStatus().wasOk();
    }

    if (! written || ! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot write the preset file '" + target.getFullPathName() + "'");

    if (savedTo != nullptr)
        *savedTo = target;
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
