#!/usr/bin/python3
"""Reference model of the Chaos and Bitwise families and of the step mapping.

Written from the description of the algorithms, independently of the C++ code,
to produce golden values that the unit tests compare bit for bit. Python's
float is an IEEE double and its math module calls the C library's functions,
so every operation below is the same double operation as in the instrument,
as long as the order of operations is kept.

Parameters that the instrument stores as single-precision floats are rounded
to float32 first (f32) and then used as doubles, as the C++ code widens them.

Usage: /usr/bin/python3 tests/reference/chaos_bitwise_mapping.py > tests/math/golden/ChaosBitwiseGolden.inc
"""

import math
import struct
import sys

PHI = 1.618033988749895
PI = 3.141592653589793
TWO_PI = 6.283185307179586
NAN = float("nan")
INF = float("inf")
MASK32 = 0xFFFFFFFF


def f32(v):
    """Round a decimal to the nearest single-precision value, widened back."""
    return struct.unpack("<f", struct.pack("<f", v))[0]


# --- C library behaviour where Python would raise --------------------------------

def c_sin(x):
    return math.sin(x) if math.isfinite(x) else NAN


def c_cos(x):
    return math.cos(x) if math.isfinite(x) else NAN


def c_tanh(x):
    return math.tanh(x)


def c_fmod(x, y):
    if math.isnan(x) or math.isinf(x):
        return NAN
    return math.fmod(x, y)


def c_exp(x):
    try:
        return math.exp(x)
    except OverflowError:
        return INF


def c_pow(x, y):
    try:
        return math.pow(x, y)
    except ZeroDivisionError:
        return INF
    except (ValueError, OverflowError):
        return INF if x != 0.0 else NAN


def isfinite(x):
    return math.isfinite(x)


def clamp(v, lo, hi):
    return lo if v < lo else hi if v > hi else v


def eff_n(steps):
    return steps if steps >= 3 else 2


def fl(x):
    """Floor of a double, as a double."""
    return float(math.floor(x))


def frac(x):
    return x - fl(x)


def round_half_even(x):
    lower = math.floor(x)
    d = x - lower
    if d > 0.5:
        return lower + 1
    if d < 0.5:
        return lower
    return lower if lower % 2 == 0 else lower + 1


def to_int32(v):
    v &= MASK32
    return v - (1 << 32) if v >= (1 << 31) else v


def popcount(v):
    return bin(v & MASK32).count("1")


# --- Chaos family ----------------------------------------------------------------

def clamp_out(v):
    return 0.0 if not isfinite(v) else clamp(v, -1.0, 1.0)


def soft_out(v):
    return 0.0 if not isfinite(v) else c_tanh(v)


def bad(v):
    return (not isfinite(v)) or abs(v) > 1e6


