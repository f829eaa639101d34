#!/usr/bin/env bash
# Builds the Debian package build/package/quillmere_<version>_<arch>.deb: every
# plug-in the project defines (VST3 in /usr/lib/vst3, LV2 in /usr/lib/lv2), each
# standalone in /usr/bin with its menu entry, icon and manual page, and
# quillmere-cli with its manual page. Reuses build/ when it exists (the test
# command leaves everything built there); configures it otherwise.
# Prints the package's path on stdout.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

install_missing_packages "${QUILLMERE_BUILD_PACKAGES[@]}" "${QUILLMERE_PACKAGE_PACKAGES[@]}"

build=build
tests=OFF
if [ -f "$build/CMakeCache.txt" ]; then
    # Keep the tests of a build that has them, so that both share one tree.
    tests=$(sed -n 's/^QUILLMERE_BUILD_TESTS:BOOL=//p' "$build/CMakeCache.txt")
fi

# Every format and a release build, whatever the tree was configured with before.
# Progress goes to stderr: stdout is only the package's path, for callers.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMERE_FORMATS="VST3;LV2;Standalone" \
    -DQUILLMERE_BUILD_TESTS="${tests:-OFF}" >&2
cmake --build "$build" >&2

rm -f "$build"/package/*.deb
(cd "$build" && cpack -G DEB >&2)

package=$(ls "$build"/package/*.deb)
echo "$(pwd)/$package"
