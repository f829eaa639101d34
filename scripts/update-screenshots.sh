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
# The tuning strip with a scale loaded, written here rather than kept in the
# repository: nineteen equal steps, under the name the strip will show.
scales=$(mktemp -d)
trap 'rm -rf "$scales"' EXIT
awk 'BEGIN { print "! 19-equal.scl"; print "19 equal divisions of the octave"; print 19
             for (i = 1; i < 19; i++) printf "%.5f\n", i * 1200 / 19; print "2/1" }' > "$scales/19-equal.scl"
shot synth-fx --set osc2Enabled=on --set osc2Interval=+5th --set delayEnabled=on --set reverbEnabled=on \
    --scl "$scales/19-equal.scl" --set tuningDegrees=on
shot env
shot filter --set filterResonance=0.55 --set filterCutoff=2400
