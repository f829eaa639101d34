#!/usr/bin/python3
"""Reference output of `quillmere-cli pattern` for a handful of patches.

The formula families, the traversal, the value shaping, the velocity and the
scale note mapping come from the two existing reference modules, imported
unchanged:

    waves_geometry_sequences.py   wave, geometry, sequence
    chaos_bitwise_mapping.py      chaos, bitwise, traverse, pitch_mapping,
                                  velocity, scale_note

This file adds what a whole pattern needs on top of them: the formula
dispatch over all five families, the scope point of a step, the eight gate
sources, the cycle of the sequencer, the 128 points of the display curve, the
runtime snapshot that the tool prints first, and the text layout of the tool.

Running it rewrites the expected files of the command-line tests:

    /usr/bin/python3 tests/reference/pattern_reference.py

    tests/cli/golden/pattern-cases.txt   one line per case: the case name, then
                                         the tool's arguments after "pattern",
                                         all separated by tabs
    tests/cli/golden/pattern-NAME.csv    the exact text the tool must print

`/usr/bin/python3 tests/reference/pattern_reference.py --case NAME` prints one
case to standard output instead.

Parameter values and the framework
----------------------------------
The tool sets a parameter the way a host does: it normalises the value with
the parameter's range and hands the normalised value to the parameter; the
snapshot then reads the framework's unnormalised copy of it. A float parameter
therefore reaches the snapshot after a trip through the range (snapping to the
step, the skew of the long time and frequency ranges), in single precision,
and so does every default. `juce_value_*` below performs that trip with the
framework's own float operations (NormalisableRange and the value-tree
state's parameter adapter): "velocityDepth" plays as 0.650000036 rather than
the float nearest 0.65. Every float below is held as the Python double it
widens to, and rounded with f32 after each single-precision operation, which
reproduces IEEE single arithmetic exactly for + - * /; the skewed ranges call
the C library's logf, expf and powf through ctypes, as the compiled code does.
"""

import ctypes
import ctypes.util
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # leave no __pycache__ beside the sources

import chaos_bitwise_mapping as cbm  # noqa: E402
import waves_geometry_sequences as wgs  # noqa: E402

GOLDEN_DIR = os.path.normpath(os.path.join(HERE, "..", "cli", "golden"))
MANIFEST = "pattern-cases.txt"

PHI = 1.618033988749895
f32 = cbm.f32


# ----------------------------------------------------------------------------
# Single-precision helpers of the framework's parameter ranges

_libm = ctypes.CDLL(ctypes.util.find_library("m"))
for _name, _args in (("logf", 1), ("expf", 1), ("powf", 2)):
    _function = getattr(_libm, _name)
    _function.restype = ctypes.c_float
    _function.argtypes = [ctypes.c_float] * _args


def logf(x):
    return float(_libm.logf(x))


def expf(x):
    return float(_libm.expf(x))


def powf(x, y):
    return float(_libm.powf(x, y))


def clamp01(v):
    return 0.0 if v < 0.0 else 1.0 if v > 1.0 else v


class FloatRange:
    """A float parameter's range: start, end, step (0: continuous) and, for
    the skewed ranges, the value that sits at the middle of the travel."""

    def __init__(self, start, end, interval=0.0, centre=None):
        self.start = f32(start)
        self.end = f32(end)
        self.interval = f32(interval)
        self.length = f32(self.end - self.start)
        if centre is None:
            self.skew = 1.0
        else:
            # ln 0.5 in double over the single-precision log of the centre's
            # proportion, stored as a float.
            proportion = f32(f32(f32(centre) - self.start) / self.length)
            self.skew = f32(math.log(0.5) / logf(proportion))

    def snap(self, v):
        if self.interval > 0.0:
            steps = float(math.floor(f32(f32(f32(v - self.start) / self.interval) + 0.5)))
            v = f32(self.start + f32(self.interval * steps))
        if v <= self.start or self.end <= self.start:
            return self.start
        return self.end if v >= self.end else v

    def to_normalised(self, v):
        proportion = clamp01(f32(f32(v - self.start) / self.length))
        if self.skew == 1.0:
            return proportion
        return powf(proportion, self.skew)

    def from_normalised(self, proportion):
        proportion = clamp01(proportion)
        if self.skew != 1.0 and proportion > 0.0:
            proportion = expf(f32(logf(proportion) / self.skew))
        return f32(self.start + f32(self.length * proportion))

    # The parameter object's own conversions snap: to the step before
    # normalising, and after unnormalising.
    def parameter_to(self, v):
        return self.to_normalised(self.snap(v))

    def parameter_from(self, normalised):
        return self.snap(self.from_normalised(clamp01(normalised)))


