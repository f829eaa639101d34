#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz (clang; ASan, UBSan and coverage
# instrumentation on everything, including the plug-in's shared code) and runs
# each for a bounded time, seeded with the committed corpus.
#
#   scripts/fuzz.sh                     60 s per fuzzer
#   scripts/fuzz.sh 600                 600 s per fuzzer
#   scripts/fuzz.sh state=420 midi=120  a time of its own for each fuzzer named
#   scripts/fuzz.sh --parallel 3600      all fuzzers at once, one process each
#   scripts/fuzz.sh --no-build N        run only (what the fuzz-long target does)
#
# The committed seeds and every input that once made a fuzzer fail
# (tests/fuzz/regressions) are copied into a scratch corpus under
# build-fuzz/corpus, which keeps growing from run to run; the repository is
# never written. The regressions are thus replayed under the sanitizers at the
# start of every run. Any crash, sanitizer report, timeout or memory blow-up
# makes the script exit non-zero and leaves the input under
# build-fuzz/crashes/<fuzzer>/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

fuzzers=(state midi preset)
declare -A seconds_for=([state]=60 [midi]=60 [preset]=60)
usage="usage: $0 [--no-build] [--parallel] [SECONDS_PER_FUZZER] [FUZZER=SECONDS ...]   (fuzzers: ${fuzzers[*]})"

build=1
parallel=0
for argument in "$@"; do
    case "$argument" in
        --no-build) build=0 ;;
        --parallel) parallel=1 ;;
        *=*)
            name="${argument%%=*}" value="${argument#*=}"
            if [ -z "${seconds_for[$name]+known}" ] || [ -z "$value" ] || [ -n "${value//[0-9]/}" ]; then
                echo "$usage" >&2; exit 2
            fi
            seconds_for[$name]="$value" ;;
        ''|*[!0-9]*) echo "$usage" >&2; exit 2 ;;
        *) for name in "${fuzzers[@]}"; do seconds_for[$name]="$argument"; done ;;
    esac
done

build_dir="${QUILLMERE_FUZZ_BUILD_DIR:-$root/build-fuzz}"

if [ "$build" -eq 1 ]; then
    start=$(date +%s)
    # Only the fuzzers are built, so the format juce_add_plugin insists on is
    # never compiled; VST3 is the one with the least configure work.
    CC=clang CXX=clang++ nice -n 10 cmake -S "$root" -B "$build_dir" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUILLMERE_BUILD_FUZZERS=ON \
        -DQUILLMERE_WARNINGS_AS_ERRORS=ON \
        -DQUILLMERE_FORMATS=VST3 \
        -DQUILLMERE_BUILD_TESTS=OFF
    targets=()
    for name in "${fuzzers[@]}"; do targets+=("quillmere-$name-fuzzer"); done
    nice -n 10 cmake --build "$build_dir" --target "${targets[@]}"
    echo "fuzz.sh: build took $(( $(date +%s) - start )) s"
fi

# Leaks found at exit are reported too; UBSan prints the stack of what it finds.
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1:allocator_may_return_null=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Runs one fuzzer; its exit status is whether it found anything.
run_fuzzer() {
    local name="$1"
    local binary="$build_dir/bin/quillmere-$name-fuzzer"
    local corpus="$build_dir/corpus/$name"
    local crashes="$build_dir/crashes/$name"
    local log="$build_dir/fuzz-$name.log"
    local seconds="${seconds_for[$name]}"
    mkdir -p "$corpus" "$crashes"
    cp -f "$root/tests/fuzz/corpus/$name"/* "$corpus/"
    # The preset reader starts from every factory preset as well.
    if [ "$name" = preset ]; then
        cp -f "$root/presets/factory"/*.preset "$corpus/"
    fi
    if [ -d "$root/tests/fuzz/regressions/$name" ]; then
        cp -f "$root/tests/fuzz/regressions/$name"/* "$corpus/"
    fi

    echo "fuzz.sh: $name for $seconds s (corpus $corpus, log $log)"
    local start status=0
    start=$(date +%s)
    # -timeout: one input may take at most 10 s (a processor is built and
    # renders a block per input), QUILLMERE_FUZZ_TIMEOUT seconds when set: the
    # limit is wall time, and a long run on a machine busy with a build can
    # starve this niced process past 10 s (replay a timeout's input alone to
    # tell); -rss_limit_mb / -malloc_limit_mb: a whole run stays under 2 GB
    # and no single allocation exceeds 256 MB.
    nice -n 10 "$binary" "$corpus" \
        -max_total_time="$seconds" \
        -timeout="${QUILLMERE_FUZZ_TIMEOUT:-10}" \
        -rss_limit_mb=2048 \
        -malloc_limit_mb=256 \
        -artifact_prefix="$crashes/" \
        -print_final_stats=1 \
        > "$log" 2>&1 || status=$?
    tail -n 15 "$log" | grep -E "^(stat::|#[0-9]+ *DONE|Done|==)" | sed "s/^/$name: /" || true
    echo "fuzz.sh: $name ran $(( $(date +%s) - start )) s, exit status $status"

    if [ "$status" -ne 0 ]; then
        grep -E "ERROR|SUMMARY|fuzzer:|runtime error|Test unit written" "$log" | head -n 20 >&2 || true
        echo "fuzz.sh: $name failed; input kept in $crashes, full report in $log" >&2
        return 1
    fi
}

failed=()
if [ "$parallel" -eq 1 ]; then
    declare -A pid_of=()
    for name in "${fuzzers[@]}"; do
        run_fuzzer "$name" &
        pid_of[$name]=$!
    done
    for name in "${fuzzers[@]}"; do
        wait "${pid_of[$name]}" || failed+=("$name")
    done
else
    for name in "${fuzzers[@]}"; do
        run_fuzzer "$name" || failed+=("$name")
    done
fi

if [ "${#failed[@]}" -ne 0 ]; then
    echo "fuzz.sh: FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "fuzz.sh: no crash in ${fuzzers[*]}"
