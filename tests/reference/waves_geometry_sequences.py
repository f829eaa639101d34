#!/usr/bin/python3
"""Reference values for the Waves, Geometry and Sequences formula families.

An independent, deliberately plain transcription of the three families'
formulas. It prints a C++ table of golden cases, each holding its inputs and
the exact bit pattern of every expected double:

    /usr/bin/python3 tests/reference/waves_geometry_sequences.py \
        > tests/math/golden/WavesGeometrySequencesGolden.inc

Python's math.sin, cos, exp, pow, tanh, sinh, cosh, acos and log2 call the
same C library functions the plug-in calls, and Python floats are IEEE
doubles, so writing every expression in the plug-in's order of operations
reproduces its results bit for bit. Continuous parameters are single
precision in the plug-in: each is rounded to the nearest float32 here first,
and the table hands that float to the test as a hexadecimal literal, so both
sides start from the same value.
"""

import math
import struct

PHI = 1.618033988749895
PI = 3.141592653589793
TWO_PI = 6.283185307179586


def f32(x):
    """The float32 nearest x, as a Python float (exactly what widening gives)."""
    return struct.unpack("<f", struct.pack("<f", x))[0]


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


def frac(x):
    return x - math.floor(x)


def clamp(v, lo, hi):
    return lo if v < lo else hi if v > hi else v


def finite_clamped(v):
    if math.isnan(v) or math.isinf(v):
        return 0.0
    return clamp(v, -1.0, 1.0)


def round_even(x):
    # Python's round() of a float rounds to nearest with ties to even.
    return float(round(x))


def fold_step(step, count):
    n = count if count >= 3 else 2
    return n, step % n  # Python's % is already non-negative for n > 0


# ----------------------------------------------------------------------------
# Waves

def wave(formula, step, count, f, w, d, m):
    n, k_int = fold_step(step, count)
    k = float(k_int)
    f = float(f)
    u = k / n
    tw = frac(u + 0.18 * w * math.sin(TWO_PI * u))
    a = TWO_PI * f * tw

    if formula == 0:
        return math.sin(a)
    if formula == 1:
        return math.cos(a)
    if formula == 2:
        return 1.0 - 4.0 * abs(frac(f * tw) - 0.5)
    if formula == 3:
        return math.sin(a) * math.exp(-(0.25 + 7.5 * d) * tw)
    if formula == 4:
        return math.sin(TWO_PI * (f * tw + (0.25 + 5.0 * w) * (tw * tw)))
    if formula == 5:
        x = (2.0 * tw - 1.0) * (1.0 + 0.72 * f)
        if abs(x) < 1e-8:
            return 1.0
        return math.sin(PI * x) / (PI * x)
    if formula == 6:
        r = round_even(7.0 * w) + 1.0
        return math.sin(a + 9.0 * m * math.sin(TWO_PI * r * tw))
    if formula == 7:
        big_a = 0.32 + 0.42 * m
        big_b = 2.0 * round_even(3.0 * w) + 3.0
        x = 2.0 * tw - 1.0
        numerator = 0.0
        denominator = 0.0
        a_pow = 1.0
        b_pow = 1.0
        for _ in range(6):
            numerator = numerator + a_pow * math.cos(b_pow * PI * x)
            denominator = denominator + a_pow
            a_pow = a_pow * big_a
            b_pow = b_pow * big_b
        if not denominator > 0.0:
            return 0.0
        return numerator / denominator
    if formula == 8:
        h2 = 0.15 + 0.65 * w
        h3 = 0.55 * m
        h5 = 0.35 * d
        norm = 1.0 + h2 + h3 + h5
        return (math.sin(a) + h2 * math.sin(2.0 * a) + h3 * math.sin(3.0 * a)
                + h5 * math.sin(5.0 * a)) / norm
    if formula == 9:
        return (math.tanh((1.0 + 18.0 * w) * math.sin(a))
                * (1.0 - 0.65 * d + 0.65 * d * math.cos(TWO_PI * tw)))
    if formula == 10:
        harmonics = round(10.0 * m) + 2
        total = 0.0
        for j in range(1, harmonics + 1):
            total = total + math.sin(float(j) * a) / float(j)
        return finite_clamped(-0.6366197723675814 * total)
    if formula == 11:
        harmonics = round(8.0 * m) + 2
        total = 0.0
        for j in range(harmonics):
            odd = float(2 * j + 1)
            total = total + math.sin(odd * a) / odd
        return finite_clamped(1.2732395447351628 * total)
    if formula == 12:
        order = round_even(11.0 * m) + 1.0
        s = clamp(math.sin(a), -1.0, 1.0)
        return math.cos(order * math.acos(s))
    if formula == 13:
        z = (k * f + 13.0 * m) * PHI + w * frac(k / PHI)
        return 2.0 * frac(z) - 1.0
    return 0.0