def settle_on_round_trip(r, value):
    """The nearby value that the parameter's own round trip through 0 ... 1
    leaves unchanged; the plug-in declares its defaults that way."""
    for _ in range(8):
        following = r.parameter_from(r.parameter_to(value))
        if following == value:
            break
        value = following
    return value


def juce_value_default(r, default):
    """The unnormalised value a fresh value-tree state holds: the parameter's
    normalised default, unnormalised without the final snap."""
    return r.from_normalised(r.parameter_to(settle_on_round_trip(r, f32(default))))


def juce_value_set(r, text):
    """The unnormalised value after `--set ID=text`: the text read as a
    double and narrowed to float, normalised and handed to the parameter,
    which stores it unnormalised; the value-tree state then unnormalises the
    parameter's normalised value again."""
    value = f32(float(text))
    if not (r.start <= value <= r.end):
        raise ValueError("value %s outside %r ... %r" % (text, r.start, r.end))
    stored = r.parameter_from(r.parameter_to(value))
    return r.parameter_from(r.parameter_to(stored))


# ----------------------------------------------------------------------------
# The 76 fields of the runtime snapshot, in record order

FAMILIES = ["Waves", "Geometry", "Sequences", "Chaos", "Bitwise"]
RATES = ["1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/4 D", "1/8 D", "1/16 D", "1/4 T", "1/8 T", "1/16 T"]
SCALE_NAMES = ["Chromatic", "Major", "Natural Minor", "Dorian", "Phrygian", "Lydian", "Mixolydian",
               "Harmonic Minor", "Major Pentatonic", "Minor Pentatonic", "Melodic Minor", "Whole Tone",
               "Diminished", "Hungarian Minor"]
TRAVERSALS = ["Forward", "Reverse", "Ping Pong", "Golden Jump", "Prime Jump", "Bit Reverse"]
WRAPS = ["Clamp", "Wrap", "Fold", "Soft"]
PITCH_SOURCES = ["Value", "Absolute", "Delta", "Alternating"]
GATE_SOURCES = ["Fixed", "Positive", "Threshold", "Fibonacci Word", "Thue-Morse", "Prime", "Sierpinski",
                "Magnitude"]
VELOCITY_SOURCES = ["Fixed", "Magnitude", "Height", "Golden", "Logistic"]
INTERVALS = ["-2 Oct", "-1 Oct", "Unison", "+5th", "+1 Oct", "+12th", "+2 Oct"]
FILTER_MODES = ["Low Pass", "Band Pass", "High Pass", "Notch"]
SLOPES = ["12 dB", "24 dB"]
DIVISIONS = ["1/2", "1/4", "1/8", "1/16", "1/4 D", "1/8 D", "1/4 T", "1/8 T"]


def formula_indices(count):
    """A formula choice, set by its index here."""
    return [None] * count


UNIT = FloatRange(0.0, 1.0, 0.001)
FINE = FloatRange(0.0, 1.0, 0.0001)
BIPOLAR = FloatRange(-1.0, 1.0, 0.001)
SEED = FloatRange(0.001, 0.999, 0.001)
ATTACK = FloatRange(0.001, 5.0, 0.0, 0.15)
DECAY = FloatRange(0.01, 5.0, 0.0, 0.4)
RELEASE = FloatRange(0.02, 10.0, 0.0, 0.8)