def chaos(p, formula, visited, steps):
    sx, sy, E, I = p["sx"], p["sy"], p["E"], p["I"]
    n = eff_n(steps)
    k = visited % n
    N = clamp(k + I, 1, 512)

    if formula in (0, 1, 19):
        if formula == 0:
            r = 3.4 + 0.595 * E
            upd = lambda x: (r * x) * (1.0 - x)
            x, count = sx, N + 5
        elif formula == 1:
            mu = 1.5 + 0.49 * E
            upd = lambda x: mu * (x if x < 0.5 else 1.0 - x)
            x, count = sx, N + 3
        else:
            a = 0.72 + 0.28 * E
            upd = lambda x: a * c_sin(PI * x)
            x, count = 0.05 + 0.9 * sx, N + 5
        for _ in range(count):
            x = upd(x)
        xp = upd(x)
        X = clamp_out(2.0 * x - 1.0)
        return (X, clamp_out(2.0 * xp - 1.0), X)

    if formula in (2, 3):
        x, y = 2.0 * sx - 1.0, 2.0 * sy - 1.0
        a = 1.2 + 0.25 * E
        b = 0.2 + 0.1 * sy
        for i in range(1, N + 1):
            nx = y + (1.0 - a * x * x)
            ny = b * x
            x = c_sin(float(i)) if bad(nx) else nx
            y = c_cos(float(i)) if bad(ny) else ny
        X, Y = soft_out(0.8 * x), soft_out(3.0 * y)
        return (X, Y, X if formula == 2 else Y)

    if formula in (4, 5, 6):
        x, y, z = 2.0 * sx - 1.0, 2.0 * sy - 1.0, 18.0 + 8.0 * E
        sigma = 10.0
        rho = 22.0 + 10.0 * E
        beta = 2.6666666666666665
        h = 0.004 + 0.008 * E
        for _ in range(4 * N + 16):
            nx = x + h * sigma * (y - x)
            ny = y + h * (x * (rho - z) - y)
            nz = z + h * (x * y - beta * z)
            x = 0.1 if bad(nx) else nx
            y = 0.0 if bad(ny) else ny
            z = 24.0 if bad(nz) else nz
        X = soft_out(x * 0.0625)
        if formula == 6:
            Y = soft_out((z - 24.0) / 12.0)
            return (X, Y, Y)
        Y = soft_out(y / 20.0)
        return (X, Y, X if formula == 4 else Y)

    if formula in (7, 8):
        x, y = 1.5 * (sx - 0.5), 1.5 * (sy - 0.5)
        u = 0.75 + 0.2 * E
        for _ in range(N):
            t = 0.4 - 6.0 / (1.0 + x * x + y * y)
            nx = 1.0 + u * (x * c_cos(t) - y * c_sin(t))
            ny = u * (x * c_sin(t) + y * c_cos(t))
            x = 0.2 if bad(nx) else nx
            y = 0.1 if bad(ny) else ny
        X, Y = soft_out(0.8 * (x - 0.5)), soft_out(y)
        return (X, Y, X if formula == 7 else Y)

    if formula in (9, 10):
        x, y = 2.0 * sx - 1.0, 2.0 * sy - 1.0
        for _ in range(N):
            nx = 1.0 - y + abs(x)
            ny = x
            x = 0.0 if bad(nx) else nx
            y = 0.0 if bad(abs(ny)) else ny
        X, Y = soft_out(0.12 * x), soft_out(0.12 * y)
        return (X, Y, X if formula == 9 else Y)

    if formula == 11:
        theta = sx
        omega = frac(sy + 0.4045084971874737)
        factor = -1.35 * E / TWO_PI
        for _ in range(N):
            theta = frac(theta + omega + factor * c_sin(TWO_PI * theta))
        return (c_cos(TWO_PI * theta), c_sin(TWO_PI * theta), clamp_out(2.0 * theta - 1.0))

    if formula in (12, 13):
        theta, pm = TWO_PI * sx, TWO_PI * (sy - 0.5)
        K = 0.5 + 5.5 * E
        for _ in range(N):
            np_ = pm + K * c_sin(theta)
            nt = c_fmod(theta + np_, TWO_PI)
            pm = 0.0 if bad(np_) else np_
            theta = 0.0 if bad(nt) else nt
        X, Y = c_sin(theta), c_sin(pm)
        return (X, Y, X if formula == 12 else Y)

    if formula in (14, 15):
        x, y = 2.0 * sx - 1.0, 2.0 * sy - 1.0
        a = -1.7 + 0.4 * E
        b = 1.3 + sy
        c = 0.7 + 0.8 * E
        d = 1.8 + sx
        for _ in range(N):
            x, y = c_sin(a * y) + c * c_cos(a * x), c_sin(b * x) + d * c_cos(b * y)
        X, Y = soft_out(0.55 * x), soft_out(0.45 * y)
        return (X, Y, X if formula == 14 else Y)

    if formula in (16, 17, 18):
        x = 1.0 + 1.5 * (sx - 0.5)
        y = 1.0 + 1.5 * (sy - 0.5)
        z = sy + 0.5
        a, b, c, h = 0.2, 0.2, 5.2 + E, 0.01
        for _ in range(30 * k + 10 * I + 600):
            nx = x + h * (-y - z)
            ny = y + h * (x + a * y)
            nz = z + h * (b + z * (x - c))
            x = 1.0 if bad(nx) else nx
            y = 1.0 if bad(ny) else ny
            z = 0.5 if bad(nz) else nz
        X = soft_out(x * 0.125)
        if formula == 18:
            Y = soft_out((z - 2.0) * 0.25)
            return (X, Y, Y)
        Y = soft_out(y * 0.125)
        return (X, Y, X if formula == 16 else Y)

    return (0.0, 0.0, 0.0)


# --- Bitwise family ---------------------------------------------------------------

