#!/usr/bin/env bash
# Times the whole command-line compare with its report against the compare engine
# alone and against "diff -r -u", in one run, over the folder trees of
# compare_vs_diff.sh (MODULES generated forms, 1,000 by default, of OBJECTS objects
# each, 60 by default; 95 % identical). Prints both ratios: the whole run against
# the engine (the goal is at most 1.25) and against diff -r -u.
#
# The whole run is "quelvar COMPARE DIRECTORY1=old DIRECTORY2=new OUT=r.txt" with
# its process start, its checks and the text report; the engine is the same
# directory compare without the program around it, with the options the command
# compares with when given none (letter case and white space ignored, canvases drawn
# and compared, its own number of workers); diff -r -u compares the same trees' XML
# text forms and writes its output to a file. Every time is the best wall-clock time
# of eleven runs (five for diff), the whole run and the engine taking turns. The
# engine runs once in each of its eleven processes, as in the whole run, so that
# neither side reuses a heap that an earlier compare already grew; its time is what
# the benchmark program measures itself.
#
# Usage: bench/compare_report_vs_diff.sh [MODULES [OBJECTS]]
set -euo pipefail
cd "$(dirname "$0")/.."
modules=${1:-1000}
objects=${2:-60}

cmake --preset release >/dev/null
cmake --build --preset release --target bench_compare quelvar standin_samples standin_homes shipped_data >/dev/null
build=build/release
bench=$build/bench/bench_compare
quelvar=$build/bin/quelvar
home=$PWD/$build/standin/homes/12c
to_xml=$(find "$home" -name frmf2xml.sh | head -n 1)
# The benchmark program reads the per-version metadata beside itself.
cp data/*.xml "$build/bench/"

work=$(mktemp -d)
registry=$(mktemp -d)
trap 'rm -rf "$work" "$registry"' EXIT

# Wall-clock time in ms of one run of the command (exit code 1 of diff counts as
# success), read from the shell's own clock: starting a program to read the time would
# add its start to the time measured.
run_ms() {
  local start end
  start=${EPOCHREALTIME/./}
  "$@" >"$work/out" 2>&1 || [ $? -eq 1 ]
  end=${EPOCHREALTIME/./}
  awk -v us=$((10#$end - 10#$start)) 'BEGIN { printf "%.3f", us / 1e3 }'
}

source bench/timing.sh

# Best wall-clock time in ms of five runs of the command.
best_ms() {
  local best=""
  for _ in 1 2 3 4 5; do
    best=$(min_ms "$best" "$(run_ms "$@")")
  done
  echo "$best"
}

whole_run() {
  ORACLE_HOME="$home" QUELVAR_REGISTRY_DIR="$registry" \
    "$quelvar" COMPARE DIRECTORY1="$work/trees/old" DIRECTORY2="$work/trees/new" OUT="$work/r.txt"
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

# The whole run and the engine take turns, so that a slower spell of the machine
# falls on both.
whole=""
engine=""
for _ in $(seq 11); do
  whole=$(min_ms "$whole" "$(run_ms whole_run)")
  engine=$(min_ms "$engine" "$("$bench" --home "$home" --as-command --run "$work/trees/old" "$work/trees/new" "" 1)")
done
[ -s "$work/r.txt" ] || { echo "the compare wrote no report" >&2; exit 1; }
gnu=$(best_ms diff -r -u "$work/text/old" "$work/text/new")

printf '%-22s %12s\n' run time_ms
printf '%-22s %12.3f\n' "quelvar COMPARE" "$whole" "engine alone" "$engine" "diff -r -u" "$gnu"
awk -v w="$whole" -v e="$engine" -v g="$gnu" 'BEGIN {
  printf "ratio whole run / engine     %8.3f (goal: at most 1.25)\n", (e > 0 ? w / e : 0)
  printf "ratio whole run / diff -r -u %8.3f\n", (g > 0 ? w / g : 0)
  printf "ratio engine / diff -r -u    %8.3f\n", (g > 0 ? e / g : 0)
}'
