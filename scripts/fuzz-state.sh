#!/usr/bin/env bash
# Builds the plug-in state fuzzer (clang, libFuzzer, AddressSanitizer + UndefinedBehaviorSanitizer) in
# a build tree of its own and runs it on the seed states for a bounded time. Exit code 0 when nothing
# was found; otherwise the failing input is left in the build tree (crash-*, timeout-*, oom-*).
#
#   bash scripts/fuzz-state.sh [SECONDS]        (default 60)
#
# TOLVANE_FUZZ_BUILD_DIR (default build-fuzz) and TOLVANE_FUZZ_JOBS (default 4) adjust the build.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds="${1:-60}"
build_dir="${TOLVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}"

export CCACHE_BASEDIR="$root"
cmake -S tests/fuzz -B "$build_dir" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build_dir" --target tolvane_state_fuzzer -j"${TOLVANE_FUZZ_JOBS:-4}"

# New inputs go to the first corpus directory (kept between runs); the committed seeds are read only.
mkdir -p "$build_dir/corpus"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$build_dir/tolvane_state_fuzzer" "$build_dir/corpus" tests/fuzz/corpus \
    -dict=tests/fuzz/state.dict \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=262144 \
    -print_final_stats=1 -artifact_prefix="$build_dir/"
