#!/usr/bin/env bash
# Renders the README's screenshots with quillmere-cli snapshot, a pattern
# playing, under a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."

cli=build/bin/quillmere-cli
mkdir -p docs/screenshots

shot() {
    local page=$1
    shift
    xvfb-run -a "$cli" snapshot --page "$page" -o "docs/screenshots/$page.png" --seconds 3 "$@" > /dev/null
    echo "  docs/screenshots/$page.png"
}

shot core --set mathFamily=Chaos --set chaosFormula="Henon X" --set scale=Dorian --set gateMode=Positive
shot geometry --set mathFamily=Geometry --set geometryFormula="Rose Curve" --set geometryOrder=5
shot oscilloscope --set mathFamily=Geometry --set geometryFormula=Lissajous --set geometryOrder=3
shot synth-fx --set osc2Enabled=on --set osc2Interval=+5th --set delayEnabled=on --set reverbEnabled=on
shot env
shot filter --set filterResonance=0.55 --set filterCutoff=2400
