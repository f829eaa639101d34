#pragma once

// One step of a formula as the math scope sees it: the point it plots (each
// axis in -1 ... 1) and the step's raw formula value.
struct MathCoordinate
{
    double x = 0.0;
    double y = 0.0;
    double value = 0.0;
};
