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

# A bounded fuzzing run on state restore, the --midi reader and the preset
# file reader, seeded with the committed corpus, the factory presets and the
# old findings; a crash fails the command and leaves its input in
# build-fuzz/crashes/. Longer runs: scripts/fuzz.sh SECONDS, or the fuzz-long
# target.
#
# State restore gets the larger share. A state input costs about 17 ms on one
# core (a processor is built, restored, saved, restored again and renders a
# block): about 57 inputs a second from a fresh corpus, some 8 000 in the three
# minutes it gets here (the first one shared). The findings that took longer
# to reach (the exponent that overflows the framework's number reader took
# about 12 000) are in the seed corpus as regressions, so each run starts past
# them. The MIDI and preset readers run thousands of inputs a second, so a
# minute gives them tens of thousands. The three run at once (a minute three
# to two cores, then state alone), so three minutes keep the whole command,
# build from nothing included, under half an hour on two cores; the fuzz-long
# target is there for the runs that go further.
# QUILLMERE_FUZZ_SECONDS, when set, gives every fuzzer that many seconds instead.
if [ -n "${QUILLMERE_FUZZ_SECONDS:-}" ]; then
    ./scripts/fuzz.sh "$QUILLMERE_FUZZ_SECONDS"
else
    ./scripts/fuzz.sh --parallel state=180 midi=60 preset=60
fi
