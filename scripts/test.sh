#!/usr/bin/env bash
# Installs what is needed, builds Tolvane with its tests and our VST3 test host, and runs every test:
#   1. the Release build: unit tests, end-to-end tests through tolvane-host and the threading stress
#      test, under a virtual X display (the host tests open the editor);
#   2. the unit tests again with AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. the threading stress test with ThreadSanitizer;
#   4. the plug-in state fuzzer (libFuzzer, ASan + UBSan) for a bounded time, one worker per core.
# TOLVANE_QUICK=1 runs step 1 only.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh

jobs=$(nproc)
export CCACHE_BASEDIR="$root"
stage() { echo; echo "=== $* ==="; }

stage "Release build and tests"
build_dir="${TOLVANE_BUILD_DIR:-$root/build}"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_BUILD_TESTS=ON
cmake --build "$build_dir" -j"$jobs"
(cd "$build_dir" && xvfb-run -a -s "-screen 0 1920x1200x24" ctest --output-on-failure -j"$jobs" -LE slow)

if [ "${TOLVANE_QUICK:-0}" = "1" ]; then
    exit 0
fi

stage "Unit tests with AddressSanitizer and UndefinedBehaviorSanitizer"
asan_dir="$root/build-asan"
cmake -S . -B "$asan_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_SANITIZERS=address,undefined
cmake --build "$asan_dir" --target tolvane_tests -j"$jobs"
(cd "$asan_dir" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$jobs" -E '^(host|stress|slow)\.')

stage "Threading stress test with ThreadSanitizer"
tsan_dir="$root/build-tsan"
cmake -S . -B "$tsan_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVANE_SANITIZERS=thread
cmake --build "$tsan_dir" --target tolvane_stress -j"$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" TOLVANE_STRESS_SECONDS=4 "$tsan_dir/tolvane_stress"

stage "Plug-in state fuzzer"
TOLVANE_FUZZ_JOBS="$jobs" bash scripts/fuzz-state.sh 60

echo
echo "All test stages passed."
