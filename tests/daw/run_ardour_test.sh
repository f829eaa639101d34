#!/usr/bin/env bash
# Acceptance test in a real DAW: Debian's Ardour 7, driven headless through
# ardour7-lua with its dummy audio backend, loads the built plug-in as the
# instrument of a MIDI track, plays a held note, records the result, sets
# parameters, saves, reopens the session in a new process and checks it all.
#
#   run_ardour_test.sh [--midi-chain | --host-grid | --tuning] FORMAT BUNDLE CLI WORK_DIR [BPM]
#   run_ardour_test.sh FORMAT BUNDLE CLI WORK_DIR presets
#
#   --midi-chain  the bundle is "Quillmere MIDI": it goes in front of Ardour's
#             own ACE Reasonable Synth on a MIDI track, and the recording of a
#             held key is checked step by step against the pattern's gates
#   --host-grid  the instrument with "Host Grid" switched on through the host
#             and a key held from between two lines of the song's step grid:
#             the recorded steps must start on the grid, not at the key
#   --tuning  a project whose instrument state holds a tuning of 19 equal
#             steps, put into the saved session as another machine's project
#             brings it: reopened, it must play the tuning and save it again
#   FORMAT    LV2 or VST3
#   BUNDLE    the built bundle (Quillmere.lv2, Quillmere.vst3, or the MIDI plug-in's)
#   CLI       the built quillmere-cli (the expected values come from it)
#   WORK_DIR  scratch folder, emptied first; the session and reports stay there
#   BPM       session tempo (default 100, away from both Ardour's and the
#             plug-in's fallback of 120, so following the host tempo shows)
#   presets   instead of the acceptance run, check the host's preset menu:
#             the presets Ardour lists, and the plug-in's state after Ardour
#             loads one preset of each category
#
# Exits 77 (reported as skipped) when Ardour's Lua tool is not installed.
# QUILLMERE_ARDOUR_LUA, QUILLMERE_ARDOUR_LIB and QUILLMERE_DAW_PYTHON override
# the tool, Ardour's library folder (its VST3 scanner) and the interpreter.
# Ardour runs with HOME inside WORK_DIR, so its configuration, plug-in caches
# and search paths never touch the user's, and ~/.lv2 or ~/.vst3 play no part.

set -euo pipefail

midi_chain=0
host_grid=0
tuning=0
if [ "${1:-}" = "--midi-chain" ]; then
    midi_chain=1
    shift
elif [ "${1:-}" = "--host-grid" ]; then
    host_grid=1
    shift
elif [ "${1:-}" = "--tuning" ]; then
    tuning=1
    shift
fi
if [ $# -lt 4 ]; then
    echo "usage: $0 [--midi-chain | --host-grid | --tuning] FORMAT BUNDLE CLI WORK_DIR [BPM]" >&2
    exit 2
fi
format=$1
bundle=$(cd "$2" && pwd)
cli=$3
work=$4
bpm=${5:-100}
mode=acceptance
if [ "$bpm" = presets ]; then
    mode=presets
    bpm=100
fi
here=$(cd "$(dirname "$0")" && pwd)
# Debian's numpy belongs to the system interpreter, which need not be the
# python3 first on PATH.
python=${QUILLMERE_DAW_PYTHON:-/usr/bin/python3}
ardour_lua=${QUILLMERE_ARDOUR_LUA:-ardour7-lua}
ardour_lib=${QUILLMERE_ARDOUR_LIB:-/usr/lib/ardour7}

if ! command -v "$ardour_lua" >/dev/null 2>&1; then
    echo "SKIP: $ardour_lua is not installed (Debian package 'ardour')"
    exit 77
fi
"$python" -c "import numpy" 2>/dev/null || {
    echo "FAIL: $python has no numpy (Debian package 'python3-numpy')"
    exit 1
}

rm -rf "$work"
mkdir -p "$work/out"
work=$(cd "$work" && pwd)
out=$work/out
started=$(date +%s)

export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache XDG_DATA_HOME=$HOME/.local/share
mkdir -p "$XDG_CONFIG_HOME/ardour7" "$XDG_CACHE_HOME"

# The plug-in's JUCE code opens an X display when loaded, falling back to :0
# when DISPLAY is unset, and an X server that goes away under it ends the
# process. A private Xvfb keeps the run away from any other display.
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT
if command -v Xvfb >/dev/null 2>&1; then
    Xvfb -displayfd 3 -nolisten tcp -screen 0 640x480x24 3>"$work/xvfb.display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$work/xvfb.display" ] && break
        sleep 0.05
    done
    [ -s "$work/xvfb.display" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    export DISPLAY=":$(head -n1 "$work/xvfb.display")"
else
    # No X server at all: point at a display number nothing listens on.
    n=400
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    export DISPLAY=":$n"
fi

# Point Ardour at the bundle under test and nothing else of ours.
case $format in
    LV2)
        # lilv also needs the LV2 vocabulary (Debian's lv2 bundles in
        # /usr/lib/lv2) to see the plug-in as an instrument.
        export LV2_PATH="$(dirname "$bundle"):/usr/lib/lv2"
        plugin_id=$(awk '/^<[^>]*>$/ { subject = substr($0, 2, length($0) - 2) }
                         /^[[:space:]]*a lv2:Plugin/ { print subject; exit }' "$bundle/manifest.ttl")
        [ -n "$plugin_id" ] || { echo "FAIL: no plug-in URI in $bundle/manifest.ttl"; exit 1; }
        ;;
    VST3)
        export LV2_PATH=/usr/lib/lv2
        cat >"$XDG_CONFIG_HOME/ardour7/config" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="plugin-path-vst3" value="$(dirname "$bundle")"/>
  </Config>
