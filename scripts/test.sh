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
# committed corpus; a crash fails the command and leaves its input in
# build-fuzz/crashes/. Longer runs: scripts/fuzz.sh SECONDS, or the fuzz-long target.
./scripts/fuzz.sh "${QUILLMERE_FUZZ_SECONDS:-60}"