# ----------------------------------------------------------------------------
# Geometry

def geometry(formula, step, count, aspect, rotation, order, scan):
    if formula < 0 or formula > 19:
        return 0.0, 0.0, 0.0

    n, k_int = fold_step(step, count)
    k = float(k_int)
    sweep = 0.5 + 2.5 * scan
    s = frac(sweep * k / n)
    th = TWO_PI * s
    P = math.pow(2.0, 2.0 * aspect - 1.0)
    rho = TWO_PI * rotation
    N = float(min(max(order, 2), 12))
    p = (P - 0.5) * PI
    D = 1.0

    if formula == 0:
        x, y = math.cos(th), math.sin(th)
    elif formula == 1:
        x, y = P * math.cos(th), math.sin(th) / P
        D = max(abs(max(P, 1.0 / P)), 1e-8)
    elif formula == 2:
        u = 2.0 * s - 1.0
        x, y = u, 1.0 - 2.0 * (u * u)
    elif formula == 3:
        b = 0.55 * P + 0.55
        u = 2.0 * frac(2.0 * s) - 1.0
        x = math.sinh(b * u)
        y = -math.cosh(b * u) if s < 0.5 else math.cosh(b * u)
        D = max(abs(math.cosh(b)), 1e-8)
    elif formula == 4:
        x, y = math.sin(N * th + p), math.sin((N - 1.0) * th)
    elif formula == 5:
        r = 0.04 + 0.96 * s
        x, y = r * math.cos(N * th / 3.0), r * math.sin(N * th / 3.0)
    elif formula == 6:
        r = math.pow(PHI, 4.0 * s)
        x, y = r * math.cos(N * th / 3.0), r * math.sin(N * th / 3.0)
        D = 6.854101966249686
    elif formula == 7:
        x, y = (th - math.sin(th)) / PI - 1.0, -math.cos(th)
    elif formula == 8:
        x, y = math.pow(math.cos(th), 3.0), math.pow(math.sin(th), 3.0)
    elif formula == 9:
        r = 0.5 * (1.0 - math.cos(th))
        x, y = r * math.cos(th), r * math.sin(th)
    elif formula == 10:
        q = 1.0 + math.sin(th) * math.sin(th)
        x, y = math.cos(th) / q, math.sin(th) * math.cos(th) / q
    elif formula == 11:
        sigma = TWO_PI / N
        h = math.fmod(th + sigma / 2.0, sigma)
        if h < 0.0:
            h = h + sigma
        r = math.cos(PI / N) / max(math.cos(h - sigma / 2.0), 0.05)
        x, y = r * math.cos(th), r * math.sin(th)
    elif formula == 12:
        r = math.cos(N * th)
        x, y = r * math.cos(th), r * math.sin(th)
    elif formula == 13:
        x = (N + 1.0) * math.cos(th) - math.cos((N + 1.0) * th)
        y = (N + 1.0) * math.sin(th) - math.sin((N + 1.0) * th)
        D = N + 2.0
    elif formula == 14:
        big_r = N
        small_r = max(N - 1.0, 1.0)
        e = big_r - small_r
        delta = 0.25 + 1.25 * P
        x = e * math.cos(th) + delta * math.cos(e * th / small_r)
        y = e * math.sin(th) - delta * math.sin(e * th / small_r)
        D = max(abs(delta + e), 1e-8)
    elif formula == 15:
        r = 0.05 + 0.95 * s
        x, y = r * math.sin(N * th + p), r * math.sin((N - 1.0) * th)
    elif formula == 16:
        e = 2.0 / (0.5 + 2.5 * P)
        c, sn = math.cos(th), math.sin(th)
        x = math.copysign(math.pow(abs(c), e), c)
        y = math.copysign(math.pow(abs(sn), e), sn)
    elif formula == 17:
        r = math.sqrt(s)
        x, y = r * math.cos(N * th / 2.0), r * math.sin(N * th / 2.0)
    elif formula == 18:
        a = 2.0 * th
        r = (math.exp(math.sin(a)) - 2.0 * math.cos(4.0 * a)
             + math.pow(math.sin((2.0 * a - PI) / 24.0), 5.0))
        x, y = r * math.sin(a), r * math.cos(a)
        D = 4.8
    else:  # 19
        tube = 0.2 + 0.45 * P
        g = 1.0 + tube * math.cos((N - 1.0) * th)
        x, y = g * math.cos(N * th), g * math.sin(N * th)
        D = max(abs(1.0 + tube), 1e-8)

    # The division by the normaliser comes after the rotation.
    xr = (x * math.cos(rho) - y * math.sin(rho)) / D
    yr = (x * math.sin(rho) + y * math.cos(rho)) / D
    ox = finite_clamped(xr)
    oy = finite_clamped(yr)
    return ox, oy, oy


