#!/usr/bin/env bash
# Renders a short demo into out/ with quillmere-cli: one factory preset of
# each formula family and one of the plain synth, as a user first hears them.
set -euo pipefail
cd "$(dirname "$0")/.."

cli=build/bin/quillmere-cli
mkdir -p out

render() {
    local name=$1 preset=$2
    shift 2
    "$cli" render -o "out/$name.wav" --tail 3 --preset "$preset" "$@" > /dev/null
    echo "  out/$name.wav  ($preset)"
}

echo "Rendering the demo:"
render waves-dorian-drift "Dorian Drift" --notes 57:0:6:100
render geometry-lissajous-loom "Lissajous Loom" --notes 52:0:6:110
render sequences-fibonacci-garden "Fibonacci Garden" --notes 48:0:3:100,55:3:6:90
render chaos-henon-lanterns "Henon Lanterns" --notes 60:0:6:120
render bitwise-visionary-tritone "Visionary Tritone" --notes 50:0:6:100
render synth-velvet-pad "Velvet Pad" --notes 48:0:5:90,55:0:5:80,60:0:5:80,64:0:5:85
echo "Demo WAV files (48 kHz, 32-bit float stereo) are in $(pwd)/out/"