# (id, kind, default, choice items | (minimum, maximum) | FloatRange)
FIELDS = [
    ("mathEnabled", "bool", True, None),
    ("resetOnNote", "bool", True, None),
    ("mathFamily", "choice", 0, FAMILIES),
    ("rate", "choice", 4, RATES),
    ("steps", "int", 16, (4, 64)),
    ("mathRange", "int", 8, (1, 24)),
    ("scale", "choice", 1, SCALE_NAMES),
    ("traversal", "choice", 0, TRAVERSALS),
    ("wrapMode", "choice", 2, WRAPS),
    ("pitchMode", "choice", 0, PITCH_SOURCES),
    ("valueOffset", "float", 0.0, BIPOLAR),
    ("valueCurve", "float", 0.5, UNIT),
    ("gateMode", "choice", 0, GATE_SOURCES),
    ("gateThreshold", "float", 0.0, BIPOLAR),
    ("gate", "float", 0.72, FloatRange(0.05, 0.98, 0.001)),
    ("velocityMode", "choice", 0, VELOCITY_SOURCES),
    ("velocityDepth", "float", 0.65, UNIT),

    ("waveFormula", "choice", 0, formula_indices(14)),
    ("waveFrequency", "int", 1, (1, 12)),
    ("waveWarp", "float", 0.0, UNIT),
    ("waveDamping", "float", 0.2, UNIT),
    ("waveModulation", "float", 0.3, UNIT),

    ("geometryFormula", "choice", 0, formula_indices(20)),
    ("geometryAspect", "float", 0.5, UNIT),
    ("geometryRotation", "float", 0.0, UNIT),
    ("geometryOrder", "int", 5, (2, 12)),
    ("geometryScan", "float", 0.2, UNIT),

    ("sequenceFormula", "choice", 0, formula_indices(20)),
    ("sequenceModulus", "int", 12, (2, 64)),
    ("sequenceSeed", "int", 7, (1, 127)),
    ("sequenceStride", "int", 5, (1, 32)),
    ("sequenceVariant", "float", 0.35, UNIT),

    ("chaosFormula", "choice", 0, formula_indices(20)),
    ("chaosSeedX", "float", 0.31, SEED),
    ("chaosSeedY", "float", 0.27, SEED),
    ("chaosEnergy", "float", 0.72, UNIT),
    ("chaosIterations", "int", 12, (1, 64)),

    ("bitwiseFormula", "choice", 0, formula_indices(20)),
    ("bitShiftA", "int", 5, (0, 15)),
    ("bitShiftB", "int", 8, (0, 15)),
    ("bitMask", "int", 63, (3, 255)),
    ("bitStride", "int", 5, (1, 32)),

    ("osc2Enabled", "bool", False, None),
    ("oscBalance", "float", 0.3, FINE),
    ("osc2Interval", "choice", 2, INTERVALS),
    ("osc2Detune", "float", 0.0, FloatRange(-25.0, 25.0, 0.01)),
    ("velocityResponse", "float", 0.72, FINE),

    # The two envelopes, amplitude first, each attack, decay, sustain, release.
    ("attack", "float", 0.01, ATTACK),
    ("decay", "float", 0.35, DECAY),
    ("sustain", "float", 0.68, FINE),
    ("release", "float", 0.45, RELEASE),
    ("filterAttack", "float", 0.005, ATTACK),
    ("filterDecay", "float", 0.4, DECAY),
    ("filterSustain", "float", 0.25, FINE),
    ("filterRelease", "float", 0.45, RELEASE),

    ("filterEnabled", "bool", True, None),
    ("filterMode", "choice", 0, FILTER_MODES),
    ("filterSlope", "choice", 1, SLOPES),  # printed as the 24 dB flag
    ("filterCutoff", "float", 7600.0, FloatRange(20.0, 20000.0, 0.0, 1800.0)),
    ("filterResonance", "float", 0.12, FINE),
    ("filterEnvAmount", "float", 16.0, FloatRange(-72.0, 72.0, 0.01)),
    ("filterKeyTrack", "float", 0.32, FINE),
    ("filterDrive", "float", 0.0, FloatRange(0.0, 12.0, 0.01)),

    ("delayEnabled", "bool", False, None),
    ("delaySync", "bool", True, None),
    ("delayDivision", "choice", 2, DIVISIONS),
    ("delayTime", "float", 0.375, FloatRange(0.05, 1.5, 0.0001)),
    ("delayFeedback", "float", 0.3, FloatRange(0.0, 0.88, 0.0001)),
    ("delayPingPong", "bool", True, None),
    ("delayMix", "float", 0.24, FINE),

    ("reverbEnabled", "bool", False, None),
    ("reverbSize", "float", 0.68, FINE),
    ("reverbDamping", "float", 0.46, FINE),
    ("reverbWidth", "float", 1.0, FINE),
    ("reverbMix", "float", 0.22, FINE),

    ("output", "float", -6.0, FloatRange(-36.0, 6.0, 0.01)),
]

