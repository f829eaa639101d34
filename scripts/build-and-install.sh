#!/usr/bin/env bash
# Builds Quillmere (VST3, LV2, standalone and quillmere-cli) and installs the
# plug-ins for the current user in ~/.vst3 and ~/.lv2.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

install_missing_packages "${QUILLMERE_BUILD_PACKAGES[@]}"
configure_and_build -DQUILLMERE_FORMATS="VST3;LV2;Standalone" -DQUILLMERE_BUILD_TESTS=OFF

artefacts=build/Quillmere_artefacts/Release
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
rm -rf "$HOME/.vst3/Quillmere.vst3" "$HOME/.lv2/Quillmere.lv2"
cp -R "$artefacts/VST3/Quillmere.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Quillmere.lv2" "$HOME/.lv2/"

echo
echo "Installed:"
echo "  VST3        $HOME/.vst3/Quillmere.vst3"
echo "  LV2         $HOME/.lv2/Quillmere.lv2"
echo "  standalone  $(pwd)/build/bin/Quillmere"
echo "  CLI         $(pwd)/build/bin/quillmere-cli"
echo "The LV2 lists the factory presets in the host's preset menu. For VST3 hosts"
echo "that read .vstpreset files (not Ardour 7.3, which hangs loading them):"
echo "  build/bin/quillmere-cli preset export-vst3 \"\$HOME/.vst3/presets/Morvane Audio/Quillmere\""

echo
./scripts/render-demo.sh
