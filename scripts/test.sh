#!/usr/bin/env bash
# Builds what the tests need, runs the whole suite, then fuzzes for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

install_missing_packages "${QUILLMERE_BUILD_PACKAGES[@]}" "${QUILLMERE_PACKAGE_PACKAGES[@]}" "${QUILLMERE_TEST_PACKAGES[@]}"

start=$(date +%s)
# A warning in the project's own code fails the build here (never in JUCE's).
configure_and_build -DQUILLMERE_FORMATS="VST3;LV2;Standalone" -DQUILLMERE_BUILD_TESTS=ON -DQUILLMERE_WARNINGS_AS_ERRORS=ON
echo "Build took $(( $(date +%s) - start )) s"

ctest --test-dir build --output-on-failure -j "$(nproc)"

# The Debian package from the same build (about a minute): lintian, and the
# plug-ins, tool, menu entry and manual pages unpacked into a scratch root.
package=$(./scripts/package.sh | tail -1)
tests/package/check_package.sh "$package" build

# A bounded fuzzing run on state restore and the --midi reader, seeded with the
# committed corpus and the old findings; a crash fails the command and leaves
# its input in build-fuzz/crashes/. Longer runs: scripts/fuzz.sh SECONDS, or the
# fuzz-long target.
#
# State restore gets the larger share. A state input costs about 17 ms on one
# core (a processor is built, restored, saved, restored again and renders a
# block): about 57 inputs a second from a fresh corpus. A minute (3 400 inputs)
# missed the exponent that overflows the framework's number reader, which took
# about 12 000; five minutes reach about 17 000. The MIDI reader runs thousands
# of inputs a second, so a minute gives it hundreds of thousands. Six minutes in
# all keep the whole command well under half an hour on two cores; the
# fuzz-long target is there for the runs that go further.
# QUILLMERE_FUZZ_SECONDS, when set, gives every fuzzer that many seconds instead.
if [ -n "${QUILLMERE_FUZZ_SECONDS:-}" ]; then
    ./scripts/fuzz.sh "$QUILLMERE_FUZZ_SECONDS"
else
    ./scripts/fuzz.sh state=300 midi=60
fi
