#!/usr/bin/env bash
# What the standalone's editor costs in CPU on each of its ten pages, first
# with no key held and no sound, then with one key held and the default
# pattern playing. A measurement for a person to read, not a test: the figures
# depend on the machine, its load and the X server, so the machine and the
# load average are printed with them.
#
# Everything runs in private: an Xvfb on a display of its own, a JACK server
# of its own (dummy back end, 48 kHz, 256 frames) under a name no other client
# uses, and the standalone with a scratch HOME, so that neither the user's
# saved devices nor a saved instrument state changes what is measured, and
# their settings file is never written. All of it is stopped on exit, Ctrl-C
# or failure.
#
# Usage: scripts/editor-cpu.sh [-s SECONDS] [--settle SECONDS] [--shots DIR] [--threads] [--binary PATH]
#   -s, --seconds N   length of each measurement window (default 8, or $EDITOR_CPU_SECONDS)
#   --settle N        wait after a tab click before measuring (default 1.5, or $EDITOR_CPU_SETTLE)
#   --shots DIR       keep a PNG of the window on every page, idle and playing
#   --threads         also list, for every page, the busiest threads besides the message thread
#   --binary PATH     the standalone to measure (default build/bin/Quillmere, or $QUILLMERE_STANDALONE)
#
# Needs: Xvfb, xdotool, jackd (jackd2) with jack_lsp, jack_connect and
# jack_midiseq; jack_rec and python3 for the sound check, the click check and
# the screenshots (each is skipped with a note when missing).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${EDITOR_CPU_SECONDS:-8}
settle=${EDITOR_CPU_SETTLE:-1.5}
binary=${QUILLMERE_STANDALONE:-build/bin/Quillmere}
shots=""
show_threads=false

usage() {
    sed -n '/^# Usage:/,/^# Needs:/p' "$0" | sed '$d; s/^# \{0,1\}//'
}

die() {
    echo "editor-cpu: $*" >&2
    exit 1
}

while (($#)); do
    case $1 in
        -s | --seconds) seconds=${2:?"$1 needs a value"}; shift 2 ;;
        --settle) settle=${2:?"$1 needs a value"}; shift 2 ;;
        --shots) shots=${2:?"$1 needs a directory"}; shift 2 ;;
        --threads) show_threads=true; shift ;;
        --binary) binary=${2:?"$1 needs a path"}; shift 2 ;;
        -h | --help) usage; exit 0 ;;
        *) usage >&2; exit 2 ;;
    esac
done

[[ $seconds =~ ^[0-9]+([.][0-9]+)?$ ]] || die "the window must be a number of seconds, not '$seconds'"
[[ $settle =~ ^[0-9]+([.][0-9]+)?$ ]] || die "the settle time must be a number of seconds, not '$settle'"

[[ -x $binary ]] || die "no standalone at $binary: build it first (cmake --build build --target Quillmere_Standalone)"
binary=$(realpath "$binary")

missing=()
for tool in Xvfb xdotool jackd jack_lsp jack_connect jack_midiseq; do
    command -v "$tool" > /dev/null || missing+=("$tool")
