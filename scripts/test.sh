#!/usr/bin/env bash
# Builds what the tests need and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

install_missing_packages "${QUILLMERE_BUILD_PACKAGES[@]}" "${QUILLMERE_TEST_PACKAGES[@]}"

start=$(date +%s)
configure_and_build -DQUILLMERE_FORMATS="VST3;LV2;Standalone" -DQUILLMERE_BUILD_TESTS=ON
echo "Build took $(( $(date +%s) - start )) s"

ctest --test-dir build --output-on-failure -j "$(nproc)"
