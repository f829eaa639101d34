#pragma once

// Everything one step of the pattern decides, in the order the sequencer, the
// display and the exports all compute it.
struct PatternStep
{
    int visitedStep = 0;
    double rawValue = 0.0;
    double shapedValue = 0.0;
    bool gate = false;
    int note = -1;           // -1 for a rest
    float velocity = 1.0f;   // factor 0.08 ... 1
    double x = 0.0, y = 0.0; // scope point, 0 when not finite, else within -1 ... 1
};
