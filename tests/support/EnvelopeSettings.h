#pragma once

#include "parameters/RuntimeParameters.h"

// Sets one envelope's four fields of a runtime record at once, in the order
// the framework's envelope takes them.
inline void setAmplitudeEnvelope (RuntimeParameters& runtime, float attack, float decay, float sustain, float release)
{
    runtime.attack = attack;
    runtime.decay = decay;
    runtime.sustain = sustain;
    runtime.release = release;
}

inline void setFilterEnvelope (RuntimeParameters& runtime, float attack, float decay, float sustain, float release)
{
    runtime.filterAttack = attack;
    runtime.filterDecay = decay;
    runtime.filterSustain = sustain;
    runtime.filterRelease = release;
}
