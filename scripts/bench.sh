#!/usr/bin/env bash
# Installs what the benchmarks need, builds them into build-bench/ and runs the
# three that describe the audio thread: fullLoad (the whole instrument at full
# polyphony against 24x2 scalar sines per sample timed in the same process),
# worstCaseBlock (blocks of 32 at 48 kHz under the heaviest settings, without
# and with a reset in every hundredth block) and resetBlockAt192kHz (the block
# that takes an engine reset).
# Extra arguments go to the benchmark program and win over the default filter,
# e.g. --benchmark_filter=. for every benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

install_missing_packages "${QUILLMERE_BUILD_PACKAGES[@]}" libbenchmark-dev

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_FORMATS="VST3" \
    -DQUILLMERE_BUILD_TESTS=OFF -DQUILLMERE_BUILD_BENCHMARKS=ON
# Two jobs at most and a lower priority: the machine is usually shared.
nice -n 5 cmake --build build-bench -j 2 --target quillmere-benchmarks

build-bench/bin/quillmere-benchmarks --benchmark_filter='^(fullLoad|worstCaseBlock|resetBlockAt192kHz)/' "$@"
