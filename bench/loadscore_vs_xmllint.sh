#!/usr/bin/env bash
# Loading and scoring the 24-month record file (one SERIX2SCORE line of sxscript, a whole process with
# its start) against `xmllint --noout` on the same file, run side by side; prints both medians, their
# ratio, the start of each program alone, the peak memory of the sxscript run and bench_loadscore's time
# inside one process. Not a test: the figures depend on the machine.
#   bash bench/loadscore_vs_xmllint.sh [build folder] [runs]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The files of bench_loadscore, written once; its time of one load and score inside the process.
inside=$(SX_BENCH_KEEP=$work "$build/bench/bench_loadscore" --benchmark_filter='BM_LoadAndScore/24' \
    --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '/_median"?,/ {print $3}')
file=$work/loadscore24.sxf
# No correct values: the score is calculated in full, then the first comparison fails.
: >"$work/none.txt"
printf 'SERIX2SCORE "loadscore24.sxf" "none.txt"\n' >"$work/score.sts"
: >"$work/empty.sts"

now() { date +%s%N; }
xml=() score=() xmlstart=() scorestart=()
for ((i = 0; i < runs; ++i)); do
    t0=$(now)
    xmllint --noout "$file"
    t1=$(now)
    "$build/src/app/sxscript" "$work/score.sts" >/dev/null || true
    t2=$(now)
    xml+=($(((t1 - t0) / 1000)))
    score+=($(((t2 - t1) / 1000)))
    # The start of each program alone: xmllint without a file, sxscript on an empty script.
    t0=$(now)
    xmllint --version 2>/dev/null
    t1=$(now)
    "$build/src/app/sxscript" "$work/empty.sts" >/dev/null
    t2=$(now)
    xmlstart+=($(((t1 - t0) / 1000)))
    scorestart+=($(((t2 - t1) / 1000)))
done
median() { printf '%s\n' "$@" | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
mx=$(median "${xml[@]}")
ms=$(median "${score[@]}")
peak=$({ /usr/bin/time -f %M "$build/src/app/sxscript" "$work/score.sts" 2>&1 >/dev/null || true; } | tail -1)
printf 'file: %s bytes\n' "$(stat -c %s "$file")"
printf 'xmllint --noout:         %8.1f ms (median of %d)\n' "$(echo "$mx / 1000" | bc -l)" "$runs"
printf 'sxscript SERIX2SCORE:    %8.1f ms (median of %d)\n' "$(echo "$ms / 1000" | bc -l)" "$runs"
printf 'ratio:                   %8.2f\n' "$(echo "$ms / $mx" | bc -l)"
printf 'start alone: xmllint %.1f ms, sxscript %.1f ms (medians)\n' "$(echo "$(median "${xmlstart[@]}") / 1000" | bc -l)" \
    "$(echo "$(median "${scorestart[@]}") / 1000" | bc -l)"
printf 'in process (bench_loadscore/24, one load and score): %.1f ms, ratio %.2f\n' "$inside" \
    "$(echo "$inside * 1000 / $mx" | bc -l)"
printf 'peak memory of sxscript: %8.1f MB\n' "$(echo "$peak / 1024" | bc -l)"
