#!/usr/bin/env bash
# Renders the README's screenshots with quillmere-cli snapshot, a pattern
# playing, under a virtual X display. The pages that show a formula play a
# factory preset, so the header's preset bar shows its name.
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

shot core --preset "Henon Lanterns"
shot geometry --preset "Rose Window"
shot oscilloscope --preset "Lissajous Loom"
shot synth-fx --set osc2Enabled=on --set osc2Interval=+5th --set delayEnabled=on --set reverbEnabled=on
shot env
shot filter --set filterResonance=0.55 --set filterCutoff=2400
