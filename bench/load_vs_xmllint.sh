#!/usr/bin/env bash
# Times our module load (file into a module tree through the simulated Forms API)
# against "xmllint --noout" on the same module's XML form, in one run, and prints the
# ratio of the two times for generated forms of 100, 1,000 and 10,000 objects, beside
# the ratio to the floor, api_walk: the load of the module and a read of every
# property through the library alone, which any engine working through the library
# pays.
#
# The times are wall-clock times, each the best of three runs: ours and the floor's
# are the load (and walk) of the binary module without process start; xmllint's is the
# whole process reading and parsing the XML form, timed with the shell's own clock.
# Peak memory (maximum resident set) is measured for one whole process each: ours
# loading the module once, xmllint parsing the XML form.
#
# The script ends with one line per goal: "goal NAME: RATIO (limit LIMIT)".
#
# Usage: bench/load_vs_xmllint.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release --target bench_load api_walk standin_samples standin_homes >/dev/null
build=build/release
bench=$build/bench/bench_load
floor=$build/bench/api_walk
home=$build/standin/homes/12c
to_xml=$(find "$home" -name frmf2xml.sh | head -n 1)
# The program reads the per-version metadata beside itself.
cp data/*.xml "$build/bench/"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

time_xmllint() {
  local best="" start end ms
  for _ in 1 2 3; do
    start=${EPOCHREALTIME/./}
    xmllint --noout "$1"
    end=${EPOCHREALTIME/./}
    ms=$(awk -v us=$((10#$end - 10#$start)) 'BEGIN { printf "%.3f", us / 1e3 }')
    best=$(awk -v x="$best" -v y="$ms" 'BEGIN { print (x == "" || y < x ? y : x) }')
  done
  echo "$best"
}

# Peak resident memory of a command in KB.
peak_kb() {
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null
  # GNU time notes a non-zero exit status on a line before the figure.
  tail -n 1 "$work/peak"
}

printf '%-8s %9s %11s %10s %12s %9s %10s %11s %9s %9s\n' objects tree_objs tree_props ours_ms xmllint_ms ratio \
  floor_ms floor_ratio ours_kb xmllint_kb
for size in 100 1000 10000; do
  dir="$work/$size"
  mkdir -p "$dir"
  "$build/standin/bin/standin_samples" --out "$dir" --saved-by 122010400 --synthetic 1 "$size" >/dev/null
  module="$dir/synth_0001.fmb"
  "$to_xml" "$module" >/dev/null
  xml="$dir/synth_0001_fmb.xml"
  read -r objects properties ours_ms < <("$bench" --home "$home" --load "$module" 3)
  read -r _ _ _ floor_ms < <("$floor" --home "$home" --runs 3 "$module")
  lint_ms=$(time_xmllint "$xml")
  ours_kb=$(peak_kb "$bench" --home "$home" --load "$module" 1)
  lint_kb=$(peak_kb xmllint --noout "$xml")
  ratio=$(awk -v o="$ours_ms" -v x="$lint_ms" 'BEGIN { printf "%.3f", (x > 0 ? o / x : 0) }')
  floor_ratio=$(awk -v o="$ours_ms" -v f="$floor_ms" 'BEGIN { printf "%.3f", (f > 0 ? o / f : 0) }')
  memory_ratio=$(awk -v o="$ours_kb" -v x="$lint_kb" 'BEGIN { printf "%.3f", (x > 0 ? o / x : 0) }')
  printf '%-8s %9s %11s %10.3f %12.3f %9s %10.3f %11s %9s %9s\n' "$size" "$objects" "$properties" "$ours_ms" \
    "$lint_ms" "$ratio" "$floor_ms" "$floor_ratio" "$ours_kb" "$lint_kb"
done
echo "ratio = our load time / xmllint --noout time on the XML form (below 1: we are faster)"
echo "floor_ratio = our load time / api_walk's time on the same module"
echo "ours_kb, xmllint_kb = peak resident memory of one whole process"
# The goals concern the largest form, the last one measured.
echo "goal load-floor: $floor_ratio (limit 1.3)"
echo "goal load-xmllint: $ratio (limit 1.5)"
echo "goal load-memory: $memory_ratio (limit 2)"
