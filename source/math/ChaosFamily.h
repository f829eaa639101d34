/*
 * Declares the Chaos family: twenty chaotic maps and flows, the settings record each one receives,
 * and a compile-time table that joins each ChaosFormula enumerator to its display name, evaluator,
 * equation text and description. A row's position is the index the formula parameter stores, and
 * the static_assert below checks that rows follow the enumerator order. The names column is taken
 * from the table, so the choice items cannot drift from the rows. Callers hand evaluate a Knobs
 * record copied from the parameter record, a formula index, the visited step and the pattern
 * length. They get back a scope point and the step's value.
 */
#pragma once

#include "math/FormulaRow.h"
#include "math/MathCoordinate.h"

#include <array>

// The Chaos family: each step restarts a chaotic map or flow from initial
// conditions given by the seeds and runs it a number of updates that grows by
// one per visited step, so the pattern walks along one orbit. The result is a
// point for the scope and the step's value.
enum class ChaosFormula
{
    // Each enumerator's value is the index a saved project stores for this formula. Reordering or
    // inserting enumerators would change which system an existing project plays, and
    // isInEnumeratorOrder would then reject the table below until its rows matched again.
    logistic, tent, henonX, henonY, lorenzX, lorenzY, lorenzZ, ikedaX, ikedaY, gingerbreadX,
    gingerbreadY, circleMap, standardMapX, standardMapY, cliffordX, cliffordY, rosslerX,
    rosslerY, rosslerZ, sineMap
};