done
((${#missing[@]} == 0)) || die "missing ${missing[*]} (Debian packages xvfb, xdotool, jackd2)"

# Debian's interpreter; only its standard library is used.
python=""
for candidate in /usr/bin/python3 python3; do
    if command -v "$candidate" > /dev/null; then
        python=$(command -v "$candidate")
        break
    fi
done
have_jack_rec=false
command -v jack_rec > /dev/null && have_jack_rec=true

# The editor's design canvas and its tab strip, in canvas units; the editor
# scales the canvas uniformly and centres it in its own bounds.
design_width=1180
design_height=772
pages=("CORE" "WAVES" "GEOMETRY" "SEQUENCES" "CHAOS" "BITWISE" "OSCILLOSCOPE" "SYNTH / FX" "ENV" "FILTER")
sample_rate=48000
period=256
screen_width=1920
screen_height=1200

work=$(mktemp -d "${TMPDIR:-/tmp}/editor-cpu.XXXXXX")
xvfb_pid="" jackd_pid="" app_pid="" key_pid="" rec_pid=""

stop_process() {
    # By pid only: these are the processes this script started.
    local pid=$1 name=$2
    [[ -n $pid ]] || return 0
    kill -0 "$pid" 2> /dev/null || return 0
    kill -TERM "$pid" 2> /dev/null || true
    for _ in $(seq 50); do
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2> /dev/null; then
        echo "editor-cpu: $name did not stop on SIGTERM; killing it" >&2
        kill -KILL "$pid" 2> /dev/null || true
    fi
    wait "$pid" 2> /dev/null || true
}

cleanup() {
    local status=$?
    trap - EXIT INT TERM HUP
    # The clients go before the server they are connected to, and the
    # standalone before the display its window is on.
    stop_process "$rec_pid" jack_rec
    stop_process "$key_pid" jack_midiseq
    stop_process "$app_pid" standalone
    stop_process "$jackd_pid" jackd
    stop_process "$xvfb_pid" Xvfb
    if ((status != 0 && status < 128)) && [[ -d $work ]]; then
        for log in standalone jackd xvfb; do
            if [[ -s $work/$log.log ]]; then
                echo "--- last lines of the $log log ---" >&2
                tail -n 15 "$work/$log.log" >&2
            fi
        done
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

# wait_for SECONDS DESCRIPTION COMMAND...: polls COMMAND every 0.1 s.
wait_for() {
    local limit=$1 what=$2
    shift 2
    local deadline=$((SECONDS + limit))
    until "$@" > /dev/null 2>&1; do
        ((SECONDS < deadline)) || die "timed out after ${limit} s waiting for $what"
        sleep 0.1
    done
}

alive() {
    kill -0 "$1" 2> /dev/null
}

jack_port_exists() {
    jack_lsp 2> /dev/null | grep -qxF "$1"
}

#------------------------------------------------------------------------------
# Reading the framebuffer Xvfb keeps in a file (-fbdir), for the click check
# and the screenshots, and the peak level of a recording, for the sound check.
cat > "$work/helper.py" << 'PYTHON'
import array, hashlib, math, struct, sys, wave, zlib

def crop(path, x, y, w, h):
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, version, width, height = fields[0], fields[1], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks, ncolors = fields[14:17], fields[19]
    if version != 7 or bits_per_pixel != 32:
        sys.exit("unexpected framebuffer format")
    x, y = max(0, x), max(0, y)
    w, h = min(w, width - x), min(h, height - y)
    def byte_of(mask):
        index = ((mask & -mask).bit_length() - 1) // 8
        return index if byte_order == 0 else 3 - index
    red, green, blue = (byte_of(m) for m in masks)
    start = header_size + ncolors * 12
    rows = []
    for row in range(y, y + h):
        begin = start + row * bytes_per_line + x * 4
        pixels = data[begin:begin + w * 4]
        rgb = bytearray(w * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = pixels[red::4], pixels[green::4], pixels[blue::4]
        rows.append(bytes(rgb))
    return w, h, rows

def png(path, w, h, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))

command = sys.argv[1]
if command in ("hash", "png"):
    w, h, rows = crop(sys.argv[2], *(int(v) for v in sys.argv[3:7]))
    if command == "hash":
        print(hashlib.sha1(b"".join(rows)).hexdigest())
    else:
        png(sys.argv[7], w, h, rows)
elif command == "peak":
    peak = 0
    for path in sys.argv[2:]:
        with wave.open(path) as f:
            if f.getsampwidth() != 2:
                sys.exit("expected 16-bit samples")
            samples = array.array("h", f.readframes(f.getnframes()))
            if sys.byteorder == "big":
                samples.byteswap()
            peak = max([peak] + [abs(s) for s in samples])
    print("%.1f" % (20 * math.log10(peak / 32768.0)) if peak else "-inf")
PYTHON

helper() {
    "$python" "$work/helper.py" "$@"
}

#------------------------------------------------------------------------------
echo "## Editor CPU of the standalone"
echo
model=$(sed -n 's/^model name[[:space:]]*:[[:space:]]*//p' /proc/cpuinfo | head -n 1)
read -r load1 load5 load15 _ < /proc/loadavg
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$(dirname "$binary")/../CMakeCache.txt" 2> /dev/null || true)
echo "- machine: $(nproc) cores, ${model:-unknown CPU}"
echo "- load average at start: $load1 $load5 $load15 (1, 5, 15 min)"
built=$(date -r "$binary" '+%Y-%m-%d %H:%M:%S')
commit=$(git rev-parse --short HEAD 2> /dev/null || echo "unknown")
if [[ -n $(git status --porcelain --untracked-files=no 2> /dev/null) ]]; then
    commit+=" with uncommitted changes"
fi
echo "- standalone: $binary${build_type:+ ($build_type build)}, built $built; work tree at $commit"
echo "- JACK: dummy back end, $sample_rate Hz, $period frames; window ${seconds} s per figure after ${settle} s to settle"
echo "- figures: CPU time over wall time, in % of one core (100 = one core busy)"
echo

# A copy is what runs: a rebuild during the measurement then neither swaps
# the program between the two phases nor fails on a busy executable.
cp "$binary" "$work/Quillmere"

#------------------------------------------------------------------------------
# The display: Xvfb picks a free display number itself and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 "${screen_width}x${screen_height}x24" -nolisten tcp -fbdir "$work" \
    3> "$work/display" > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
xvfb_ready() {
    alive "$xvfb_pid" || die "Xvfb exited at start"
    grep -q '[0-9]' "$work/display"
}
wait_for 15 "Xvfb to report its display" xvfb_ready
DISPLAY=":$(tr -dc '0-9' < "$work/display")"
export DISPLAY
framebuffer="$work/Xvfb_screen0"

# The JACK server, under a name of its own; nothing here may start a server
# with default settings if this one goes away.
export JACK_DEFAULT_SERVER="quillmere-editor-cpu-$$-$RANDOM"
export JACK_NO_START_SERVER=1
jackd --no-realtime --name "$JACK_DEFAULT_SERVER" -d dummy --rate "$sample_rate" --period "$period" \
    > "$work/jackd.log" 2>&1 &
jackd_pid=$!
jackd_ready() {
    alive "$jackd_pid" || die "jackd exited at start"
    jack_port_exists system:playback_1
}
wait_for 15 "the JACK server $JACK_DEFAULT_SERVER" jackd_ready

# Starts the standalone with an empty HOME of its own: no saved device or
# state, so it takes the JACK server (its first choice when one runs and
# nothing is saved) and opens on the init sound and the CORE page. Each phase
# gets a fresh one, since clicking a family's tab selects that family and the
# playing phase should start from the same sound as the idle one.
app_midi_port() {
    jack_lsp 2> /dev/null | grep -E '^Quillmere(-[0-9]+)?:midi_in$' | head -n 1
}
app_has_ports() {
    alive "$app_pid" || die "the standalone exited at start"
    [[ -n $(app_midi_port) ]]
}
app_window() {
    xdotool search --onlyvisible --name '^Quillmere$' 2> /dev/null | head -n 1
}
app_has_window() {
    alive "$app_pid" || die "the standalone exited at start"
    [[ -n $(app_window) ]]
}

start_standalone() {
    rm -rf "${work:?}/home"
    mkdir -p "$work/home"
    HOME="$work/home" "$work/Quillmere" > "$work/standalone.log" 2>&1 &
    app_pid=$!

    wait_for 30 "the standalone's JACK MIDI input (is the JACK device chosen?)" app_has_ports
    midi_port=$(app_midi_port)
    app_client=${midi_port%%:*}
    wait_for 30 "the standalone's window" app_has_window
    local window geometry border top
    window=$(app_window)
    sleep 3  # the first paints of the editor and whatever starting up leaves behind

    geometry=$(xdotool getwindowgeometry --shell "$window")
    win_x=$(sed -n 's/^X=//p' <<< "$geometry")
    win_y=$(sed -n 's/^Y=//p' <<< "$geometry")
    win_w=$(sed -n 's/^WIDTH=//p' <<< "$geometry")
    win_h=$(sed -n 's/^HEIGHT=//p' <<< "$geometry")
    [[ $win_x$win_y$win_w$win_h =~ ^[0-9]+$ ]] || die "cannot read the window's geometry: $geometry"

    # JUCE's standalone window draws its own frame: a border on every side
    # and the title bar (with its Options button) above the editor. The
    # editor opens at its design size on a screen this large, which gives
    # the border; what is left above the editor is the title bar (and a
    # notification bar, if any).
    border=$(((win_w - design_width) / 2))
    top=$((win_h - design_height - border))
    if ((border < 0 || border > 16 || top < 0 || top > 120)); then
        die "unexpected window size ${win_w}x${win_h}: the editor did not open at ${design_width}x${design_height}"
    fi
    editor_x=$((win_x + border)) editor_y=$((win_y + top))
    editor_w=$((win_w - 2 * border)) editor_h=$((win_h - top - border))
    read -r strip_x strip_y < <(to_screen 24 8)
    read -r strip_right strip_bottom < <(to_screen 1156 52)
}

stop_standalone() {
    stop_process "$app_pid" standalone
    app_pid=""
}

# Screen position of a point of the design canvas, as the editor places it.
to_screen() {
    awk -v ex="$editor_x" -v ey="$editor_y" -v ew="$editor_w" -v eh="$editor_h" \
        -v dw="$design_width" -v dh="$design_height" -v x="$1" -v y="$2" 'BEGIN {
        s = ew / dw < eh / dh ? ew / dw : eh / dh
        printf "%d %d\n", ex + (ew - dw * s) / 2 + x * s + 0.5, ey + (eh - dh * s) / 2 + y * s + 0.5 }'
}

describe_standalone() {
    local peers
    peers=$(jack_lsp -c "$app_client:out_" 2> /dev/null | sed -n 's/^ \{1,\}//p' | paste -sd ' ')
    echo "- window: ${win_w}x${win_h} at ${win_x},${win_y} on $DISPLAY; editor ${editor_w}x${editor_h} at ${editor_x},${editor_y}"
    echo "- JACK client: $app_client, its outputs connected to: ${peers:-nothing}"
}

#------------------------------------------------------------------------------
clock_ticks=$(getconf CLK_TCK)

# utime + stime, in clock ticks, from a stat line of /proc (the command name
# in brackets may hold spaces, so the fields are counted after it).
ticks_of() {
    local line
    line=$(< "$1") || return 1
    line=${line##*) }
    local -a fields
    read -r -a fields <<< "$line"
    echo $((fields[11] + fields[12]))
}

declare -A thread_start=()
snapshot_threads() {
    thread_start=()
    local stat tid
    for stat in /proc/"$app_pid"/task/*/stat; do
        tid=${stat%/stat}
        tid=${tid##*/}
        thread_start[$tid]=$(ticks_of "$stat" 2> /dev/null) || unset "thread_start[$tid]"
    done
}

# The busiest threads of the window other than the message thread, as
# "name:tid pct%" (threads that ended during the window are left out).
busiest_threads() {
    local elapsed=$1 tid stat now name
    for tid in "${!thread_start[@]}"; do
        ((tid == app_pid)) && continue
        stat=/proc/$app_pid/task/$tid/stat
        now=$(ticks_of "$stat" 2> /dev/null) || continue
        name=$(< "/proc/$app_pid/task/$tid/comm") || continue
        echo "$((now - thread_start[$tid])) ${name// /_}:$tid"
    done | sort -rn | head -n 4 | awk -v hz="$clock_ticks" -v t="$elapsed" \
        '$1 > 0 { printf "%s %.1f%%  ", $2, 100 * $1 / hz / t }'
}

# Measures over a window of $seconds: sets measured_process and
# measured_message (% of one core) and measured_threads.
measure() {
    alive "$app_pid" || die "the standalone exited during the measurement"
    local p0 m0 p1 m1 t0 t1 elapsed
    snapshot_threads
    t0=$EPOCHREALTIME
    p0=$(ticks_of "/proc/$app_pid/stat")
    m0=$(ticks_of "/proc/$app_pid/task/$app_pid/stat")
    sleep "$seconds"
    p1=$(ticks_of "/proc/$app_pid/stat")
    m1=$(ticks_of "/proc/$app_pid/task/$app_pid/stat")
    t1=$EPOCHREALTIME
    elapsed=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')
    measured_threads=$(busiest_threads "$elapsed")
    read -r measured_process measured_message < <(awk -v hz="$clock_ticks" -v t="$elapsed" \
        -v p=$((p1 - p0)) -v m=$((m1 - m0)) 'BEGIN { printf "%.1f %.1f\n", 100 * p / hz / t, 100 * m / hz / t }')
}

# Clicks the tab of page $1 and moves the pointer off the window, so that
# no hover state or tooltip of the editor is part of the measurement.
click_tab() {
    local x y
    read -r x y < <(to_screen $((37 + 111 * $1 + 53)) $((15 + 15)))
    xdotool mousemove --sync "$x" "$y" click 1
    xdotool mousemove --sync 0 0
}

slug() {
    local s=${1,,}
    s=${s// \/ /-}
    echo "${s// /-}"
}

# Records the instrument's output for 2 s and sets peak, in dBFS.
record_peak() {
    local file="$work/level.wav"
    rm -f "$file"
    timeout 20 jack_rec -f "$file" -d 2 -b 16 "$app_client:out_1" "$app_client:out_2" > "$work/jack_rec.log" 2>&1 &
    rec_pid=$!
    wait "$rec_pid" || true
    rec_pid=""
    [[ -s $file ]] || die "jack_rec recorded nothing: $(tail -n 3 "$work/jack_rec.log")"
    peak=$(helper peak "$file")
}

check_sound() {
    local phase=$1 peak
    if ! $have_jack_rec || [[ -z $python ]]; then
        echo "- sound check ($phase): skipped, it needs jack_rec and python3"
        return
    fi
    record_peak
    echo "- sound check ($phase): output peak $peak dBFS over 2 s"
    if [[ $phase == idle ]]; then
        awk -v p="$peak" 'BEGIN { exit !(p == "-inf" || p < -80) }' ||
            echo "  WARNING: the instrument is not silent with no key held" >&2
    else
        awk -v p="$peak" 'BEGIN { exit !(p != "-inf" && p >= -80) }' ||
            die "the held key produced no sound: the note did not reach $midi_port"
    fi
}

# Cycles the server saw the standalone miss, from its log: a busy message
# thread may also cost the audio thread its deadline.
xrun_count() {
    grep -c 'XRun: client = Quillmere' "$work/jackd.log" || true
}

declare -A result=() threads=()
sweep() {
    local phase=$1 index hash xruns_before
    local -A seen=()
    xruns_before=$(xrun_count)
    for index in "${!pages[@]}"; do
        click_tab "$index"
        sleep "$settle"
        if [[ -n $python ]]; then
            hash=$(helper hash "$framebuffer" "$strip_x" "$strip_y" $((strip_right - strip_x)) $((strip_bottom - strip_y)))
            [[ -z ${seen[$hash]:-} ]] ||
                echo "  WARNING: the tab strip looks the same on ${pages[index]} as on ${seen[$hash]}: did the click land?" >&2
            seen[$hash]=${pages[index]}
        fi
        if [[ -n $shots ]]; then
            helper png "$framebuffer" "$win_x" "$win_y" "$win_w" "$win_h" \
                "$shots/$phase-$index-$(slug "${pages[index]}").png"
        fi
        measure
        result[$phase,$index]="$measured_process $measured_message"
        threads[$phase,$index]=$measured_threads
        printf '  %-7s %-12s process %5s %%  message thread %5s %%\n' \
            "$phase" "${pages[index]}" "$measured_process" "$measured_message" >&2
    done
    if [[ -n $python ]] && ((${#seen[@]} == ${#pages[@]})); then
        echo "- click check ($phase): the tab strip showed a different selected tab on each of the ${#pages[@]} pages"
    fi
    echo "- JACK xruns of the standalone during the $phase sweep: $(($(xrun_count) - xruns_before))"
}

if [[ -n $shots ]]; then
    mkdir -p "$shots"
    shots=$(realpath "$shots")
fi
[[ -n $python ]] || echo "- click check and screenshots: skipped, they need python3"

# Idle first: the standalone has not had a single note since it started, so
# no key is held and no release tail, delay or reverb is still sounding.
start_standalone
describe_standalone
check_sound idle
echo "  measuring idle: ${#pages[@]} pages" >&2
sweep idle

stop_standalone
start_standalone

# One note-on of middle C and never its note-off: jack_midiseq loops a
# sequence far longer than the run, whose only note starts a few seconds in,
# after the connection below is made, and would end only after the loop.
loop_frames=1000000000
key_delay=3
jack_midiseq quillmere-key "$loop_frames" $((key_delay * sample_rate)) 60 "$loop_frames" > "$work/key.log" 2>&1 &
key_pid=$!
key_started=$SECONDS
wait_for 10 "the key client's MIDI port" jack_port_exists quillmere-key:out
jack_connect quillmere-key:out "$midi_port"
((SECONDS - key_started < key_delay)) || die "the key client was connected too late for its note-on"
jack_lsp -c quillmere-key:out | grep -qF "$midi_port" || die "quillmere-key:out is not connected to $midi_port"
sleep $((key_delay + 1))

check_sound playing
echo "  measuring playing: ${#pages[@]} pages" >&2
sweep playing

stop_process "$key_pid" jack_midiseq
key_pid=""
stop_standalone

#------------------------------------------------------------------------------
echo
echo "| page | idle: process % | idle: message thread % | playing: process % | playing: message thread % |"
echo "| --- | ---: | ---: | ---: | ---: |"
for index in "${!pages[@]}"; do
    read -r idle_process idle_message <<< "${result[idle,$index]}"
    read -r play_process play_message <<< "${result[playing,$index]}"
    echo "| ${pages[index]} | $idle_process | $idle_message | $play_process | $play_message |"
done

if $show_threads; then
    echo
    echo "Busiest other threads (name:tid, % of one core):"
    for phase in idle playing; do
        for index in "${!pages[@]}"; do
            printf -- '- %s, %s: %s\n' "$phase" "${pages[index]}" "${threads[$phase,$index]:-none}"
        done
    done
fi

echo
read -r load1 load5 load15 _ < /proc/loadavg
echo "Load average at the end: $load1 $load5 $load15"
[[ -z $shots ]] || echo "Screenshots: $shots"
