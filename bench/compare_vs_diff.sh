#!/usr/bin/env bash
# Times our directory compare against "diff -r" over the same generated folder trees,
# in one run, and prints the ratio of the two times. The trees hold MODULES generated
# forms (1,000 by default, of OBJECTS objects each, 60 by default) three levels deep:
# 95 % identical, 4 % with a few edits made through our module loader, 1 % on one side
# only. diff -r compares the same trees' XML text forms (the simulated installation's
# converter writes them).
#
# Both times are wall-clock times of the whole job, the best of three runs: ours scans
# the folders, skips byte-identical files, loads the rest through the simulated Forms
# API, matches them and marks the changes (without process start); diff -r reads the
# text forms and writes its output (to a file). The 3-way compare is timed against two
# diff -r runs (old and new against the base).
#
# Usage: bench/compare_vs_diff.sh [MODULES [OBJECTS]]
set -euo pipefail
cd "$(dirname "$0")/.."
modules=${1:-1000}
objects=${2:-60}

cmake --preset release >/dev/null
cmake --build --preset release --target bench_compare standin_samples standin_homes shipped_data >/dev/null
build=build/release
bench=$build/bench/bench_compare
home=$build/standin/homes/12c
to_xml=$(find "$home" -name frmf2xml.sh | head -n 1)
# The program reads the per-version metadata beside itself.
cp data/*.xml "$build/bench/"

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
  diff -r "$work/text/base" "$work/text/old" >"$work/out.1" || [ $? -eq 1 ]
  diff -r "$work/text/base" "$work/text/new" >"$work/out.2" || [ $? -eq 1 ]
}

echo "Generating $modules modules of $objects objects ..."
"$build/standin/bin/standin_samples" --out "$work/pool" --saved-by 122010400 --synthetic "$modules" "$objects" >/dev/null
"$bench" --home "$home" --pool "$work/pool" --write "$work/trees"

echo "Writing their text forms ..."
(cd "$work/trees" && find . -name '*.fmb') | while read -r rel; do
  "$to_xml" "$work/trees/$rel" >/dev/null
  xml="${rel%.fmb}_fmb.xml"
  mkdir -p "$work/text/$(dirname "$rel")"
  mv "$work/trees/$xml" "$work/text/$xml"
done

ours2=$("$bench" --home "$home" --run "$work/trees/old" "$work/trees/new" "" 3)
gnu2=$(best_ms diff -r "$work/text/old" "$work/text/new")
ours3=$("$bench" --home "$home" --run "$work/trees/old" "$work/trees/new" "$work/trees/base" 3)
gnu3=$(best_ms diff_3way)

printf '%-8s %12s %12s %9s\n' compare ours_ms diff_ms ratio
for row in "2-way $ours2 $gnu2" "3-way $ours3 $gnu3"; do
  set -- $row
  ratio=$(awk -v o="$2" -v g="$3" 'BEGIN { printf "%.3f", (g > 0 ? o / g : 0) }')
  printf '%-8s %12.3f %12.3f %9s\n' "$1" "$2" "$3" "$ratio"
done
echo "ratio = our time / time of diff -r (below 1: we are faster)"