assert len(FIELDS) == 76


def parse_setting(field, text):
    """The snapshot value of `--set ID=text`."""
    name, kind, _, details = field
    text = text.strip()
    if kind == "bool":
        word = text.lower()
        if word in ("on", "true", "1"):
            return True
        if word in ("off", "false", "0"):
            return False
        raise ValueError("%s: not a switch value: %s" % (name, text))
    if kind == "choice":
        for index, item in enumerate(details):
            if item is not None and item.lower() == text.lower():
                return 1 if name == "filterSlope" and index > 0 else index
        index = int(text)
        if not 0 <= index < len(details):
            raise ValueError("%s: no item %s" % (name, text))
        return index
    if kind == "int":
        value = int(text)
        if not details[0] <= value <= details[1]:
            raise ValueError("%s: %s out of range" % (name, text))
        return value
    return juce_value_set(details, text)


def runtime_snapshot(settings):
    """{id: value} for the 76 fields, from the defaults and the settings."""
    by_id = {field[0]: field for field in FIELDS}
    runtime = {}
    for name, kind, default, details in FIELDS:
        if kind == "float":
            runtime[name] = juce_value_default(details, default)
        elif name == "filterSlope":
            runtime[name] = default > 0
        else:
            runtime[name] = default
    for assignment in settings:
        name, text = assignment.split("=", 1)
        runtime[name] = parse_setting(by_id[name], text)
    return runtime


def format_field(kind, value):
    if kind == "float":
        return "%.9g" % value
    return "%d" % int(value)


# ----------------------------------------------------------------------------
# One pattern

def engine_params(rt):
    """The dictionary that the imported helpers read, built from a snapshot."""
    return {
        "family": rt["mathFamily"],
        "traversal": rt["traversal"],
        "pitchMode": rt["pitchMode"],
        "offset": rt["valueOffset"],
        "wrapMode": rt["wrapMode"],
        "curve": rt["valueCurve"],
        "velocityMode": rt["velocityMode"],
        "depth": rt["velocityDepth"],
        "chaosFormula": rt["chaosFormula"],
        "bitwiseFormula": rt["bitwiseFormula"],
        "sx": rt["chaosSeedX"], "sy": rt["chaosSeedY"], "E": rt["chaosEnergy"], "I": rt["chaosIterations"],
        "A": rt["bitShiftA"], "B": rt["bitShiftB"], "K": rt["bitMask"], "S": rt["bitStride"],
        "runtime": rt,
    }


def effective_steps(steps):
    return steps if steps >= 3 else 2