def bitwise(p, formula, visited, steps):
    A = clamp(p["A"], 0, 15)
    B = clamp(p["B"], 0, 15)
    K = clamp(p["K"], 3, 255)
    S = max(p["S"], 1)
    n = eff_n(steps)
    k = visited % n
    T = (K + 257 * S * (k + 1)) & MASK32

    def y_of(v):
        return 2.0 * v / K - 1.0

    def automaton(rule):
        s = 0x8000
        g = (B + k) % 24
        for _ in range(g + 1):
            s = rule(s) & MASK32
        return s

    if formula == 0:
        return y_of(T % (K + 1))
    if formula == 1:
        pp = T % (2 * K)
        return y_of((pp if pp <= K else 2 * K - pp) & K)
    if formula == 2:
        M = K + 1
        return y_of(((T % M) ^ (((S * T) & MASK32) % M)) & K)
    if formula == 3:
        return y_of(((S * T) & MASK32) & (T >> A) & K)
    if formula == 4:
        return y_of((((S * T) & MASK32) | (T >> B)) & K)
    if formula == 5:
        return y_of(((5 * T) & MASK32) & (T >> B) & K)
    if formula == 6:
        return y_of(((T * ((T >> A) | (T >> B))) & MASK32) & K)
    if formula == 7:
        return y_of((((T >> A) * (T & S)) & MASK32) & K)
    if formula == 8:
        w = K.bit_length()
        low = T & ((1 << w) - 1)
        rev = int(format(low, "0%db" % w)[::-1], 2)
        return y_of(rev & K)
    if formula == 9:
        yc = (S * k + A + 1) & MASK32
        return 1.0 if (yc & k & K) == 0 else -1.0
    if formula == 10:
        return y_of((T ^ (T >> 1)) & K)
    if formula == 11:
        s = automaton(lambda s: (s << 1) ^ (s | (s >> 1)))
        return y_of((s >> (A & 7)) & K)
    if formula == 12:
        s = automaton(lambda s: (s << 1) ^ (s >> 1))
        return y_of((s >> (A & 7)) & K)
    if formula == 13:
        P = max(popcount(K), 1)
        return 2.0 * popcount(T & K) / P - 1.0
    if formula == 14:
        b = T & 0xFF
        r = A & 7
        rot = b if r == 0 else ((b << r) | (b >> (8 - r))) & 0xFF
        return y_of(rot & K)
    if formula == 15:
        return 1.0 if popcount(k & K) % 2 == 1 else -1.0
    if formula == 16:
        def rule110(s):
            out = 0
            for i in range(1, 31):
                if (110 >> ((s >> (i - 1)) & 7)) & 1:
                    out |= 1 << i
            return out
        s = automaton(rule110)
        f = s ^ (s >> 8) ^ (s >> 16) ^ (s >> 24)
        return y_of(f & K)
    if formula == 17:
        a = (S * k) & MASK32
        b = T >> A
        word = 0
        for i in range(4):
            word |= ((a >> i) & 1) << (2 * i)
            word |= ((b >> i) & 1) << (2 * i + 1)
        return y_of(word & K)
    if formula == 18:
        A1 = A if A > 0 else 1
        B1 = B if B > 0 else 1
        return y_of((T ^ (T >> A1) ^ (T >> B1) ^ (T >> 16)) & K)
    if formula == 19:
        m = (S * k + 1) & MASK32
        low = m & ((-m) & MASK32)
        return 1.0 if ((2 * low) & MASK32) & m else -1.0
    return 0.0


# --- Step mapping -------------------------------------------------------------------

PRIMES = [2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41, 43, 47, 53, 59]

SCALES = [
    [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11],
    [0, 2, 4, 5, 7, 9, 11],
    [0, 2, 3, 5, 7, 8, 10],
    [0, 2, 3, 5, 7, 9, 10],
    [0, 1, 3, 5, 7, 8, 10],
    [0, 2, 4, 6, 7, 9, 11],
    [0, 2, 4, 5, 7, 9, 10],
    [0, 2, 3, 5, 7, 8, 11],
    [0, 2, 4, 7, 9],
    [0, 3, 5, 7, 10],
    [0, 2, 3, 5, 7, 9, 11],
    [0, 2, 4, 6, 8, 10],
    [0, 1, 3, 4, 6, 7, 9, 10],
    [0, 2, 3, 6, 7, 8, 11],
]


