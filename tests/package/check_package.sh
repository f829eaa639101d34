#!/usr/bin/env bash
# Checks the Debian package as a user's machine would meet it: lintian finds
# no error or warning; unpacked into a scratch root, every LV2 bundle is
# listed by lilv, the VST3 and LV2 plug-ins load in JUCE's hosting classes
# (the host tests, pointed at the unpacked bundles), the packaged
# quillmere-cli runs, every menu entry validates and names an installed
# program and icon, every program has a manual page that man renders, and the
# icon comes at every size it claims.
#
# check_package.sh PACKAGE.deb BUILD_DIR    (BUILD_DIR holds quillmere-host-tests)
set -euo pipefail

package=$(realpath "$1")
build=$(realpath "$2")
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

failures=0
pass() { echo "ok    $*"; }
fail() { echo "FAIL  $*"; failures=$((failures + 1)); }

version=$(dpkg-deb --field "$package" Version)
dpkg-deb -x "$package" "$root"

# Errors and warnings alike fail: the package has none, and a new one must
# be fixed or overridden with its reason.
if lintian --fail-on error,warning "$package" 2>&1 | grep -v 'root privileges' | tee "$root.lintian"; [ "${PIPESTATUS[0]}" -eq 0 ]; then
    pass "lintian: no error or warning"
else
    fail "lintian"
fi
rm -f "$root.lintian"

# Every plug-in the package contains, listed by lilv from the scratch root.
lv2_bundles=("$root"/usr/lib/lv2/*.lv2)
vst3_bundles=("$root"/usr/lib/vst3/*.vst3)
[ -d "${lv2_bundles[0]}" ] && [ -d "${vst3_bundles[0]}" ] || fail "no LV2 or VST3 bundle in the package"
listed=$(LV2_PATH="$root/usr/lib/lv2" lv2ls)
for bundle in "${lv2_bundles[@]}"; do
    uri=$(sed -n 's/^<\([^>:]*:[^>]*\)>$/\1/p' "$bundle/manifest.ttl" | head -1)
    if grep -qxF "$uri" <<< "$listed"; then pass "lv2ls lists $uri"; else fail "lv2ls does not list $uri ($bundle)"; fi
done

# The plug-ins from the package, hosted as in the host tests.
if QUILLMERE_TEST_VST3_BUNDLE="$root/usr/lib/vst3/Quillmere.vst3" \
   QUILLMERE_TEST_LV2_BUNDLE="$root/usr/lib/lv2/Quillmere.lv2" \
   QUILLMERE_TEST_MIDI_VST3_BUNDLE="$root/usr/lib/vst3/Quillmere MIDI.vst3" \
   QUILLMERE_TEST_MIDI_LV2_BUNDLE="$root/usr/lib/lv2/Quillmere MIDI.lv2" \
   QUILLMERE_TEST_CLI="$root/usr/bin/quillmere-cli" \
   "$build/tests/host/quillmere-host-tests" --gtest_brief=1 > "$root/host.log" 2>&1; then
    pass "the packaged VST3 and LV2 load in JUCE's hosting classes ($(grep -o '[0-9]* tests\? from' "$root/host.log" | tail -1 | cut -d' ' -f1) host tests)"
else
    cat "$root/host.log"
    fail "host tests on the packaged plug-ins"
fi

cli="$root/usr/bin/quillmere-cli"
if "$cli" params | /usr/bin/python3 -c 'import json, sys; assert len(json.load(sys.stdin)) > 0'; then
    pass "the packaged quillmere-cli lists the parameters"
else
    fail "quillmere-cli params"
fi
if [ "$("$cli" --version)" = "quillmere-cli $version" ]; then pass "quillmere-cli --version says $version"; else fail "quillmere-cli --version: $("$cli" --version)"; fi

for entry in "$root"/usr/share/applications/*.desktop; do
    name=$(basename "$entry")
    if desktop-file-validate "$entry"; then pass "$name validates"; else fail "$name does not validate"; fi
    program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -x "$root/usr/bin/$program" ] && pass "$name starts /usr/bin/$program" || fail "$name names $program, which is not installed"
    [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] && pass "$name's icon $icon is installed" \
        || fail "$name's icon $icon is missing"
done

for program in "$root"/usr/bin/*; do
    page="$root/usr/share/man/man1/$(basename "$program").1.gz"
    if [ ! -f "$page" ]; then fail "no manual page for $(basename "$program")"; continue; fi
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 > /dev/null)
    if [ -z "$warnings" ] && lexgrog "$page" > /dev/null; then
        pass "man $(basename "$program") renders, with a NAME line"
    else
        fail "manual page of $(basename "$program"): $warnings"
    fi
    gzip -l "$page" > /dev/null && [ "$(head -c 8 "$page" | tail -c 4 | od -An -tu4 | tr -d ' ')" = 0 ] \
        && pass "$(basename "$page") is gzipped without a time stamp" || fail "$(basename "$page") carries a time stamp"
done

for picture in "$root"/usr/share/icons/hicolor/*x*/apps/*.png; do
    size=$(basename "$(dirname "$(dirname "$picture")")")
    if file "$picture" | grep -q "PNG image data, ${size%x*} x ${size#*x},"; then :; else fail "$picture is not $size"; fi
done
pass "$(ls "$root"/usr/share/icons/hicolor/*x*/apps/*.png | wc -l) icon pictures at their sizes"

echo
if [ "$failures" -eq 0 ]; then echo "package checks: all passed"; else echo "package checks: $failures failed"; exit 1; fi