def scope_coordinate(p, counter, steps):
    """(x, y, value) of the step at this counter position."""
    rt = p["runtime"]
    n = effective_steps(steps)
    t = cbm.traverse(p, counter, n)
    family = rt["mathFamily"]

    if family == 1:
        return wgs.geometry(rt["geometryFormula"], t, n, rt["geometryAspect"], rt["geometryRotation"],
                            rt["geometryOrder"], rt["geometryScan"])
    if family == 3:
        return cbm.chaos(p, rt["chaosFormula"], t, n)

    if family == 0:
        value = wgs.wave(rt["waveFormula"], t, n, rt["waveFrequency"], rt["waveWarp"], rt["waveDamping"],
                         rt["waveModulation"])
    elif family == 2:
        value = wgs.sequence(rt["sequenceFormula"], t, n, rt["sequenceModulus"], rt["sequenceSeed"],
                             rt["sequenceStride"], rt["sequenceVariant"])
    elif family == 4:
        value = cbm.bitwise(p, rt["bitwiseFormula"], t, n)
    else:
        return 0.0, 0.0, 0.0

    # These families plot the step's position across and its value up.
    x = 2.0 * t / n - 1.0
    return cbm.clamp_out(x), cbm.clamp_out(value), value


def current_formula(p, counter, steps):
    return scope_coordinate(p, counter, steps)[2]


# The "Delta" pitch source of the imported shaping looks back through the
# module's own current_formula, which knows two families only; this one
# dispatches over all five.
cbm.current_formula = current_formula


def is_prime(v):
    if v < 2:
        return False
    if v % 2 == 0:
        return v == 2
    divisor = 3
    while divisor * divisor <= v:
        if v % divisor == 0:
            return False
        divisor += 2
    return True


def gate_open(p, counter, steps, shaped):
    """The eight gate sources; t is the visited step."""
    rt = p["runtime"]
    mode = rt["gateMode"]
    t = cbm.traverse(p, counter, steps)

    if mode == 1:
        return shaped >= 0.0
    if mode == 2:
        return shaped >= rt["gateThreshold"]
    if mode == 3:
        j = float(max(t, 0))
        return math.floor((j + 2.0) * PHI) - math.floor((j + 1.0) * PHI) == 1
    if mode == 4:
        return bin(t).count("1") % 2 == 1
    if mode == 5:
        return is_prime(t + 2)
    if mode == 6:
        m = steps if steps >= 3 else 2
        return ((3 * t + 1) % m) & t == 0
    if mode == 7:
        return abs(shaped) >= abs(rt["gateThreshold"])
    return True


def cycle_length(rt):
    n = effective_steps(rt["steps"])
    return max(2 * n - 2, 1) if rt["traversal"] == 2 else n


def step_row(p, counter, root):
    rt = p["runtime"]
    steps = rt["steps"]
    x, y, raw = scope_coordinate(p, counter, steps)
    shaped = cbm.pitch_mapping(p, raw, counter, steps)
    gate = gate_open(p, counter, steps, shaped)
    note = cbm.scale_note(rt["scale"], rt["mathRange"], shaped, root) if gate else -1
    velocity = cbm.velocity(p, counter, steps, shaped)
    return "%d,%d,%.17g,%.17g,%d,%d,%.9g,%.17g,%.17g" % (
        counter, cbm.traverse(p, counter, steps), raw, shaped, 1 if gate else 0, note, velocity,
        cbm.clamp_out(x), cbm.clamp_out(y))


def curve_row(p, index):
    rt = p["runtime"]
    steps = rt["steps"]
    span = max(cycle_length(rt), 2) - 1
    counter = int(round(index / 127.0 * span))  # Python rounds ties to even
    shaped = cbm.pitch_mapping(p, current_formula(p, counter, steps), counter, steps)
    gate = gate_open(p, counter, steps, shaped)
    velocity = cbm.velocity(p, counter, steps, shaped)
    return "%d,%d,%.17g,%d,%.9g" % (index, counter, shaped, 1 if gate else 0, velocity)


