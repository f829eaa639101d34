#pragma once

#include "pattern/CurvePoint.h"

#include <array>
#include <cstdint>

// The editor's copy of the pattern: a curve of 128 points over one cycle, a
// table of its steps, what shaped them, and the step being played. The audio
// thread publishes it (engine/PatternPublisher.h); views, the scope and the
// MIDI export read it.
struct PatternSnapshot
{
    static constexpr int curvePoints = CurvePoint::pointsPerCycle;
    static constexpr int maximumSteps = 128;

    std::array<float, curvePoints> curveValues {};      // shaped value, -1 ... 1
    std::array<float, curvePoints> curveGates {};       // 1 where the gate is open
    std::array<float, curvePoints> curveVelocities {};  // 0.08 ... 1
    std::array<int, maximumSteps> stepNotes {};         // -1 for a rest
    std::array<float, maximumSteps> stepVelocities {};
    std::array<float, maximumSteps> stepX {};
    std::array<float, maximumSteps> stepY {};

    float liveX = 0.0f;
    float liveY = 0.0f;
    int liveNote = -1;
    std::uint64_t version = 0;
    int playheadCurveIndex = -1;
    int liveStep = -1;
    int stepCount = 0;
    int rootNote = 60;
    int family = 0;
    int formula = 0;
    double stepLengthQuarterNotes = 0.25;
    float gateLength = 0.72f;
    float swing = 0.0f;  // how late the second step of each pair starts, in half steps
    bool complete = false;
};
