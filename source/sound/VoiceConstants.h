#pragma once

// Numbers of the voice's sound that the voice rules (VoiceBank.cpp) and the
// per-sample arithmetic (VoiceLanes.cpp) share.
namespace VoiceConstants
{
// Leaves headroom for a handful of loud voices before the polyphony gain and
// the output stage take over.
inline constexpr float outputScale = 0.34f;

inline constexpr float keyTrackingCentreNote = 60.0f;

inline constexpr float minimumCutoff = 8.0f;
inline constexpr double maximumCutoffRatio = 0.475;   // of the sample rate, safely below Nyquist for tan

inline constexpr float dampingAtZeroResonance = 2.0f;
inline constexpr float dampingPerResonance = 1.84f;   // resonance 1 leaves a damping of 0.16, a Q of 6.25

// The second of two cascaded stages resonates less, so "24 dB" does not
// square the peak into a whistle.
inline constexpr float secondStageResonanceFactor = 0.42f;

// Recomputing coefficients costs a tangent and a division; changes below
// these are inaudible.
inline constexpr float cutoffRelativeTolerance = 0.001f;
inline constexpr float cutoffAbsoluteTolerance = 0.25f;
inline constexpr float resonanceTolerance = 0.001f;

inline constexpr float driveFullScaleDecibels = 12.0f;
inline constexpr float driveCurveFactor = 7.0f;

enum FilterMode { lowPass = 0, bandPass, highPass, notch };
} // namespace VoiceConstants
