/*
 * Flattens a TuningTable into per-key arrays of pitch and total degree, so later lookups are plain
 * array reads. The default constructor gives each key a pitch equal to its number and the degree
 * key minus 60. degreeNearKey and keyForDegreeStep then work in degrees: they find the root's
 * degree, add the steps, and pick the mapped key whose degree lies closest.
 */
#include "tuning/KeyboardTuning.h"

#include "tuning/TuningTable.h"

#include <cstdlib>
#include <limits>

KeyboardTuning::KeyboardTuning() noexcept
{
    for (int key = 0; key < keyCount; ++key)
    {
        pitches[static_cast<std::size_t> (key)] = static_cast<double> (key);
        totalDegrees[static_cast<std::size_t> (key)] = key - 60;
    }
}

KeyboardTuning::KeyboardTuning (const TuningTable& table) noexcept : microtuned (true)
{
    for (int key = 0; key < keyCount; ++key)
    {
        const auto index = static_cast<std::size_t> (key);
        const auto pitch = table.pitchOf (key);
        const auto degree = table.totalDegreeOf (key);

        // A key is mapped only with both: a pitch the voices can play and a
        // degree a pattern can name.
        pitches[index] = (pitch && degree) ? *pitch : 0.0;
        // Unmapped keys get pitch 0 and the unmapped marker, which is what isMapped tests.
        totalDegrees[index] = (pitch && degree) ? *degree : unmapped;
    }
}

bool KeyboardTuning::isMapped (int key) const noexcept
{
    return key >= 0 && key < keyCount && totalDegrees[static_cast<std::size_t> (key)] != unmapped;
}

double KeyboardTuning::pitchOf (int key) const noexcept
{
    return (key >= 0 && key < keyCount) ? pitches[static_cast<std::size_t> (key)] : 0.0;
}

int KeyboardTuning::degreeNearKey (int key) const noexcept
{
    // Searches downward first, so a silent key takes the degree of the nearest mapped key below
    // it. Only when there is none below does it look above.
    for (int below = key; below >= 0; --below)
        if (isMapped (below))
            return totalDegrees[static_cast<std::size_t> (below)];

    for (int above = key + 1; above < keyCount; ++above)
        if (isMapped (above))
            return totalDegrees[static_cast<std::size_t> (above)];

    return unmapped;
}

int KeyboardTuning::keyForDegreeStep (int root, int steps) const noexcept
{
    // The root is clamped into the keyboard before the search, so a root of -5 searches from key
    // 0.
    const int rootDegree = degreeNearKey (root < 0 ? 0 : (root >= keyCount ? keyCount - 1 : root));

    if (rootDegree == unmapped)
        return -1;

    // Done in long long, so adding steps to a degree cannot overflow int, and llabs below works in
    // the same width.
    const long long target = static_cast<long long> (rootDegree) + steps;
    int bestKey = -1;
    long long bestDistance = std::numeric_limits<long long>::max();
    long long bestDegree = 0;

    for (int key = 0; key < keyCount; ++key)
    {
        if (! isMapped (key))
            continue;

        const long long degree = totalDegrees[static_cast<std::size_t> (key)];
        const long long distance = std::llabs (degree - target);

        // Keys rise with the index, so the first key met with a degree is its
        // lowest; a tie in distance goes to the lower degree.
        if (distance < bestDistance || (distance == bestDistance && degree < bestDegree))
        {
            bestKey = key;
            bestDistance = distance;
            bestDegree = degree;
        }
    }

    return bestKey;
}
