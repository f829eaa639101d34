#include "tuning/TuningTable.h"

#include <climits>
#include <cmath>
#include <string>
#include <utility>

namespace
{
long long floorDivide (long long a, long long b) noexcept
{
    const auto quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

// The cents a key plays above the middle key's unison, and its degree
// within the period; empty for an x entry. See the header for the rule.
struct Pitch
{
    long long totalDegree = 0;
    int degree = 0;
    double cents = 0.0;
};

// 69 plus the reference frequency's distance from 440 Hz in semitones; whole
// for the usual references, so that their keys' pitches come out exact.
double pitchOfFrequency (double frequency)
{
    return 69.0 + 12.0 * std::log2 (frequency / 440.0);
}

double snappedToWholeNote (double pitch)
{
    const auto nearest = std::round (pitch);
    return std::abs (pitch - nearest) < 1.0e-9 ? nearest : pitch;
}

std::optional<Pitch> placeOfKey (int key, const ScalaScale& scale, const KeyboardMapping& mapping)
{
    const long long offset = key - mapping.middleKey();
    const long long mapSize = mapping.mapSize();
    const long long scaleSize = scale.degreeCount();
    long long totalDegree = offset;

    if (mapSize > 0)
    {
        const auto repetition = floorDivide (offset, mapSize);
        const auto& entry = mapping.entries()[static_cast<std::size_t> (offset - repetition * mapSize)];

        if (! entry)
            return std::nullopt;

        const long long octave = mapping.formalOctaveDegree() == 0 ? scaleSize : mapping.formalOctaveDegree();
        totalDegree = *entry + octave * repetition;
    }

    const auto periods = floorDivide (totalDegree, scaleSize);
    const auto degree = static_cast<int> (totalDegree - periods * scaleSize);
    const auto within = degree == 0 ? 0.0 : scale.degreesInCents()[static_cast<std::size_t> (degree - 1)];

    return Pitch { totalDegree, degree, static_cast<double> (periods) * scale.periodInCents() + within };
}

double referenceCentsOf (const ScalaScale& scale, const KeyboardMapping& mapping)
{
    const auto key = mapping.referenceKey();

    if (const auto pitch = placeOfKey (key, scale, mapping))
        return pitch->cents;

    // The map repeats every mapSize keys, so a mapped neighbour on each side
    // lies within that distance if the map has any degree at all.
    const auto nearestMapped = [&] (int direction) -> std::optional<std::pair<int, double>>
    {
        for (int distance = 1; distance <= mapping.mapSize(); ++distance)
            if (const auto pitch = placeOfKey (key + direction * distance, scale, mapping))
                return std::pair { key + direction * distance, pitch->cents };

        return std::nullopt;
    };

    const auto below = nearestMapped (-1);
    const auto above = nearestMapped (1);

    if (! below || ! above)
        return 0.0;

    const auto fraction = static_cast<double> (key - below->first) / static_cast<double> (above->first - below->first);
    return below->second + (above->second - below->second) * fraction;
}
} // namespace

ScalaReading<TuningTable> TuningTable::build (const ScalaScale& scale, const KeyboardMapping& mapping)
{
    const auto& entries = mapping.entries();

    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] && *entries[i] > scale.degreeCount())
            return ScalaError { mapping.fileName(), mapping.entryLines()[i],
                                "degree " + std::to_string (*entries[i]) + " lies beyond the scale, whose degrees run from 0 to "
                                    + std::to_string (scale.degreeCount()) };

    return TuningTable { scale, mapping };
}

TuningTable TuningTable::withStandardMapping (const ScalaScale& scale)
{
    return TuningTable { scale, KeyboardMapping::standard() };
}

TuningTable::TuningTable (const ScalaScale& scale, const KeyboardMapping& mapping)
{
    const auto referenceCents = referenceCentsOf (scale, mapping);
    const auto referencePitch = snappedToWholeNote (pitchOfFrequency (mapping.referenceFrequency()));

    for (int key = mapping.firstKey(); key <= mapping.lastKey(); ++key)
    {
        const auto pitch = placeOfKey (key, scale, mapping);
        if (! pitch)
            continue;

        const auto frequency = mapping.referenceFrequency() * std::exp2 ((pitch->cents - referenceCents) / 1200.0);

        // Written so that a NaN (from cents too large to subtract) fails too.
        if (! (frequency >= lowestFrequency && frequency <= highestFrequency))
            continue;

        const auto index = static_cast<std::size_t> (key);
        keyFrequencies[index] = frequency;
        keyDegrees[index] = pitch->degree;
        keyPitches[index] = snappedToWholeNote (referencePitch + (pitch->cents - referenceCents) / 100.0);

        // A total degree beyond an int plays no audible key anyway (its
        // frequency would be out of bounds), but the check keeps the cast sound.
        if (pitch->totalDegree >= INT_MIN / 2 && pitch->totalDegree <= INT_MAX / 2)
            keyTotalDegrees[index] = static_cast<int> (pitch->totalDegree);
    }
}

std::optional<double> TuningTable::frequencyOf (int key) const noexcept { return entryOf (keyFrequencies, key); }
std::optional<int> TuningTable::degreeOf (int key) const noexcept { return entryOf (keyDegrees, key); }
std::optional<int> TuningTable::totalDegreeOf (int key) const noexcept { return entryOf (keyTotalDegrees, key); }
std::optional<double> TuningTable::pitchOf (int key) const noexcept { return entryOf (keyPitches, key); }
