#!/usr/bin/env bash
# Times our power search against ripgrep, single-threaded, over the same generated file
# sets in one run, prints the ratio of the two times and checks that a literal search
# finds as many hits as "rg -o -i -F" (every match, ignoring case, literal text).
#
# Two kinds of sets, each with the word in 1 %, 10 % and 100 % of the files:
# - text: 1,000 program-text files, which both search as they are;
# - module: Forms modules from the simulated installation's generator (MODULES modules of
#   OBJECTS objects; 1,000 of 200 by default). We search the binary modules (loaded into
#   module trees through the simulated Forms API), rg searches their text forms.
#
# Both times are wall-clock times of the whole job over one set: ours runs the engine
# (quick byte scan, load, tree, search, hit lines), rg prints its matches (to a file).
# Each is the best of RUNS runs (3 by default).
#
# Usage: bench/search_vs_rg.sh [MODULES [OBJECTS [RUNS]]]
#        exit code 1 when a literal hit count differs
set -euo pipefail
cd "$(dirname "$0")/.."

command -v rg >/dev/null || { echo "ripgrep (rg) is needed: scripts/setup.sh installs it" >&2; exit 2; }

modules=${1:-1000}
objects=${2:-200}
runs=${3:-3}

cmake --preset release >/dev/null
cmake --build --preset release --target bench_search standin_samples standin_homes >/dev/null
build=build/release
bench=$build/bench/bench_search
home=$build/standin/homes/12c
# The program reads the per-version metadata beside itself.
cp data/*.xml "$build/bench/"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }

# Runs rg RUNS times over a set; prints the match count and the best time in ms.
time_rg() {
  local best="" start end ms
  for _ in $(seq "$runs"); do
    start=$(now_ns)
    rg -j1 --no-config -o -i "$@" >"$work/out" || true
    end=$(now_ns)
    ms=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e6 }')
    best=$(awk -v x="${best:-$ms}" -v y="$ms" 'BEGIN { print (y < x ? y : x) }')
  done
  echo "$(wc -l <"$work/out") $best"
}

printf '%-7s %-12s %-8s %10s %10s %8s %9s %9s\n' kind set mode ours_ms rg_ms ratio ours_hit rg_hit
failed=0

# Times one set in both modes and prints its lines. $1 kind, $2 set, $3 folder we search,
# $4 folder rg searches.
compare() {
  local kind=$1 set=$2 ours_dir=$3 rg_dir=$4 mode ours_hits ours_ms rg_hits rg_ms ratio mark
  for mode in literal regex; do
    read -r ours_hits ours_ms < <("$bench" --home "$home" --count "$ours_dir" "$mode" "$runs")
    if [ "$mode" = literal ]; then
      read -r rg_hits rg_ms < <(time_rg -F -e zqxNeedle "$rg_dir")
    else
      read -r rg_hits rg_ms < <(time_rg -e 'zqx[a-z]+dle' "$rg_dir")
    fi
    ratio=$(awk -v o="$ours_ms" -v g="$rg_ms" 'BEGIN { printf "%.3f", (g > 0 ? o / g : 0) }')
    mark=""
    if [ "$ours_hits" != "$rg_hits" ]; then
      mark="  COUNT DIFFERS"
      if [ "$mode" = literal ]; then failed=1; fi
    fi
    printf '%-7s %-12s %-8s %10.3f %10.3f %8s %9s %9s%s\n' "$kind" "$set" "$mode" "$ours_ms" "$rg_ms" \
      "$ratio" "$ours_hits" "$rg_hits" "$mark"
  done
}

echo "Generating text sets ..." >&2
mapfile -t sets < <("$bench" --write "$work/sets")
for set in "${sets[@]}"; do
  compare text "$set" "$work/sets/$set" "$work/sets/$set"
done

echo "Generating module sets of $modules modules with $objects objects ..." >&2
"$build/standin/bin/standin_samples" --out "$work/base" --saved-by 122010400 --synthetic "$modules" "$objects" \
  >/dev/null
for spec in word-1pct:100 word-10pct:10 word-100pct:1; do
  set=${spec%%:*}
  dir="$work/modules/$set"
  mkdir -p "$dir"
  cp "$work/base"/*.fmb "$dir/"
  "$bench" --home "$home" --plant "$dir" "${spec##*:}" "$work/text/$set"
  compare module "$set" "$dir" "$work/text/$set"
done

echo "ratio = our time / time of rg -j1 (below 1: we are faster); module sets: rg reads the text forms"
if [ "$failed" -ne 0 ]; then
  echo "literal hit counts differ from rg -o -i -F" >&2
  exit 1
fi
echo "literal hit counts equal rg -o -i -F's for every set"