namespace ChaosFamily
{
// The one argument every evaluator takes. Because of it, all twenty systems share the Evaluator
// signature and can fill one column of the table, whatever knobs each actually reads.
struct ChaosSettings
{
    // Initial condition for the first coordinate, taken from the Seed X knob. Each evaluator maps
    // it into its own range; by their descriptions, for example, the sine map starts from 0.05 +
    // 0.9 * Seed X.
    double seedX;     // "chaosSeedX"
    // Initial condition for the second coordinate. One-dimensional maps such as logistic and tent
    // do not read it.
    double seedY;     // "chaosSeedY"
    // The knob that moves each system's main parameter. By the descriptions it does so linearly,
    // as in logistic r = 3.4 + 0.595 * Energy.
    double energy;    // "chaosEnergy"
    // Offset into the orbit for step 0, from the Iterations knob.
    int iterations;   // "chaosIterations"
    // The step's place within the pattern. For a 16-step pattern, visited step 19 gives 3, so the
    // orbit section repeats every pattern length.
    int stepIndex;    // visited step mod n
    // How many updates are run from the seeds before the result is read, so neighbouring steps are
    // one update apart on the same orbit. For example, iterations 10 at stepIndex 3 gives 13,
    // while 0 + 0 is raised to 1 and 600 + 5 is held at 512, which bounds the work of a single
    // step.
    int updates;      // stepIndex + iterations, kept within 1 ... 512
};

using Evaluator = MathCoordinate (*) (const ChaosSettings&) noexcept;

// The systems, defined in ChaosFamily.cpp.
MathCoordinate logistic (const ChaosSettings&) noexcept;
// Each system is a plain function rather than a class, so its address can be stored in the
// constexpr table.
MathCoordinate tent (const ChaosSettings&) noexcept;
// The X, Y and Z outputs of one system are separate functions so that each can fill its own table
// row with the shared signature. They can be chosen independently, like any other formula.
MathCoordinate henonX (const ChaosSettings&) noexcept;
MathCoordinate henonY (const ChaosSettings&) noexcept;
MathCoordinate lorenzX (const ChaosSettings&) noexcept;
MathCoordinate lorenzY (const ChaosSettings&) noexcept;
MathCoordinate lorenzZ (const ChaosSettings&) noexcept;
MathCoordinate ikedaX (const ChaosSettings&) noexcept;
MathCoordinate ikedaY (const ChaosSettings&) noexcept;
MathCoordinate gingerbreadX (const ChaosSettings&) noexcept;
MathCoordinate gingerbreadY (const ChaosSettings&) noexcept;
MathCoordinate circleMap (const ChaosSettings&) noexcept;
MathCoordinate standardMapX (const ChaosSettings&) noexcept;
MathCoordinate standardMapY (const ChaosSettings&) noexcept;
MathCoordinate cliffordX (const ChaosSettings&) noexcept;
MathCoordinate cliffordY (const ChaosSettings&) noexcept;
MathCoordinate rosslerX (const ChaosSettings&) noexcept;
MathCoordinate rosslerY (const ChaosSettings&) noexcept;
MathCoordinate rosslerZ (const ChaosSettings&) noexcept;
MathCoordinate sineMap (const ChaosSettings&) noexcept;

// clang-format off
inline constexpr std::array<FormulaRow<ChaosFormula, Evaluator>, 20> formulas { {
    { ChaosFormula::logistic, "Logistic", logistic,
      "x(n+1) = r*x(n)*(1-x(n))",
      "The logistic map x -> r*x*(1 - x), r = 3.4 + 0.595*Energy, from Seed X, one update per step; the "
      "scope plots each value against the next.\n\n"
      "MUSICAL USE: Low Energy settles into a two-note alternation; raising it leads through period "
      "doubling into chaos with brief regular windows. Seed Y is unused." },
    { ChaosFormula::tent, "Tent", tent,
      "x(n+1) = mu*x if x<0.5, else mu*(1-x)",
      "The tent map: x is multiplied by mu below 0.5, else 1 - x is, with mu = 1.5 + 0.49*Energy. From "
      "Seed X it moves one update per step, chaotic throughout.\n\n"
      "MUSICAL USE: Energy widens the band the notes roam, from the middle of the range at zero to "
      "nearly all of it at the top. Seed Y is not read." },
    { ChaosFormula::henonX, "Henon X", henonX,
      "x(n+1)=1-a*x(n)^2+y(n); y(n+1)=b*x(n); output=x",
      "The Henon map, x' = 1 - a*x^2 + y, y' = b*x, with a = 1.2 + 0.25*Energy and b = 0.2 + 0.1*Seed "
      "Y, started from both seeds; this output follows x.\n\n"
      "MUSICAL USE: Energy 80% gives the textbook a = 1.4 and its folded, boomerang-like attractor. "
      "Seed Y sets both the start and b; Iterations picks the section." },
    { ChaosFormula::henonY, "Henon Y", henonY,
      "x(n+1)=1-a*x(n)^2+y(n); y(n+1)=b*x(n); output=y",
      "The y coordinate of the same Henon map. Each new y is b times the previous x, so this line "
      "echoes the Henon X contour one step later, rescaled.\n\n"
      "MUSICAL USE: A delayed answer to Henon X with the same settings. Energy sets a, Seed Y the "
      "echo's gain b, and Iterations how far into the orbit step 0 begins." },
    { ChaosFormula::lorenzX, "Lorenz X", lorenzX,
      "dx/dt=sigma*(y-x), dy/dt=x*(rho-z)-y, dz/dt=x*y-beta*z; output=x",
      "The X coordinate of the Lorenz differential system, integrated numerically. It follows one wing "
      "of the classic butterfly attractor.\n\n"
      "MUSICAL USE: The seeds choose the starting point and Energy alters integration behaviour; higher "
      "Iterations reveal more of the attractor before the output is sampled." },
    { ChaosFormula::lorenzY, "Lorenz Y", lorenzY,
      "dx/dt=sigma*(y-x), dy/dt=x*(rho-z)-y, dz/dt=x*y-beta*z; output=y",
      "The Y coordinate of the Lorenz system, four Euler steps per pattern step. X only follows Y "
      "through sigma*(y - x), so Y moves first and more abruptly.\n\n"
      "MUSICAL USE: Energy raises rho from 22 to 32 and lengthens each Euler step. The seeds set the "
      "start and Iterations how far along the orbit step 0 lies." },
    { ChaosFormula::lorenzZ, "Lorenz Z", lorenzZ,
      "dx/dt=sigma*(y-x), dy/dt=x*(rho-z)-y, dz/dt=x*y-beta*z; output=z",
      "The Z coordinate of the Lorenz flow, the orbit's height above the plane of its wings. Unlike X "
      "and Y it is alike on both wings, swelling as loops spiral out.\n\n"
      "MUSICAL USE: A pulsing line that ignores which wing the orbit is on. Energy raises rho and the "
      "time step; Iterations picks the section heard." },
    { ChaosFormula::ikedaX, "Ikeda X", ikedaX,
      "x' = 1 + u*(x*cos(t)-y*sin(t)); y' = u*(x*sin(t)+y*cos(t)); output=x'",
      "The Ikeda map from laser optics: each update turns the point by 0.4 - 6/(1 + x^2 + y^2), an "
      "angle that grows with its distance, scales it by u and adds 1 to x.\n\n"
      "MUSICAL USE: Energy raises u from 0.75 to 0.95: up to about 80% the attractor widens, while near "
      "the top the orbit may lock into a short cycle." },
    { ChaosFormula::ikedaY, "Ikeda Y", ikedaY,
      "x' = 1 + u*(x*cos(t)-y*sin(t)); y' = u*(x*sin(t)+y*cos(t)); output=y'",
      "The y output of the Ikeda map, u*(x*sin(t) + y*cos(t)): the vertical coordinate of the turned "
      "and scaled point, without the shift of 1 that X receives.\n\n"
      "MUSICAL USE: At moderate Energy it reaches further below the centre pitch than above it. Energy "
      "sets the factor u, the seeds the start." },
    { ChaosFormula::gingerbreadX, "Gingerbread X", gingerbreadX,
      "x' = 1 - y + abs(x); y' = x; output=x'",
      "The gingerbread-man map, x' = 1 - y + |x|, y' = x, from the seeds mapped to -1..1. Piecewise "
      "linear and area-preserving: some seeds repeat, others wander.\n\n"
      "MUSICAL USE: Both seeds at 50% start at the centre and give a six-step loop; nudging them opens "
      "long irregular phrases. Energy has no effect." },
    { ChaosFormula::gingerbreadY, "Gingerbread Y", gingerbreadY,
      "x' = 1 - y + abs(x); y' = x; output=y'",
      "The y output of the gingerbread-man map. Since y' is simply the previous x, this line is "
      "Gingerbread X delayed by one step, on the same scale.\n\n"
      "MUSICAL USE: Pair it with Gingerbread X on another instance for a strict canon at one step. The "
      "seeds choose the orbit; Energy is ignored." },
    { ChaosFormula::circleMap, "Circle Map", circleMap,
      "theta(n+1) = theta(n) + omega - K*sin(2*pi*theta)/(2*pi)",
      "The sine circle map: the phase advances by Omega, set by Seed Y, and is kicked by "
      "-K*sin(2*pi*theta)/(2*pi), K = 1.35*Energy; the pitch is the phase.\n\n"
      "MUSICAL USE: At zero Energy the phase just advances, a wrapping staircase; more Energy locks it "
      "into cycles or, past about 74%, lets it turn chaotic." },
    { ChaosFormula::standardMapX, "Standard Map X", standardMapX,
      "p' = p + K*sin(theta); theta' = theta + p'; output=sin(theta')",
      "Chirikov's standard map, a kicked rotor: p' = p + K*sin(theta), theta' = theta + p', K = 0.5 + "
      "5.5*Energy. The pitch is sin(theta).\n\n"
      "MUSICAL USE: Seed X sets the angle and Seed Y the momentum. Low Energy keeps many orbits on "
      "smooth curves for wavelike lines; as K passes 1, chaos spreads." },
    { ChaosFormula::standardMapY, "Standard Map Y", standardMapY,
      "p' = p + K*sin(theta); theta' = theta + p'; output=sin(p')",
      "The momentum output of the standard map, sin(p). The momentum is never wrapped and adds up every "
      "kick K*sin(theta), so the line shows how the rotor is pushed.\n\n"
      "MUSICAL USE: At low Energy the kicks are small and the line drifts gently; high Energy makes "
      "each kick large and the notes jump freely." },
    { ChaosFormula::cliffordX, "Clifford X", cliffordX,
      "x' = sin(a*y) + c*cos(a*x); y' = sin(b*x) + d*cos(b*y); output=x'",
      "The Clifford attractor, x' = sin(a*y) + c*cos(a*x), y' = sin(b*x) + d*cos(b*y); Energy moves a "
      "and c, Seed Y and Seed X move b and d and set the start.\n\n"
      "MUSICAL USE: Each seed both starts the orbit and reshapes the attractor, so a small turn can "
      "draw new ribbons; Energy bends a and c together." },
    { ChaosFormula::cliffordY, "Clifford Y", cliffordY,
      "x' = sin(a*y) + c*cos(a*x); y' = sin(b*x) + d*cos(b*y); output=y'",
      "The y output of the Clifford attractor, sin(b*x) + d*cos(b*y). Its coefficients b and d come "
      "from Seed Y and Seed X, so the seeds act on it directly.\n\n"
      "MUSICAL USE: A dense, restless line across the range; small seed moves redraw it, while Energy "
      "reshapes it through x. Iterations sets where it starts." },
    { ChaosFormula::rosslerX, "Rossler X", rosslerX,
      "dx/dt=-y-z, dy/dt=x+a*y, dz/dt=b+z*(x-c); output=x",
      "The X coordinate of the Rossler flow, 30 Euler steps of 0.01 per pattern step, so each step "
      "moves about a twentieth of a loop around its spiral.\n\n"
      "MUSICAL USE: Smooth rising and falling arcs. Energy raises c from 5.2 to 6.2, reshaping the "
      "chaotic loops; each unit of Iterations adds 10 Euler steps." },
    { ChaosFormula::rosslerY, "Rossler Y", rosslerY,
      "dx/dt=-y-z, dy/dt=x+a*y, dz/dt=b+z*(x-c); output=y",
      "The Y coordinate of the Rossler flow. As the orbit circles in the x-y plane, Y trails X by about "
      "a quarter of a loop, roughly five pattern steps.\n\n"
      "MUSICAL USE: A second voice following Rossler X a few steps behind. The seeds set the start, "
      "Energy the parameter c and Iterations the starting phase." },
    { ChaosFormula::rosslerZ, "Rossler Z", rosslerZ,
      "dx/dt=-y-z, dy/dt=x+a*y, dz/dt=b+z*(x-c); output=z",
      "The Z coordinate of the Rossler flow. It stays near zero for most of each loop and spikes "
      "briefly when x grows past c, the fold that makes the flow chaotic.\n\n"
      "MUSICAL USE: A low, steady line with occasional sharp upward accents. Energy raises c, the seeds "
      "set the start and Iterations shifts the phase." },
    { ChaosFormula::sineMap, "Sine Map", sineMap,
      "x(n+1) = a*sin(pi*x(n))",
      "The sine map x -> a*sin(pi*x), a = 0.72 + 0.28*Energy, from 0.05 + 0.9*Seed X. Like the logistic "
      "map it folds the unit interval once per step.\n\n"
      "MUSICAL USE: Low Energy holds a narrow two-note trill; past about 55% period doubling gives way "
      "to chaos, and at full Energy the orbit can linger near zero." }
} };
// clang-format on

static_assert (isInEnumeratorOrder (formulas, ChaosFormula::sineMap));

// The name column, built at compile time in row order. Entry i is the choice item for stored index
// i, and FormulaNames hands it on as the Chaos list.
inline constexpr auto names = textColumn (formulas, &FormulaRow<ChaosFormula, Evaluator>::name);

// The family's knobs as the parameter record holds them (same names and
// types), so that the family needs nothing but these four values.
struct Knobs
{
    // Normalised knob values; the descriptions quote them as percentages, so 0.5 is 50%.
    float chaosSeedX {};
    float chaosSeedY {};
    // Energy at 0.8 gives the Henon map's a = 1.2 + 0.25 * 0.8 = 1.4, the value the Henon X
    // description calls textbook.
    float chaosEnergy {};
    // An integer, not a float, because it counts updates: adding it to the step index gives
    // updates, so each unit moves step 0 one update further along the orbit.
    int chaosIterations {};
};

// The scope point and value of formula `formulaIndex` (all zero for an index
// outside the table) at a visited step of an n-step pattern.
MathCoordinate evaluate (const Knobs& parameters, int formulaIndex, int visitedStep, int stepCount) noexcept;
} // namespace ChaosFamily
