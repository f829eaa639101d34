#!/usr/bin/env bash
# Renders a short demo of each formula family into out/ with quillmere-cli.
set -euo pipefail
cd "$(dirname "$0")/.."

cli=build/bin/quillmere-cli
mkdir -p out

render() {
    local name=$1
    shift
    "$cli" render -o "out/$name.wav" --tail 3 "$@" > /dev/null
    echo "  out/$name.wav"
}

echo "Rendering the demo:"
render waves-fm-sine --set waveFormula="FM Sine" --set waveModulation=0.55 --set scale=Dorian \
    --set delayEnabled=on --notes 57:0:6:100
render geometry-lissajous --set mathFamily=Geometry --set geometryFormula=Lissajous --set geometryOrder=3 \
    --set scale="Minor Pentatonic" --set osc2Enabled=on --set osc2Interval=+5th --set reverbEnabled=on \
    --notes 52:0:6:110
render sequences-fibonacci --set mathFamily=Sequences --set sequenceFormula=Fibonacci --set gateMode=Prime \
    --set rate=1/8 --set mathRange=12 --set filterEnvAmount=30 --notes 48:0:3:100,55:3:6:90
render chaos-henon --set mathFamily=Chaos --set chaosFormula="Henon X" --set velocityMode=Magnitude \
    --set traversal="Ping Pong" --set delayEnabled=on --set reverbEnabled=on --notes 60:0:6:120
render bitwise-visionary --set mathFamily=Bitwise --set bitwiseFormula=Visionary --set gateMode=Thue-Morse \
    --set rate="1/16 T" --set scale="Hungarian Minor" --set filterResonance=0.6 --notes 50:0:6:100
echo "Demo WAV files (48 kHz, 32-bit float stereo) are in $(pwd)/out/"
