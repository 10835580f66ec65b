#!/usr/bin/env bash
# Installs what is needed, builds Tolvane.vst3 (Release), installs it into ~/.vst3 where Linux hosts
# look for VST3 plug-ins, and renders the demo through it with our own VST3 host.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

build_dir="${TOLVANE_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --target Tolvane_VST3 tolvane-host -j"$(nproc)"

bundle="$build_dir/Tolvane_artefacts/Release/VST3/Tolvane.vst3"
dest="$HOME/.vst3"
mkdir -p "$dest"
rm -rf "$dest/Tolvane.vst3"
cp -R "$bundle" "$dest/"

demo="$root/out/tolvane-demo.wav"
mkdir -p "$root/out"
echo "Rendering the demo (a synthesised drum groove through the room at its default settings)..."
"$build_dir/tools/tolvane-host/tolvane-host_artefacts/Release/tolvane-host" demo "$dest/Tolvane.vst3" --out "$demo"

echo
echo "Plug-in bundle: $dest/Tolvane.vst3"
echo "Demo WAV:       $demo"