# ----------------------------------------------------------------------------
# Sequences

U64 = (1 << 64) - 1


def is_prime(v):
    if v < 2:
        return False
    if v == 2:
        return True
    if v % 2 == 0:
        return False
    if v in (3, 5, 7):
        return True
    d = 3
    while d * d <= v:
        if v % d == 0:
            return False
        d += 2
    return True


def linear_mod(z, initial, coefficients, M):
    """Term z of t(i) = sum c_j t(i-1-j), every term reduced mod M as it appears."""
    terms = [t % M for t in initial]
    if z < len(terms):
        return terms[max(z, 0)]
    for _ in range(len(terms), z + 1):
        new = 0
        for j, c in enumerate(coefficients):
            new += c * terms[-1 - j]
        terms.append(new % M)
        terms.pop(0)
    return terms[-1]


def sequence(formula, step, count, M, B, S, V):
    M = max(M, 2)
    B = max(B, 1)
    S = max(S, 1)
    n, k = fold_step(step, count)
    z = S * k + B

    def norm(r):
        return 2.0 * r / (M - 1) - 1.0

    if formula == 0:
        return norm(linear_mod(z, [0, 1], [1, 1], M) if z > 0 else 0)
    if formula == 1:
        return norm(linear_mod(z, [2, 1], [1, 1], M) if z > 0 else 2 % M)
    if formula == 2:
        return norm(linear_mod(z, [0, 0, 1], [1, 1, 1], M) if z > 1 else 0)
    if formula == 3:
        return 2.0 * frac((float(z) + V) * PHI) - 1.0
    if formula == 4:
        j = float(max(z, 0))
        gap = math.floor((j + 2.0) * PHI) - math.floor((j + 1.0) * PHI)
        return 1.0 if gap == 1 else -1.0
    if formula == 5:
        return 1.0 if bin(z).count("1") % 2 == 1 else -1.0
    if formula == 6:
        W = 0
        for i in range(k + 1):
            W += 1 if is_prime(S * i + B) else -1
        q = float(W) / math.sqrt(float(n))
        if math.isnan(q) or math.isinf(q):
            return 0.0
        return math.tanh(q)
    if formula == 7:
        return norm(math.gcd(abs(z), M) - 1)
    if formula == 8:
        x = (B + round(31.0 * V)) & U64
        for _ in range(S * k + 1):
            if x % 2 == 1:
                if x >= 0x5555555555555555:
                    x = x % 104729
                x = (3 * x + 1) & U64
            else:
                x = x // 2
        if x == 0:
            x = 1
        return 2.0 * frac(math.log2(float(x)) * (0.11 + 0.57 * V)) - 1.0
    if formula == 9:
        return norm(z % M)
    if formula == 10:
        a = [B]
        for i in range(1, min(k, 63) + 1):
            d = S * i
            candidate = a[-1] - d
            if candidate >= 1 and candidate not in a:
                a.append(candidate)
            else:
                a.append(a[-1] + d)
        return norm(abs(a[min(k, 63)]) % M)
    if formula == 11:
        h = 0.0
        i = 0
        while (z >> i) > 0:
            if (z >> i) & 1:
                h += 2.0 ** -(i + 1)
            i += 1
        return 2.0 * h - 1.0
    if formula == 12:
        v = max(z, 1)
        zeros = 0
        while v % 2 == 0 and zeros < 30:
            v //= 2
            zeros += 1
        return norm(zeros % M)
    if formula == 13:
        if z < 0:
            return 1.0
        row = z
        column = (S * k) % (z + 1)
        return 1.0 if (column & ~row) == 0 else -1.0
    if formula == 14:
        q = math.floor((V + PHI) * float(z))
        return norm((q & U64) % M)
    if formula == 15:
        return norm((z * z) % M)
    if formula == 16:
        return norm(linear_mod(z, [0, 1], [2, 1], M) if z > 0 else 0)
    if formula == 17:
        return norm(linear_mod(z, [0, 1], [1, 2], M) if z > 0 else 0)
    if formula == 18:
        lo, hi = 0, 1
        v = z
        while v > 0:
            if v & 1:
                lo = lo + hi
            else:
                hi = lo + hi
            v >>= 1
        return norm(lo % M)
    if formula == 19:
        v = max(z, 1)
        while v % 2 == 0:
            v //= 2
        return 1.0 if v % 4 == 1 else -1.0
    return 0.0


