#!/usr/bin/env bash
# Times our module load (file into a module tree through the simulated Forms API)
# against "xmllint --noout" on the same module's XML form, in one run, and prints the
# ratio of the two times for generated forms of 100, 1,000 and 10,000 objects.
#
# Both times are wall-clock times, each the best of three runs: ours is the load of the
# binary module into a fresh tree (without process start); xmllint's is the whole
# process reading and parsing the XML form.
#
# Usage: bench/load_vs_xmllint.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release --target bench_load standin_samples standin_homes >/dev/null
build=build/release
bench=$build/bench/bench_load
home=$build/standin/homes/12c
to_xml=$(find "$home" -name frmf2xml.sh | head -n 1)
# The program reads the per-version metadata beside itself.
cp data/*.xml "$build/bench/"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }

time_xmllint() {
  local best="" start end ms
  for _ in 1 2 3; do
    start=$(now_ns)
    xmllint --noout "$1"
    end=$(now_ns)
    ms=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e6 }')
    best=$(awk -v x="$best" -v y="$ms" 'BEGIN { print (x == "" || y < x ? y : x) }')
  done
  echo "$best"
}

printf '%-8s %9s %11s %10s %12s %9s\n' objects tree_objs tree_props ours_ms xmllint_ms ratio
for size in 100 1000 10000; do
  dir="$work/$size"
  mkdir -p "$dir"
  "$build/standin/bin/standin_samples" --out "$dir" --saved-by 122010400 --synthetic 1 "$size" >/dev/null
  module="$dir/synth_0001.fmb"
  "$to_xml" "$module" >/dev/null
  xml="$dir/synth_0001_fmb.xml"
  read -r objects properties ours_ms < <("$bench" --home "$home" --load "$module" 3)
  lint_ms=$(time_xmllint "$xml")
  ratio=$(awk -v o="$ours_ms" -v x="$lint_ms" 'BEGIN { printf "%.3f", (x > 0 ? o / x : 0) }')
  printf '%-8s %9s %11s %10.3f %12.3f %9s\n' "$size" "$objects" "$properties" "$ours_ms" "$lint_ms" "$ratio"
done
echo "ratio = our load time / xmllint --noout time on the XML form (below 1: we are faster)"
