#!/usr/bin/env bash
# Builds the plug-in state fuzzer (clang, libFuzzer, AddressSanitizer + UndefinedBehaviorSanitizer) in
# a build tree of its own and runs it on the seed states for a bounded time, one worker per core. The
# workers share one corpus, a temporary directory of this run (the committed seeds are only read):
# each writes what it found there and picks up what the others found. Exit code 0 when nothing was
# found; otherwise the failing input is left in the build tree (crash-*, timeout-*, oom-*): a crash,
# a hang and running out of memory all count.
#
#   bash scripts/fuzz-state.sh [SECONDS]        (default 60)
#
# TOLVANE_FUZZ_WORKERS (default: every core) sets the number of workers; TOLVANE_FUZZ_BUILD_DIR
# (default build-fuzz) and TOLVANE_FUZZ_JOBS (default 4) adjust the build.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds="${1:-60}"
workers="${TOLVANE_FUZZ_WORKERS:-$(nproc)}"
build_dir="${TOLVANE_FUZZ_BUILD_DIR:-$root/build-fuzz}"

export CCACHE_BASEDIR="$root"
cmake -S tests/fuzz -B "$build_dir" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build_dir" --target tolvane_state_fuzzer -j"${TOLVANE_FUZZ_JOBS:-4}"

# libFuzzer's jobs mode rather than its fork mode: fork mode restarts its workers every few seconds
# at first, and each restart replays a share of the corpus, which costs most of a short run.
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"

export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# libFuzzer prints each worker's log when the worker ends, a failing one included. A worker that
# takes up what the others found runs each of those inputs again, and early on they find many, most
# of them states that load (the dearest kind): in a short run that would halve the inputs tried, so
# the workers share their finds only in runs of ten minutes or more.
reload=$(( seconds >= 600 ? 60 : 0 ))
status=0
(cd "$work" && "$build_dir/tolvane_state_fuzzer" "$work/corpus" "$root/tests/fuzz/corpus" \
    -jobs="$workers" -workers="$workers" -reload="$reload" \
    -dict="$root/tests/fuzz/state.dict" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -max_len=262144 \
    -print_final_stats=1 -artifact_prefix="$build_dir/") 2>&1 | tee "$work/fuzz.log" || status=$?

awk -v workers="$workers" '
    /^Done [0-9]+ runs in [0-9]+ second/ { inputs += $2; if ($5 > seconds) seconds = $5 }
    END { printf "state fuzz: %d inputs in %d s on %d workers, %.0f per second per worker\n",
                 inputs, seconds, workers, (seconds > 0 ? inputs / seconds / workers : 0) }' "$work/fuzz.log"
exit "$status"
