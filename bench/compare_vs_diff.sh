#!/usr/bin/env bash
# Times our directory compare against "diff -r" over the same generated folder trees
# (1,000 modules three levels deep in their text form: 95 % identical, 4 % with a few
# edits, 1 % on one side only), in one run, and prints the ratio of the two times.
#
# Both times are wall-clock times of the whole job, the best of three runs: ours scans
# the folders, skips byte-identical files, loads and matches the rest and marks the
# changes; diff -r reads the same files and writes its output (to a file). The 3-way
# compare is timed against two diff -r runs (old and new against the base).
#
# Usage: bench/compare_vs_diff.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release --target bench_compare shipped_data >/dev/null
bench=build/release/bench/bench_compare

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }

# Best wall-clock time in ms of three runs of the command.
best_ms() {
  local best="" start end ms
  for _ in 1 2 3; do
    start=$(now_ns)
    "$@" >"$work/out" 2>&1 || [ $? -eq 1 ]
    end=$(now_ns)
    ms=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e6 }')
    best=$(awk -v b="$best" -v m="$ms" 'BEGIN { print (b == "" || m < b ? m : b) }')
  done
  echo "$best"
}

diff_3way() {
  diff -r "$work/trees/base" "$work/trees/old" >"$work/out.1" || [ $? -eq 1 ]
  diff -r "$work/trees/base" "$work/trees/new" >"$work/out.2" || [ $? -eq 1 ]
}

echo "Generating folder trees ..."
"$bench" --write "$work/trees"

ours2=$("$bench" --run "$work/trees/old" "$work/trees/new" "" 3)
gnu2=$(best_ms diff -r "$work/trees/old" "$work/trees/new")
ours3=$("$bench" --run "$work/trees/old" "$work/trees/new" "$work/trees/base" 3)
gnu3=$(best_ms diff_3way)

printf '%-8s %12s %12s %9s\n' compare ours_ms diff_ms ratio
for row in "2-way $ours2 $gnu2" "3-way $ours3 $gnu3"; do
  set -- $row
  ratio=$(awk -v o="$2" -v g="$3" 'BEGIN { printf "%.3f", (g > 0 ? o / g : 0) }')
  printf '%-8s %12.3f %12.3f %9s\n' "$1" "$2" "$3" "$ratio"
done
echo "ratio = our time / time of diff -r (below 1: we are faster)"
