#!/usr/bin/env bash
# Sanitizer runs of the unit suite, each in a build directory of its own:
#
#   scripts/sanitizers.sh          both of the below
#   scripts/sanitizers.sh asan     build-asan: AddressSanitizer + UndefinedBehaviorSanitizer
#                                  (undefined behaviour aborts), the whole quillmere-tests suite
#   scripts/sanitizers.sh tsan     build-tsan: ThreadSanitizer, the suites where the audio
#                                  thread, the editor's timer and other threads meet
#
# g++ is used so that the math goldens stay bit-exact (clang rewrites pow (2, x)).
# The plug-in format juce_add_plugin requires is never built; only the tests and
# the command-line tool they start are. Exits non-zero when a run fails or a
# sanitizer reports anything; the full output is in build-*/sanitizer-tests.log.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"

# The concurrency-relevant suites: the sequencer's live-step publication and the
# display snapshot it feeds (also copied while the audio thread refills it),
# the views painting while blocks play,
# processBlock itself, the editor whose timer and envelope view read what the
# audio thread writes, the MIDI output and the voice lanes the audio thread
# fills, and the presets the message and host threads load.
tsan_filter="Sequencer*:TuningPlayback*:PatternPublication*:PatternPublisher*:VoicePublisher*:EngineMath*:DisplaySnapshotConcurrency*:ViewConcurrency*:RealtimeSafety*:Editor*:EnvelopeDisplay*:OscilloscopeDisplay*:*MidiOutput*:PresetLoading*:PresetBar*:*VoiceLanes*"

modes=("$@")
[ ${#modes[@]} -eq 0 ] && modes=(asan tsan)

configure_and_build() {
    local build_dir="$1" sanitizers="$2"
    local start=$(date +%s)
    CC=gcc CXX=g++ nice -n 10 cmake -S "$root" -B "$build_dir" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUILLMERE_SANITIZE="$sanitizers" \
        -DQUILLMERE_FORMATS=VST3 \
        -DQUILLMERE_BUILD_TESTS=ON
    nice -n 10 cmake --build "$build_dir" --target quillmere-tests
    echo "sanitizers.sh: $(basename "$build_dir") built in $(( $(date +%s) - start )) s"
}

# Runs the suite (with any gtest arguments), keeps the log and counts the
# sanitizers' reports, which a passing test can hide from gtest's own verdict.
run_suite() {
    local build_dir="$1"; shift
    local log="$build_dir/sanitizer-tests.log"
    local start=$(date +%s) status=0
    (cd "$build_dir" && nice -n 10 "$@") > "$log" 2>&1 || status=$?
    local reports
    reports=$(grep -cE "^(==[0-9]+==ERROR|WARNING: ThreadSanitizer|SUMMARY: [A-Za-z]+Sanitizer)|runtime error:" "$log" || true)
    grep -E "^\[  (PASSED|SKIPPED|FAILED) " "$log" | sort | uniq -c | sort -rn | head -n 20 || true
    grep -E "^SUMMARY: |runtime error:" "$log" | sort | uniq -c | sort -rn | head -n 30 || true
    echo "sanitizers.sh: $(basename "$build_dir") ran in $(( $(date +%s) - start )) s, exit status $status, $reports sanitizer report lines (log $log)"
    [ "$status" -eq 0 ] && [ "$reports" -eq 0 ]
}

failed=()
for mode in "${modes[@]}"; do
    case "$mode" in
        asan)
            configure_and_build "$root/build-asan" "address;undefined"
            # Undefined behaviour stops Quillmere's code outright; JUCE's sources
            # are built to report and go on (cmake/QuillmereSanitizers.cmake).
            # Known JUCE 7.0.5 defects are listed here, every other report fails the run.
            cat > "$root/build-asan/ubsan-juce.supp" <<'SUPPRESSIONS'
# GIFLoader::getCode copies buffer[lastByteIndex - 2] before the first data
# block is read (lastByteIndex is 0): an index of -2 into the loader's own
# buffer, hit when JUCE decodes its built-in dragging-hand cursor on X11.
bounds:juce_GIFLoader.cpp
SUPPRESSIONS
            ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:strict_init_order=1:detect_stack_use_after_return=1" \
            UBSAN_OPTIONS="print_stacktrace=1:suppressions=$root/build-asan/ubsan-juce.supp" \
                run_suite "$root/build-asan" ./tests/quillmere-tests || failed+=(asan)
            ;;
        tsan)
            configure_and_build "$root/build-tsan" "thread"
            # Without address-space randomisation ThreadSanitizer's fixed shadow
            # layout cannot collide with where the kernel puts mappings.
            norandom=()
            command -v setarch > /dev/null && setarch "$(uname -m)" -R true 2> /dev/null && norandom=(setarch "$(uname -m)" -R)
            TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:history_size=4" \
                run_suite "$root/build-tsan" "${norandom[@]}" ./tests/quillmere-tests --gtest_filter="$tsan_filter" || failed+=(tsan)
            ;;
        *)
            echo "usage: $0 [asan] [tsan]" >&2
            exit 2
            ;;
    esac
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "sanitizers.sh: FAILED: ${failed[*]}" >&2
    exit 1
fi
echo "sanitizers.sh: no sanitizer reports in ${modes[*]}"
