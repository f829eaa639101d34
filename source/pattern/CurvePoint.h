#pragma once

// One point of the pattern's curve, drawn evenly over one cycle.
struct CurvePoint
{
    // The points of one cycle's curve; the first falls on the cycle's first
    // counter position, the last on its last.
    static constexpr int pointsPerCycle = 128;

    int stepCounter = 0;
    double shapedValue = 0.0;
    bool gate = false;
    float velocity = 1.0f;
};
