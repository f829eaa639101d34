#!/usr/bin/env bash
# Builds Quillmere (VST3, LV2, standalone and quillmere-cli) and Quillmere MIDI
# (VST3, LV2) and installs the plug-ins for the current user in ~/.vst3 and
# ~/.lv2.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

install_missing_packages "${QUILLMERE_BUILD_PACKAGES[@]}"
configure_and_build -DQUILLMERE_FORMATS="VST3;LV2;Standalone" -DQUILLMERE_BUILD_TESTS=OFF

mkdir -p "$HOME/.vst3" "$HOME/.lv2"
# Each plug-in target's artefacts, and the product (bundle) name it builds.
for target_and_product in "Quillmere:Quillmere" "QuillmereMidi:Quillmere MIDI"; do
    target=${target_and_product%%:*}
    product=${target_and_product#*:}
    artefacts="build/${target}_artefacts/Release"
    rm -rf "$HOME/.vst3/$product.vst3" "$HOME/.lv2/$product.lv2"
    cp -R "$artefacts/VST3/$product.vst3" "$HOME/.vst3/"
    cp -R "$artefacts/LV2/$product.lv2" "$HOME/.lv2/"
done

echo
echo "Installed:"
echo "  VST3        $HOME/.vst3/Quillmere.vst3, $HOME/.vst3/Quillmere MIDI.vst3"
echo "  LV2         $HOME/.lv2/Quillmere.lv2, $HOME/.lv2/Quillmere MIDI.lv2"
echo "  standalone  $(pwd)/build/bin/Quillmere"
echo "  CLI         $(pwd)/build/bin/quillmere-cli"
echo "The LV2 lists the factory presets in the host's preset menu. For VST3 hosts"
echo "that read .vstpreset files (not Ardour 7.3, which hangs loading them):"
echo "  build/bin/quillmere-cli preset export-vst3 \"\$HOME/.vst3/presets/Morvane Audio/Quillmere\""

echo
./scripts/render-demo.sh