</Ardour>
EOF
        # The Lua tool only reads Ardour's VST3 cache and never scans, so the
        # bundle is scanned first with the scanner Ardour itself runs.
        if [ ! -x "$ardour_lib/ardour-vst3-scanner" ]; then
            echo "FAIL: $ardour_lib/ardour-vst3-scanner is missing"
            exit 1
        fi
        LD_LIBRARY_PATH=$ardour_lib "$ardour_lib/ardour-vst3-scanner" -f "$bundle" >"$out/vst3-scan.log" 2>&1 || {
            echo "FAIL: Ardour's VST3 scanner rejected $bundle"
            cat "$out/vst3-scan.log"
            exit 1
        }
        plugin_id=$(basename "$bundle" .vst3)
        ;;
    *)
        echo "unknown format $format" >&2
        exit 2
        ;;
esac

run_ardour() {
    local log=$1
    shift
    local status=0
    timeout 90 "$ardour_lua" "$@" >"$log" 2>&1 || status=$?
    grep -v "^lua/audioengine queue call-slot\|^lua/unknown direct dispatch" "$log" | sed 's/^/  ardour: /'
    return $status
}

step() {
    echo "== $* ($(($(date +%s) - started)) s)"
}

# Runs one ardour7-lua script, whose report files go to $out and whose log
# to $out/NAME.log. The script leaves $out/NAME.done as its last act, since
# the tool can end with status 0 before the script got there.
ardour_script() {
    local name=$1 what=$2
    shift 2
    local status=0
    run_ardour "$out/$name.log" "$@" || status=$?
    if [ $status -ne 0 ] || [ ! -e "$out/$name.done" ]; then
        echo "FAIL: $what failed (ardour7-lua exit status $status)"
        exit 1
    fi
}

# Ends a run whose checks set `failed`.
finish() {
    step "done"
    if [ $failed -ne 0 ]; then
        echo "FAIL: see the failed expectations above; session and reports in $work"
        exit 1
    fi
    echo "PASS: Ardour $format $1"
    exit 0
}

if [ "$mode" = presets ]; then
    if [ "$format" = VST3 ]; then
        # Where the set-up script installs the VST3's factory presets, in
        # Ardour's private home.
        step "installing the .vstpreset files"
        "$cli" preset export-vst3 "$HOME/.vst3/presets/Morvane Audio/Quillmere" >"$out/export-vst3.log"
    fi

    step "choosing presets to load through the host"
    "$python" "$here/check_ardour_run.py" labels --format "$format" --cli "$cli" --out "$out/labels.txt"

    step "listing and loading presets in Ardour ($format)"
    ardour_script presets_session "the preset session" "$here/presets_session.lua" "$format" "$plugin_id" \
        "$work/session" "$out" "$out/labels.txt"

    step "checking the presets"
    if ! "$python" "$here/check_ardour_run.py" presets --format "$format" --cli "$cli" \
        --host-presets "$out/host_presets.tsv" --host-loaded "$out/host_loaded.tsv" --session-dir "$work/session" \
        --out-dir "$out" --vst3-presets "$HOME/.vst3/presets/Morvane Audio/Quillmere" \
        --vst3-class-id "$(awk -F'\t' '{ print $3; exit }' "$out/plugin_info.tsv" 2>/dev/null)"; then
        echo "FAIL: see the failed expectations above; session and reports in $work"
        exit 1
    fi
    echo "PASS: Ardour $format presets"
    exit 0
fi

if [ $midi_chain -eq 1 ]; then
    step "choosing the settings of the pattern"
    "$python" "$here/check_midi_chain.py" plan --cli "$cli" --out "$out/plan.tsv"

    step "building the chain in Ardour ($format, $bpm BPM) and recording a held key"
    ardour_script make_session "building the session" "$here/make_midi_chain_session.lua" "$format" "$plugin_id" \
        "$work/session" "$out" "$bpm" "$out/plan.tsv"

    failed=0
    step "checking the chain"
    "$python" "$here/check_midi_chain.py" chain --format "$format" --chain "$out/chain.tsv" || failed=1
    step "checking the recording"
    "$python" "$here/check_midi_chain.py" audio --format "$format" --cli "$cli" --plan "$out/plan.tsv" \
        --timeline "$out/timeline.tsv" --capture "$out/capture.tsv" || failed=1

    finish "MIDI chain"
