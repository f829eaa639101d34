#include "export/MidiExport.h"

#include "math/FormulaNames.h"
#include "math/MathHelpers.h"

#include <algorithm>
#include <cmath>

namespace MidiExport
{
namespace
{
// Keeps the end of the cycle (128 steps) inside the 28 bits a variable-length
// delta time can hold, whatever length a snapshot claims.
constexpr int maximumStepTicks = 0x0fffffff / PatternSnapshot::maximumSteps;

template <size_t size>
juce::String entryClamped (const std::array<const char*, size>& names, int index)
{
    return names[static_cast<size_t> (std::clamp (index, 0, static_cast<int> (size) - 1))];
}

juce::String withoutControlCharacters (const juce::String& text)
{
    juce::String result;
    for (auto c : text)
        if (c >= 0x20 && c != 0x7f)
            result << juce::String::charToString (c);
    return result;
}
} // namespace

int getExportStepCount (const Snapshot& snapshot) noexcept
{
    return std::clamp (snapshot.stepCount, 0, PatternSnapshot::maximumSteps);
}

bool hasNotes (const Snapshot& snapshot) noexcept
{
    const auto count = static_cast<size_t> (getExportStepCount (snapshot));
    return std::any_of (snapshot.stepNotes.begin(), snapshot.stepNotes.begin() + static_cast<std::ptrdiff_t> (count),
                        [] (int note) { return note >= 0; });
}

bool canExport (const Snapshot& snapshot) noexcept
{
    return snapshot.complete && snapshot.stepCount > 0 && hasNotes (snapshot);
}

int getStepTicks (double stepLengthQuarterNotes) noexcept
{
    const double length = std::isfinite (stepLengthQuarterNotes) ? stepLengthQuarterNotes : 0.25;
    const double ticks = MathHelpers::roundHalfEven (length * ticksPerQuarterNote);
    return static_cast<int> (std::clamp (ticks, 1.0, static_cast<double> (maximumStepTicks)));
}

int getNoteTicks (float gateLength, int stepTicks) noexcept
{
    const double gate = std::isfinite (gateLength) ? static_cast<double> (gateLength) : 0.72;
    const double ticks = MathHelpers::roundHalfEven (gate * stepTicks);
    return static_cast<int> (std::clamp (ticks, 1.0, static_cast<double> (std::max (stepTicks, 1))));
}

int getMidiVelocity (float velocityFactor) noexcept
{
    // A factor that is not a number falls back to the table's reset value, full velocity.
    const double v = std::isnan (velocityFactor) ? 1.0 : static_cast<double> (velocityFactor);
    const double scaled = v < 0.01 ? 1.27 : 127.0 * std::min (v, 1.0);
    return std::clamp (MathHelpers::roundHalfEvenToInt (scaled), 0, 127);
}

juce::String getFamilyName (int family)
{
    return entryClamped (FormulaNames::families, family);
}

juce::String getFormulaName (int family, int formula)
{
    switch (std::clamp (family, 0, 4))
    {
        case 1:  return entryClamped (FormulaNames::geometry, formula);
        case 2:  return entryClamped (FormulaNames::sequences, formula);
        case 3:  return entryClamped (FormulaNames::chaos, formula);
        case 4:  return entryClamped (FormulaNames::bitwise, formula);
        default: return entryClamped (FormulaNames::waves, formula);
    }
}

juce::String getNoteName (int note)
{
    return juce::MidiMessage::getMidiNoteName (std::clamp (note, 0, 127), true, true, 3);
}

juce::String getTrackName (const Snapshot& snapshot)
{
    return getFamilyName (snapshot.family) + " - " + getFormulaName (snapshot.family, snapshot.formula);
}

int getSwingTicks (float swing, int stepTicks) noexcept
{
    const double amount = swing > 0.0f ? std::min (static_cast<double> (swing), 1.0) : 0.0;
    return static_cast<int> (MathHelpers::roundHalfEven (amount * stepTicks * 0.5));
}

juce::MidiMessageSequence createSequence (const Snapshot& snapshot)
{
    const int count = getExportStepCount (snapshot);
    const int stepTicks = getStepTicks (snapshot.stepLengthQuarterNotes);
    const int noteTicks = getNoteTicks (snapshot.gateLength, stepTicks);
    const int swingTicks = getSwingTicks (snapshot.swing, stepTicks);

    // Every second step starts late by the swing and keeps its length, but a
    // note ends at the latest where the next step starts, as it does when played.
    const auto startOf = [&] (int step)
    {
        return static_cast<double> (step) * stepTicks + ((step & 1) != 0 && step < count ? swingTicks : 0);
    };

    // addEvent puts an event after those already at its tick, so adding in
    // step order makes a note-off precede the next note-on at the same tick.
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::textMetaEvent (3, getTrackName (snapshot)), 0.0);

