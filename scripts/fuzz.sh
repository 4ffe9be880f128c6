#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer, libFuzzer) in a build
# directory of their own and runs each for a bounded time.
#
#   scripts/fuzz.sh SECONDS [TARGET...]     each target SECONDS long
#   scripts/fuzz.sh --total SECONDS         the time shared out among all targets
#
# FUZZ_BUILD_DIR (default build-fuzz) holds the build, the growing corpora (corpus/<target>), the logs
# (logs/<target>.log) and any input that failed (findings/<target>/). FUZZ_JOBS (default 1) runs that
# many targets at once. Exits non-zero when a target found something.
set -euo pipefail
# Read whole before running, so that an edit of this file does not disturb a run in progress.
{
cd "$(dirname "$0")/.."
ROOT=$PWD

usage() { echo "usage: $0 SECONDS [TARGET...] | --total SECONDS" >&2; exit 2; }
TOTAL=""
if [ "${1:-}" = "--total" ]; then
    TOTAL=${2:-}
    [[ "$TOTAL" =~ ^[0-9]+$ ]] || usage
    shift 2
else
    SECONDS_EACH=${1:-}
    [[ "$SECONDS_EACH" =~ ^[0-9]+$ ]] || usage
    shift
fi

bash scripts/setup.sh
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${FUZZ_JOBS:-1}
mkdir -p "$BUILD"
BUILD=$(cd "$BUILD" && pwd)

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
        -DSX_FUZZ=ON -DSX_BUILD_TESTS=OFF -DSX_BUILD_BENCH=OFF >/dev/null
fi
if ! cmake --build "$BUILD" --target sx_fuzzers --parallel "$(( $(nproc) < 8 ? $(nproc) : 8 ))" \
    >"$BUILD/build.log" 2>&1; then
    grep -E 'error|FAILED' "$BUILD/build.log" | head -40
    echo "Building the fuzz targets failed; see $BUILD/build.log" >&2
    exit 1
fi

if [ $# -gt 0 ]; then
    TARGETS=("$@")
else
    mapfile -t TARGETS < <(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//')
fi
if [ -n "$TOTAL" ]; then
    SECONDS_EACH=$(( TOTAL / ${#TARGETS[@]} ))
    [ "$SECONDS_EACH" -ge 1 ] || SECONDS_EACH=1
fi

# Seeds: the target's own small seeds, the inputs it once failed on, and the project's fixtures of the
# kinds it reads (fuzz/seeds/<target>.fixtures lists file-name patterns under tests/fixtures), or seeds
# composed from them.
seed_dirs() {
    local t=$1 dirs=()
    [ -d "fuzz/seeds/$t" ] && dirs+=("$ROOT/fuzz/seeds/$t")
    [ -d "tests/fixtures/fuzz/$t" ] && dirs+=("$ROOT/tests/fixtures/fuzz/$t")
    local out="$BUILD/fixtures/$t"
    rm -rf "$out"
    if [ -f "fuzz/seeds/$t.fixtures" ] || [ -f "fuzz/seeds/$t.compose" ]; then
        mkdir -p "$out"
        dirs+=("$out")
    fi
    # fuzz/seeds/<target>.compose writes seeds made from the fixtures into the folder it is given.
    [ -f "fuzz/seeds/$t.compose" ] && bash "fuzz/seeds/$t.compose" "$out"
    if [ -f "fuzz/seeds/$t.fixtures" ]; then
        while read -r pattern; do
            [ -n "$pattern" ] || continue
            find tests/fixtures -path tests/fixtures/fuzz -prune -o -type f -iname "$pattern" -print0 |
                xargs -0 -r cp -t "$out"
        done <"fuzz/seeds/$t.fixtures"
    fi
    echo "${dirs[@]}"
}

run_target() {
    local t=$1 log="$BUILD/logs/$t.log"
    mkdir -p "$BUILD/corpus/$t" "$BUILD/findings/$t" "$BUILD/logs"
    local dict=()
    [ -f "fuzz/seeds/$t.dict" ] && dict=(-dict="$ROOT/fuzz/seeds/$t.dict")
    # shellcheck disable=SC2046
    if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        "$BUILD/fuzz/$t" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$BUILD/findings/$t/" "${dict[@]}" \
        "$BUILD/corpus/$t" $(seed_dirs "$t") >"$log" 2>&1; then
        local runs
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
        echo "$t: ok, $runs inputs in ${SECONDS_EACH}s"
    else
        echo "$t: FINDING, see $log; input kept in $BUILD/findings/$t/:"
        grep -m4 -E 'FINDING|runtime error|ERROR:|SUMMARY' "$log" | sed 's/^/    /' || true
        ls "$BUILD/findings/$t/" | sed 's/^/    /'
        return 1
    fi
}

echo "Fuzzing ${#TARGETS[@]} target(s), ${SECONDS_EACH}s each, $JOBS at a time"
failed=0
pids=()
for t in "${TARGETS[@]}"; do
    [ -x "$BUILD/fuzz/$t" ] || { echo "$t: no such target" >&2; failed=1; continue; }
    run_target "$t" &
    pids+=($!)
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do sleep 1; done
done
for p in "${pids[@]}"; do
    wait "$p" || failed=1
done
exit $failed
}
