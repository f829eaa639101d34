#pragma once

#include <algorithm>

// The host tempo as the instrument takes it: held within 20 ... 400 bpm, and
// a tempo that is not a number falls to the slow end rather than poisoning
// the step clock or the delay time.
namespace Tempo
{
inline constexpr double slowestBpm = 20.0;
inline constexpr double fastestBpm = 400.0;
inline constexpr double defaultBpm = 120.0;

inline double clampBpm (double bpm) noexcept
{
    return ! (bpm >= slowestBpm) ? slowestBpm : std::min (bpm, fastestBpm);
}

inline double secondsPerQuarterNote (double bpm) noexcept { return 60.0 / clampBpm (bpm); }
} // namespace Tempo
