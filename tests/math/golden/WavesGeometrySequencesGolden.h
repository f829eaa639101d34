#pragma once

#include <bit>
#include <cstdint>

// Golden cases for the Waves, Geometry and Sequences families, produced by the
// independent reference in tests/reference/waves_geometry_sequences.py.
// Expected doubles are stored as their bit patterns so that comparisons are
// exact, including the sign of zero.
namespace WavesGeometrySequencesGolden
{
struct WaveGoldenCase
{
    int formula;
    int step;
    int stepCount;
    int frequency;
    float warp;
    float damping;
    float modulation;
    std::uint64_t valueBits;
};

struct GeometryGoldenCase
{
    int formula;
    int step;
    int stepCount;
    float aspect;
    float rotation;
    int order;
    float scan;
    std::uint64_t xBits;
    std::uint64_t yBits;
    std::uint64_t valueBits;
};

struct SequenceGoldenCase
{
    int formula;
    int step;
    int stepCount;
    int modulus;
    int seed;
    int stride;
    float variant;
    std::uint64_t valueBits;
};

#include "WavesGeometrySequencesGolden.inc"

inline std::uint64_t bitsOf (double value) noexcept { return std::bit_cast<std::uint64_t> (value); }

inline double doubleFromBits (std::uint64_t bits) noexcept { return std::bit_cast<double> (bits); }
} // namespace WavesGeometrySequencesGolden