def traverse(p, step, steps):
    n = eff_n(steps)
    pos = step % n
    mode = p["traversal"]
    if mode == 1:
        return n - 1 - pos
    if mode == 2:
        P = 2 * n - 2
        q = 0 if P <= 0 else step % P
        return q if q < n else P - q
    if mode == 3:
        g = step / PHI
        return int(clamp(fl(n * (g - fl(g))), 0.0, float(n - 1)))
    if mode == 4:
        start = (3 * p["family"] + n) % 17
        s = 1
        for i in range(17):
            prime = PRIMES[(start + i) % 17]
            if math.gcd(prime, n) == 1:
                s = prime
                break
        return to_int32(step * s) % n
    if mode == 5:
        b, size = 1, 2
        while size < n and b < 16:
            size *= 2
            b += 1
        order = []
        for kk in range(size):
            r = int(format(kk, "0%db" % b)[::-1], 2)
            if r < n:
                order.append(r)
        return order[pos] if pos < len(order) else pos
    return pos


def current_formula(p, step, steps):
    t = traverse(p, step, steps)
    if p["family"] == 3:
        return chaos(p, p["chaosFormula"], t, steps)[2]
    if p["family"] == 4:
        return bitwise(p, p["bitwiseFormula"], t, steps)
    raise ValueError("the reference covers the Chaos and Bitwise families only")


def pitch_mapping(p, value, step, steps):
    mode = p["pitchMode"]
    if mode == 1:
        v = 2.0 * abs(value) - 1.0
    elif mode == 2:
        d = (value - current_formula(p, step - 1, steps)) * 2.5
        v = c_tanh(d) if isfinite(d) else 0.0
    elif mode == 3:
        v = -value if step % 2 == 1 else value
    else:
        v = value

    y = v + p["offset"]

    wrap = p["wrapMode"]
    if wrap == 0:
        w = 0.0 if not isfinite(y) else clamp(y, -1.0, 1.0)
    elif wrap == 1:
        r = c_fmod(y + 1.0, 2.0)
        if r < 0.0:
            r += 2.0
        w = r - 1.0
    elif wrap == 3:
        w = c_tanh(y)
    else:
        r = c_fmod(y + 1.0, 4.0)
        if r < 0.0:
            r += 4.0
        w = r - 1.0 if r <= 2.0 else 3.0 - r

    e = c_exp(-1.0498221244986778 + 2.148434413166788 * p["curve"])
    m = c_pow(abs(w), e)
    if not isfinite(m):
        return 0.0
    return clamp(math.copysign(m, w), -1.0, 1.0)


def velocity(p, step, steps, s):
    mode = p["velocityMode"]
    if mode == 1:
        v = abs(s)
    elif mode == 2:
        v = 0.5 * s + 0.5
    elif mode == 3:
        t = traverse(p, step, steps)
        v = frac((t + 1) * PHI)
    elif mode == 4:
        t = traverse(p, step, steps)
        x = 0.08 + 0.84 * p["sx"]
        r = 3.45 + 0.545 * p["E"]
        for _ in range(t + 5):
            x = (r * x) * (1.0 - x)
        v = x
    else:
        v = 1.0
    if v < 0.0:
        v = 0.0
    if v > 1.0:
        v = 1.0
    depth = p["depth"]
    result = clamp(v * depth + (1.0 - depth), 0.08, 1.0)
    return f32(result)


def scale_note(scale, math_range, shaped, root):
    row = SCALES[clamp(scale, 0, 13)]
    m = max(len(row), 1)
    y = clamp(shaped, -1.0, 1.0)
    R = max(math_range, 1)
    k = round_half_even(R * y)
    q = k // m
    i = k - q * m
    return clamp(root + row[i] + 12 * q, 0, 127)


# --- Case tables ------------------------------------------------------------------------

CHAOS_SETTINGS = [
    # sx, sy, E, I
    (0.31, 0.27, 0.72, 12),
    (0.001, 0.999, 0.0, 1),
    (0.999, 0.001, 1.0, 64),
    (0.5, 0.5, 0.5, 7),
    (0.123, 0.877, 0.95, 33),
    # Values far outside the parameter ranges drive the systems into their
    # divergence guards: Henon, Lorenz and Ikeda; Standard map and Rossler;
    # Gingerbread.
    (0.93, 0.07, 9.0, 40),
    (0.6, 0.4, 3.0e5, 20),
    (7.5e5, 0.2, 0.5, 3),
]

# Every setting with 4, 7 and 64 steps; the defaults also with 2 and 16.
CHAOS_STEP_COUNTS = [4, 7, 64]
CHAOS_EXTRA_STEP_COUNTS = [2, 16]

