#!/usr/bin/env bash
# Installs what is needed, builds Tolvane with its tests and our VST3 test host, and runs every
# test with CTest (under a virtual X display, for the tests that open the editor in a host).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

build_dir="${TOLVANE_BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_BUILD_TESTS=ON
cmake --build "$build_dir" -j"$(nproc)"

cd "$build_dir"
xvfb-run -a -s "-screen 0 1920x1200x24" ctest --output-on-failure -j"$(nproc)" -LE benchmark