    for (int i = 0; i < count; ++i)
    {
        const int note = snapshot.stepNotes[static_cast<size_t> (i)];
        if (note < 0)
            continue;

        const int key = std::min (note, 127);
        const auto velocity = static_cast<juce::uint8> (getMidiVelocity (snapshot.stepVelocities[static_cast<size_t> (i)]));
        const double start = startOf (i);

        sequence.addEvent (juce::MidiMessage::noteOn (1, key, velocity), start);
        sequence.addEvent (juce::MidiMessage::noteOff (1, key, static_cast<juce::uint8> (0)), std::min (start + noteTicks, startOf (i + 1)));
    }

    sequence.addEvent (juce::MidiMessage::endOfTrack(), static_cast<double> (count) * stepTicks);
    sequence.updateMatchedPairs();
    return sequence;
}

juce::MemoryBlock createMidiFileData (const Snapshot& snapshot)
{
    if (! canExport (snapshot))
        return {};

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticksPerQuarterNote);
    file.addTrack (createSequence (snapshot));

    juce::MemoryOutputStream out;
    if (! file.writeTo (out, 0))
        return {};

    return out.getMemoryBlock();
}

juce::String createBaseName (const juce::String& familyName, const juce::String& formulaName,
                             const juce::String& rootName, int stepCount)
{
    auto base = ("Quillmere_" + familyName + "_" + formulaName + "_" + rootName + "_" + juce::String (stepCount) + "steps")
                    .removeCharacters ("\"#@,;:<>*^|?\\/");

    // Control characters are legal in some file systems but confuse hosts and
    // shells; no name the instrument produces has any.
    base = withoutControlCharacters (base);

    if (base.length() > maximumBaseNameLength)
        base = base.substring (0, maximumBaseNameLength);

    return base.replaceCharacter (' ', '_');
}

juce::String createBaseName (const Snapshot& snapshot)
{
    return createBaseName (getFamilyName (snapshot.family), getFormulaName (snapshot.family, snapshot.formula),
                           getNoteName (snapshot.rootNote), getExportStepCount (snapshot));
}

juce::File findFreeExportFile (const juce::File& folder, const juce::String& baseName)
{
    // getChildFile resolves separators, ".." and a leading "~", so a name is
    // accepted only if the result is still a direct child of the folder.
    const auto childNamed = [&folder] (const juce::String& name)
    {
        const auto child = folder.getChildFile (name);
        return child.getParentDirectory() == folder && child.getFileName() == name ? child : juce::File();
    };

    auto file = childNamed (baseName + ".mid");
    if (file == juce::File() || ! file.exists())
        return file;

    const bool bracketed = baseName.endsWithChar (')');
    const bool endsInDigit = juce::CharacterFunctions::isDigit (baseName.getLastCharacter());

    for (int number = 2; number < 100000; ++number)
    {
        juce::String name (baseName);
        if (bracketed)
            name << "(" << number << ")";
        else
            name << (endsInDigit ? "_" : "") << number;

        file = childNamed (name + ".mid");
        if (file == juce::File() || ! file.exists())
            return file;
    }

    return {};
}

juce::File getExportDirectory()
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory)
        .getChildFile ("Morvane Audio")
        .getChildFile ("Quillmere MIDI");
}

juce::File writeExportFile (const Snapshot& snapshot, const juce::File& folder)
{
    const auto data = createMidiFileData (snapshot);
    if (data.isEmpty())
        return {};

    if (! folder.createDirectory().wasOk() || ! folder.isDirectory())
        return {};

    const auto file = findFreeExportFile (folder, createBaseName (snapshot));
    if (file == juce::File())
        return {};

    bool written = false;
    {
        juce::FileOutputStream stream (file);
        if (stream.failedToOpen())
        {
            file.deleteFile();
            return {};
        }

        // The stream appends; a file that appeared since the name was chosen
        // is someone else's and stays as it is.
        if (stream.getPosition() != 0)
            return {};

        written = stream.write (data.getData(), data.getSize());
        stream.flush();
        written = written && stream.getStatus().wasOk();
    }

    if (! written)
    {
        file.deleteFile();
        return {};
    }

    return file;
}

int removeStaleExports (const juce::File& folder, juce::int64 nowMilliseconds)
{
    if (! folder.isDirectory())
        return 0;

    const auto limit = nowMilliseconds - staleExportAgeMilliseconds;
    int removed = 0;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.mid", juce::File::FollowSymlinks::yes))
    {
        // An unreadable time reads as 0, so such a file counts as old.
        if (file.getLastModificationTime().toMilliseconds() < limit && file.deleteFile())
            ++removed;
    }

    return removed;
}
} // namespace MidiExport