BITWISE_SETTINGS = [
    # A, B, K, S
    (5, 8, 63, 5),
    (0, 0, 3, 1),
    (15, 15, 255, 32),
    (8, 3, 100, 7),
    (7, 12, 129, 17),
    (1, 0, 254, 2),
    # Out of range on purpose: clamped again to 0, 15, 255 and 1.
    (-3, 20, 1000, 0),
]

BITWISE_STEP_COUNTS = [4, 5, 64]
BITWISE_EXTRA_STEP_COUNTS = [2, 16]


def visited_steps(n):
    """Every step of short patterns, a handful of long ones, and some outside 0 ... n - 1."""
    if n <= 16:
        base = list(range(n))
    else:
        base = [0, 1, 2, n // 3, n // 2, n - 2, n - 1]
    return base + [n, n + 3, -1, -n - 2]


def hexd(v):
    return float(v).hex()


def chaos_params(setting):
    sx, sy, E, I = setting
    return {"sx": f32(sx), "sy": f32(sy), "E": f32(E), "I": I}


def bitwise_params(setting):
    A, B, K, S = setting
    return {"A": A, "B": B, "K": K, "S": S}


def emit_chaos(out):
    out.append("inline constexpr ChaosSetting chaosSettings[] = {")
    for setting in CHAOS_SETTINGS:
        p = chaos_params(setting)
        out.append("    { %s, %s, %s, %d }," % (hexd(p["sx"]), hexd(p["sy"]), hexd(p["E"]), p["I"]))
    out.append("};")
    out.append("")
    out.append("inline constexpr ChaosCase chaosCases[] = {")
    count = 0
    for si, setting in enumerate(CHAOS_SETTINGS):
        p = chaos_params(setting)
        step_counts = CHAOS_STEP_COUNTS + (CHAOS_EXTRA_STEP_COUNTS if si == 0 else [])
        for steps in step_counts:
            n = eff_n(steps)
            for formula in list(range(20)) + [20, -1]:
                for visited in visited_steps(n):
                    x, y, value = chaos(p, formula, visited, steps)
                    out.append("    { %d, %d, %d, %d, %s, %s, %s }," % (
                        si, formula, visited, steps, hexd(x), hexd(y), hexd(value)))
                    count += 1
    out.append("};")
    return count


def emit_bitwise(out):
    out.append("inline constexpr BitwiseCase bitwiseCases[] = {")
    count = 0
    for si, setting in enumerate(BITWISE_SETTINGS):
        p = bitwise_params(setting)
        step_counts = BITWISE_STEP_COUNTS + (BITWISE_EXTRA_STEP_COUNTS if si < 2 else [])
        for steps in step_counts:
            n = eff_n(steps)
            for formula in list(range(20)) + [20, -1]:
                for visited in visited_steps(n):
                    value = bitwise(p, formula, visited, steps)
                    out.append("    { %d, %d, %d, %d, %d, %d, %d, %s }," % (
                        p["A"], p["B"], p["K"], p["S"], formula, visited, steps, hexd(value)))
                    count += 1
    out.append("};")
    return count


PITCH_CURVES = [0.0, 0.5, 1.0, 0.3]
PITCH_OFFSETS = [0.0, 0.4, -1.3, 2.7]
PITCH_RAW_VALUES = [-1.0, -0.37, 0.0, 0.5, 1.0, 1.6, -2.2]

# For "Delta" the previous raw value comes from the active formula; these
# contexts vary family, formula, traversal, step count and step counter.
PITCH_CONTEXTS = [
    # family, chaosFormula, bitwiseFormula, traversal, steps, step counter
    (4, 0, 0, 0, 16, 0),
    (4, 0, 10, 2, 7, 5),
    (3, 4, 0, 3, 16, 3),
    (3, 11, 0, 5, 6, 1),
    (4, 0, 13, 4, 64, 37),
    (3, 0, 0, 1, 4, 6),
]


def emit_pitch(out):
    out.append("inline constexpr PitchCase pitchCases[] = {")
    count = 0
    ci = 0
    for pitch_mode in range(4):
        for wrap in range(4):
            for curve in PITCH_CURVES:
                for offset in PITCH_OFFSETS:
                    family, cf, bf, trav, steps, step = PITCH_CONTEXTS[ci % len(PITCH_CONTEXTS)]
                    ci += 1
                    p = {"family": family, "chaosFormula": cf, "bitwiseFormula": bf,
                         "traversal": trav, "pitchMode": pitch_mode, "wrapMode": wrap,
                         "curve": f32(curve), "offset": f32(offset)}
                    p.update(chaos_params(CHAOS_SETTINGS[0]))
                    p.update(bitwise_params(BITWISE_SETTINGS[0]))
                    for raw in PITCH_RAW_VALUES:
                        shaped = pitch_mapping(p, raw, step, steps)
                        out.append("    { %d, %d, %d, %d, %d, %d, %d, %d, %s, %s, %s, %s }," % (
                            family, cf, bf, trav, pitch_mode, wrap, steps, step,
                            hexd(p["curve"]), hexd(p["offset"]), hexd(raw), hexd(shaped)))
                        count += 1
    out.append("};")
    return count


VELOCITY_SETTINGS = [
    # mode, traversal, sx, E, depth
    (3, 0, 0.31, 0.72, 1.0),
    (3, 3, 0.31, 0.72, 0.65),
    (4, 0, 0.31, 0.72, 0.65),
    (4, 1, 0.001, 0.0, 1.0),
    (4, 5, 0.999, 1.0, 0.8),
    (1, 0, 0.31, 0.72, 0.65),
    (2, 0, 0.31, 0.72, 0.4),
]

VELOCITY_SHAPED = [-1.0, -0.3, 0.0, 0.77, 1.0]


def emit_velocity(out):
    out.append("inline constexpr VelocityCase velocityCases[] = {")
    count = 0
    for mode, trav, sx, E, depth in VELOCITY_SETTINGS:
        p = {"velocityMode": mode, "traversal": trav, "family": 0,
             "sx": f32(sx), "E": f32(E), "depth": f32(depth)}
        for steps in (16, 7):
            for step in (0, 1, 5, steps - 1, steps + 2):
                for s in (VELOCITY_SHAPED if mode in (1, 2) else [0.25]):
                    v = velocity(p, step, steps, s)
                    out.append("    { %d, %d, %s, %s, %s, %d, %d, %s, %s }," % (
                        mode, trav, hexd(p["sx"]), hexd(p["E"]), hexd(p["depth"]),
                        steps, step, hexd(s), hexd(v)))
                    count += 1
    out.append("};")
    return count


NOTE_VALUES = [-1.0, -0.999, -0.5, -0.3125, -0.0625, 0.0, 0.0625, 0.1875, 0.3125, 0.5, 0.71, 1.0, 1.7, -3.0]


def emit_notes(out):
    out.append("inline constexpr NoteCase noteCases[] = {")
    count = 0
    for scale in range(14):
        for math_range in (1, 8, 24):
            for root in (60, 2, 120):
                for v in NOTE_VALUES:
                    note = scale_note(scale, math_range, v, root)
                    out.append("    { %d, %d, %d, %s, %d }," % (scale, math_range, root, hexd(v), note))
                    count += 1
    out.append("};")
    return count


HEADER = """// Generated by tests/reference/chaos_bitwise_mapping.py; do not edit by hand.
// Regenerate with:
//   /usr/bin/python3 tests/reference/chaos_bitwise_mapping.py > tests/math/golden/ChaosBitwiseGolden.inc
// Doubles are hexadecimal literals, so every value is exact; single-precision
// parameters are written as the double they widen to.

#pragma once

namespace ChaosBitwiseGolden
{
struct ChaosSetting
{
    double seedX, seedY, energy;
    int iterations;
};

struct ChaosCase
{
    int setting, formula, visitedStep, stepCount;
    double x, y, value;
};

struct BitwiseCase
{
    int shiftA, shiftB, mask, stride, formula, visitedStep, stepCount;
    double value;
};

struct PitchCase
{
    int family, chaosFormula, bitwiseFormula, traversal, pitchMode, wrapMode, stepCount, stepCounter;
    double curve, offset, rawValue, shaped;
};

struct VelocityCase
{
    int velocityMode, traversal;
    double seedX, energy, depth;
    int stepCount, stepCounter;
    double shaped;
    double velocity;  // the single-precision result, widened
};

struct NoteCase
{
    int scale, range, root;
    double shaped;
    int note;
};
"""


def main():
    out = [HEADER]
    counts = {
        "chaos": emit_chaos(out),
        "bitwise": emit_bitwise(out),
        "pitch": emit_pitch(out),
        "velocity": emit_velocity(out),
        "note": emit_notes(out),
    }
    out.append("} // namespace ChaosBitwiseGolden")
    sys.stdout.write("\n".join(out) + "\n")
    sys.stderr.write("golden cases: %s, total %d\n" % (counts, sum(counts.values())))


if __name__ == "__main__":
    main()