# ----------------------------------------------------------------------------
# Case selection

def step_selection(include_extras):
    """(visited step, step count) pairs: whole small patterns, a spread of a
    long one, and, for one parameter set per family, folding corner cases
    (negative steps, short counts, and counts past 64 where Recaman's table
    of 64 terms runs out)."""
    pairs = [(k, 4) for k in range(4)]
    pairs += [(k, 7) for k in range(7)]
    pairs += [(k, 64) for k in (0, 1, 17, 32, 47, 63)]
    if include_extras:
        pairs += [(-1, 16), (-17, 16), (70, 16), (5, 2), (1, 1), (3, 0), (9, 13),
                  (70, 100), (99, 100)]
    return pairs


def hexf(x):
    """A float32 value as a C++ hexadecimal float literal."""
    return x.hex() + "f"


def u64(x):
    return "0x%016xull" % bits(x)


WAVE_SETTINGS = [
    # frequency, warp, damping, modulation
    (1, 0.0, 0.2, 0.3),       # defaults
    (3, 0.5, 0.7, 0.25),      # ties: 7w = 3.5, 3w = 1.5, 10m = 2.5
    (12, 1.0, 1.0, 1.0),      # upper bounds
    (1, 0.0, 0.0, 0.0),       # lower bounds
    (5, 0.37, 0.45, 0.85),
    (7, 0.2, 0.0, 0.0625),    # 8m = 0.5 ties down to 0
]

GEOMETRY_SETTINGS = [
    # aspect, rotation, order, scan
    (0.5, 0.0, 5, 0.2),       # defaults
    (0.0, 0.25, 2, 0.0),      # lower bounds, a quarter turn
    (1.0, 1.0, 12, 1.0),      # upper bounds, a full turn
    (0.3, 0.125, 4, 0.6),     # 45 degrees: corners leave the square
    (0.8, 0.6, 7, 0.45),
    (0.5, 0.9, 3, 0.2),
]

SEQUENCE_SETTINGS = [
    # modulus, seed, stride, variant
    (12, 7, 5, 0.35),         # defaults
    (2, 1, 1, 0.0),           # lower bounds
    (64, 127, 32, 1.0),       # upper bounds
    (13, 1, 1, 0.5),          # 31V = 15.5 ties up to 16
    (7, 40, 3, 0.72),
    (60, 2, 2, 0.1),
]


def main():
    out = []
    out.append("// Generated by tests/reference/waves_geometry_sequences.py; do not edit.")
    out.append("// Each case holds its inputs and the bit patterns of the expected doubles.")
    out.append("")

    out.append("inline constexpr WaveGoldenCase waveGoldenCases[] = {")
    count_w = 0
    for index, (f, w, d, m) in enumerate(WAVE_SETTINGS):
        w32, d32, m32 = f32(w), f32(d), f32(m)
        for formula in range(14):
            for step, steps in step_selection(index == 0):
                v = wave(formula, step, steps, f, w32, d32, m32)
                out.append("    { %d, %d, %d, %d, %s, %s, %s, %s }," % (
                    formula, step, steps, f, hexf(w32), hexf(d32), hexf(m32), u64(v)))
                count_w += 1
    out.append("};")
    out.append("")

    out.append("inline constexpr GeometryGoldenCase geometryGoldenCases[] = {")
    count_g = 0
    for index, (aspect, rotation, order, scan) in enumerate(GEOMETRY_SETTINGS):
        a32, r32, s32 = f32(aspect), f32(rotation), f32(scan)
        for formula in range(20):
            for step, steps in step_selection(index == 0):
                x, y, value = geometry(formula, step, steps, a32, r32, order, s32)
                out.append("    { %d, %d, %d, %s, %s, %d, %s, %s, %s, %s }," % (
                    formula, step, steps, hexf(a32), hexf(r32), order, hexf(s32),
                    u64(x), u64(y), u64(value)))
                count_g += 1
    out.append("};")
    out.append("")

    out.append("inline constexpr SequenceGoldenCase sequenceGoldenCases[] = {")
    count_s = 0
    for index, (M, B, S, V) in enumerate(SEQUENCE_SETTINGS):
        v32 = f32(V)
        for formula in range(20):
            for step, steps in step_selection(index == 0):
                v = sequence(formula, step, steps, M, B, S, v32)
                out.append("    { %d, %d, %d, %d, %d, %d, %s, %s }," % (
                    formula, step, steps, M, B, S, hexf(v32), u64(v)))
                count_s += 1
    out.append("};")
    out.append("")
    out.append("// %d wave, %d geometry and %d sequence cases." % (count_w, count_g, count_s))

    print("\n".join(out))


if __name__ == "__main__":
    main()