def pattern_text(arguments):
    """The whole output of `quillmere-cli pattern ARGUMENTS`."""
    settings, root, curve = [], 60, False
    words = list(arguments)
    while words:
        word = words.pop(0)
        if word == "--set":
            settings.append(words.pop(0))
        elif word == "--root":
            root = int(words.pop(0))
        elif word == "--curve":
            curve = True
        else:
            raise ValueError("the reference does not model %s" % word)

    rt = runtime_snapshot(settings)
    p = engine_params(rt)

    lines = ["# %s=%s" % (name, format_field(kind, rt[name])) for name, kind, _, _ in FIELDS]
    if curve:
        lines.append("index,counter,shaped,gate,velocity")
        lines += [curve_row(p, index) for index in range(128)]
    else:
        lines.append("counter,visited,raw,shaped,gate,note,velocity,x,y")
        lines += [step_row(p, counter, root) for counter in range(cycle_length(rt))]
    return "\n".join(lines) + "\n"


# ----------------------------------------------------------------------------
# The cases

def s(*assignments):
    args = []
    for assignment in assignments:
        args += ["--set", assignment]
    return args


CASES = [
    # The init patch: Waves "Sine" over 16 steps, Major, range 8.
    ("init", s()),

    # Waves, Ping Pong, Dorian over 12 degrees, rising from a low root;
    # positive gate and height velocity at full depth.
    ("waves-fm-pingpong-dorian",
     s("waveFormula=6", "waveFrequency=3", "waveWarp=0.37", "waveModulation=0.55", "traversal=Ping Pong",
       "scale=Dorian", "mathRange=12", "gateMode=Positive", "velocityMode=Height", "velocityDepth=1")
     + ["--root", "48"]),

    # Waves "Delta" pitch through Ping Pong, whose look-back at counter 0 is step 1.
    ("waves-delta-pingpong",
     s("waveFormula=3", "waveDamping=0.7", "steps=10", "traversal=Ping Pong", "pitchMode=Delta",
       "wrapMode=Clamp", "gateMode=Magnitude", "gateThreshold=0.35", "velocityMode=Magnitude")),

    # Geometry, Prime Jump, Delta pitch, threshold gate, wrap and an offset.
    ("geometry-primejump-delta",
     s("mathFamily=Geometry", "geometryFormula=13", "geometryOrder=4", "geometryRotation=0.125",
       "geometryAspect=0.3", "steps=12", "traversal=Prime Jump", "pitchMode=Delta", "wrapMode=Wrap",
       "valueOffset=0.25", "gateMode=Threshold", "gateThreshold=-0.2", "velocityMode=Magnitude",
       "scale=Lydian")),

    # Geometry with Golden Jump, Sierpinski gate, Golden velocity.
    ("geometry-goldenjump-sierpinski",
     s("mathFamily=1", "geometryFormula=4", "geometryScan=0.45", "steps=16", "traversal=Golden Jump",
       "gateMode=Sierpinski", "velocityMode=Golden", "velocityDepth=0.9", "valueCurve=0.25")),

    # Sequences, Bit Reverse over 13 steps, Alternating pitch, Fibonacci word gate.
    ("sequences-bitreverse-alternating",
     s("mathFamily=Sequences", "sequenceFormula=10", "sequenceModulus=17", "sequenceStride=3",
       "sequenceVariant=0.6", "steps=13", "traversal=Bit Reverse", "pitchMode=Alternating",
       "gateMode=Fibonacci Word", "velocityMode=Golden", "scale=Whole Tone", "mathRange=10")
     + ["--root", "55"]),

    # Sequences, Prime Jump with Alternating pitch and Prime gate.
    ("sequences-primejump-prime",
     s("mathFamily=Sequences", "sequenceFormula=3", "sequenceVariant=0.15", "steps=20",
       "traversal=Prime Jump", "pitchMode=Alternating", "gateMode=Prime", "velocityMode=Height",
       "scale=Harmonic Minor")),

    # Chaos (Lorenz), Golden Jump, Absolute pitch, soft wrap, Thue-Morse gate,
    # Logistic velocity.
    ("chaos-goldenjump-logistic",
     s("mathFamily=Chaos", "chaosFormula=4", "chaosSeedX=0.43", "chaosEnergy=0.9", "chaosIterations=20",
       "steps=20", "traversal=Golden Jump", "pitchMode=Absolute", "wrapMode=Soft", "valueCurve=0.8",
       "gateMode=Thue-Morse", "velocityMode=Logistic")),

    # Chaos (Henon) with Delta pitch and Ping Pong over 7 steps, Phrygian.
    ("chaos-delta-pingpong",
     s("mathFamily=Chaos", "chaosFormula=2", "chaosSeedY=0.61", "steps=7", "traversal=Ping Pong",
       "pitchMode=Delta", "gateMode=Positive", "velocityMode=Logistic", "velocityDepth=0.4",
       "scale=Phrygian")),

    # Bitwise, Reverse, Prime gate, high root: notes clamp at 127.
    ("bitwise-reverse-high-root",
     s("mathFamily=Bitwise", "bitwiseFormula=6", "bitMask=127", "bitShiftA=3", "steps=32",
       "traversal=Reverse", "wrapMode=Clamp", "valueOffset=-0.1", "gateMode=Prime",
       "velocityMode=Magnitude", "scale=Minor Pentatonic", "mathRange=24")
     + ["--root", "100"]),

    # Bitwise, Bit Reverse, Chromatic over two octaves below a low root:
    # notes clamp at 0.
    ("bitwise-bitreverse-low-root",
     s("mathFamily=Bitwise", "bitwiseFormula=10", "bitStride=7", "steps=24", "traversal=Bit Reverse",
       "scale=Chromatic", "mathRange=24", "gateMode=Magnitude", "gateThreshold=-0.5",
       "velocityMode=Height", "velocityDepth=0")
     + ["--root", "5"]),

    # Display curves: Waves with Delta, Chaos with Ping Pong, Bitwise Prime Jump.
    ("curve-waves-delta",
     s("waveFormula=8", "pitchMode=Delta", "gateMode=Threshold", "gateThreshold=0.1", "velocityMode=Height")
     + ["--curve"]),
    ("curve-chaos-pingpong",
     s("mathFamily=Chaos", "chaosFormula=7", "steps=40", "traversal=Ping Pong", "gateMode=Sierpinski",
       "velocityMode=Logistic") + ["--curve"]),
    ("curve-bitwise-primejump",
     s("mathFamily=Bitwise", "bitwiseFormula=13", "steps=9", "traversal=Prime Jump",
       "pitchMode=Alternating", "gateMode=Thue-Morse", "velocityMode=Golden") + ["--curve"]),

    # Settings outside the math engine reach the snapshot lines.
    ("init-sound-settings",
     s("filterCutoff=1234.5", "attack=0.2", "release=3.3", "output=-12.5", "delayEnabled=on",
       "filterSlope=12 dB", "osc2Interval=+5th", "oscBalance=0.4321", "steps=5")),
]


def write_all():
    os.makedirs(GOLDEN_DIR, exist_ok=True)
    manifest = []
    for name, arguments in CASES:
        with open(os.path.join(GOLDEN_DIR, "pattern-%s.csv" % name), "w", newline="\n") as out:
            out.write(pattern_text(arguments))
        manifest.append("\t".join([name] + arguments))
    with open(os.path.join(GOLDEN_DIR, MANIFEST), "w", newline="\n") as out:
        out.write("\n".join(manifest) + "\n")
    sys.stderr.write("wrote %d cases to %s\n" % (len(CASES), GOLDEN_DIR))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--case":
        sys.stdout.write(pattern_text(dict(CASES)[sys.argv[2]]))
    elif len(sys.argv) == 1:
        write_all()
    else:
        sys.stderr.write("usage: pattern_reference.py [--case NAME]\n")
        sys.exit(2)


if __name__ == "__main__":
    main()
