#pragma once

#include <array>

// The formula names of each family, in formula-index order. The index is what
// the family's formula parameter stores, so this order is part of saved state.
namespace FormulaNames
{
inline constexpr std::array<const char*, 5> families { "Waves", "Geometry", "Sequences", "Chaos", "Bitwise" };

inline constexpr std::array<const char*, 14> waves {
    "Sine", "Cosine", "Triangle", "Damped Sine", "Chirp", "Sinc", "FM Sine",
    "Weierstrass", "Harmonic Blend", "Pulse Curve", "Fourier Saw", "Fourier Square",
    "Chebyshev", "Golden Quasiperiodic"
};

inline constexpr std::array<const char*, 20> geometry {
    "Circle", "Ellipse", "Parabola", "Hyperbola", "Lissajous", "Archimedean Spiral",
    "Golden Spiral", "Cycloid", "Astroid", "Cardioid", "Lemniscate", "Polygon",
    "Rose Curve", "Epicycloid", "Hypotrochoid", "Spiral Lissajous", "Superellipse",
    "Fermat Spiral", "Butterfly Curve", "Torus Knot"
};

inline constexpr std::array<const char*, 20> sequences {
    "Fibonacci", "Lucas", "Tribonacci", "Golden Ratio", "Fibonacci Word", "Thue-Morse",
    "Prime Walk", "GCD", "Collatz", "Modulo", "Recaman", "Van der Corput", "Ruler",
    "Pascal Parity", "Beatty", "Quadratic Residues", "Pell", "Jacobsthal",
    "Stern Diatomic", "Paperfolding"
};

inline constexpr std::array<const char*, 20> chaos {
    "Logistic", "Tent", "Henon X", "Henon Y", "Lorenz X", "Lorenz Y", "Lorenz Z",
    "Ikeda X", "Ikeda Y", "Gingerbread X", "Gingerbread Y", "Circle Map",
    "Standard Map X", "Standard Map Y", "Clifford X", "Clifford Y", "Rossler X",
    "Rossler Y", "Rossler Z", "Sine Map"
};

inline constexpr std::array<const char*, 20> bitwise {
    "Saw Modulo", "Roof Modulo", "XOR Interference", "AND Shift", "OR Shift", "Visionary",
    "Robot Arp", "Ska Beat", "Bit Reverse", "Sierpinski", "Gray Code", "Rule 30",
    "Rule 90", "Popcount", "Bit Rotate", "Walsh", "Rule 110", "Morton Interleave",
    "XOR Fold", "Dragon Turn"
};
} // namespace FormulaNames