fi

if [ $host_grid -eq 1 ]; then
    # The key goes down 0.3 of a beat after beat 2 of the session: 1.2
    # sixteenths, between two lines of the default step's grid and far enough
    # from both that a step at the key cannot pass for a step on the grid. It
    # is held four beats. The transport starts rolling 0.1 of a beat past a
    # line, so lines counted from where it started, not from the song's
    # start, would miss the grid by 0.4 of a step.
    key_down=2.3
    key_up=6.3
    roll_from=1.1

    step "choosing the settings"
    "$python" "$here/check_host_grid.py" plan --cli "$cli" --out "$out/plan.tsv"

    step "recording a key held from between grid lines in Ardour ($format, $bpm BPM)"
    ardour_script make_session "building the session" "$here/make_host_grid_session.lua" "$format" "$plugin_id" \
        "$work/session" "$out" "$bpm" "$out/plan.tsv" "$key_down" "$key_up" "$roll_from"

    step "checking the recording against the song's grid"
    failed=0
    "$python" "$here/check_host_grid.py" audio --format "$format" --cli "$cli" --plan "$out/plan.tsv" \
        --host-set "$out/host_set.tsv" --timeline "$out/timeline.tsv" --capture "$out/capture.tsv" \
        --session-dir "$work/session" --snapshot host-grid --out-dir "$out" || failed=1

    finish "host grid"
fi

if [ $tuning -eq 1 ]; then
    step "writing a scale of 19 equal steps and the defaults' state holding it"
    "$python" "$here/check_tuning.py" block --cli "$cli" --out-dir "$out"

    step "building the session in Ardour ($format, $bpm BPM)"
    ardour_script make_session "building the session" "$here/make_tuning_session.lua" "$format" "$plugin_id" \
        "$work/session" "$out" "$bpm"

    step "putting the tuned state into the saved session"
    "$python" "$here/check_tuning.py" inject --format "$format" --session-dir "$work/session" --snapshot tuning \
        --block "$out/tuned.state" --out-dir "$out"

    step "reopening it in a new Ardour process and recording the held key"
    record_end=$(awk -F'\t' '$1 == "record_end_sample" { print $2 }' "$out/timeline.tsv")
    [ -n "$record_end" ] || { echo "FAIL: the session's timeline.tsv says nowhere where to stop recording"; exit 1; }
    ardour_script reopen_session "reopening the session" "$here/reopen_session.lua" "$work/session" "$out" \
        tuning reopened "$record_end"

    failed=0
    step "checking the recording against the tuned render"
    "$python" "$here/check_tuning.py" audio --format "$format" --cli "$cli" --timeline "$out/timeline.tsv" \
        --capture "$out/capture.tsv" --block "$out/tuned.state" --untuned-block "$out/default.state" \
        --out-dir "$out" || failed=1
    step "checking the tuning the plug-in saved again"
    "$python" "$here/check_tuning.py" restored --format "$format" --cli "$cli" --session-dir "$work/session" \
        --snapshot reopened --block "$out/tuned.state" --scl "$out/nineteen-equal.scl" --out-dir "$out" || failed=1

    finish "tuning"
fi

step "choosing the parameter values to set"
"$python" "$here/check_ardour_run.py" plan --cli "$cli" --out "$out/plan.tsv"

step "building the session in Ardour ($format, $bpm BPM)"
ardour_script make_session "building the session" "$here/make_session.lua" "$format" "$plugin_id" "$work/session" \
    "$out" "$bpm" "$out/plan.tsv"

failed=0
step "checking the parameter list Ardour shows"
"$python" "$here/check_ardour_run.py" parameters --format "$format" --cli "$cli" --host "$out/host_parameters.tsv" \
    --plugin-info "$out/plugin_info.tsv" --bundle "$bundle" \
    --scan-log "$XDG_CONFIG_HOME/ardour7/plugin_metadata/scan_log" || failed=1

step "checking the recording"
"$python" "$here/check_ardour_run.py" audio --format "$format" --cli "$cli" --timeline "$out/timeline.tsv" \
    --capture "$out/capture.tsv" --out-dir "$out" || failed=1

step "reopening the session in a new Ardour process"
ardour_script reopen_session "reopening the session" "$here/reopen_session.lua" "$work/session" "$out"

step "checking the values after reopening"
"$python" "$here/check_ardour_run.py" restored --format "$format" --cli "$cli" --plan "$out/plan.tsv" \
    --host-set "$out/host_set.tsv" --host-reopened "$out/host_reopened.tsv" --session-dir "$work/session" \
    --out-dir "$out" --lv2-uri "${plugin_id}" || failed=1

finish acceptance
