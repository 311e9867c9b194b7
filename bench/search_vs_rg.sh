#!/usr/bin/env bash
# Times our power search against ripgrep, single-threaded, over the same generated file
# sets in one run, prints the ratio of the two times and checks that a literal search
# finds as many hits as "rg -o -i -F" (every match, ignoring case, literal text).
#
# Both times are wall-clock times of the whole job over one set of 1,000 files: ours runs
# the engine (quick byte scan, load, tree, search, hit lines), rg prints its matches (to a
# file). Each is the best of three runs.
#
# Usage: bench/search_vs_rg.sh     exit code 1 when a literal hit count differs
set -euo pipefail
cd "$(dirname "$0")/.."

command -v rg >/dev/null || { echo "ripgrep (rg) is needed: scripts/setup.sh installs it" >&2; exit 2; }

cmake --preset release >/dev/null
cmake --build --preset release --target bench_search >/dev/null
bench=build/release/bench/bench_search

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }

# Runs rg three times over a set; prints the match count and the best time in ms.
time_rg() {
  local best="" start end ms
  for _ in 1 2 3; do
    start=$(now_ns)
    rg -j1 --no-config -o -i "$@" >"$work/out" || true
    end=$(now_ns)
    ms=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e6 }')
    best=$(awk -v x="${best:-$ms}" -v y="$ms" 'BEGIN { print (y < x ? y : x) }')
  done
  echo "$(wc -l <"$work/out") $best"
}

echo "Generating file sets ..."
mapfile -t sets < <("$bench" --write "$work/sets")

printf '%-12s %-8s %10s %10s %8s %9s %9s\n' set mode ours_ms rg_ms ratio ours_hit rg_hit
failed=0
for set in "${sets[@]}"; do
  dir="$work/sets/$set"
  for mode in literal regex; do
    read -r ours_hits ours_ms < <("$bench" --count "$dir" "$mode" 3)
    if [ "$mode" = literal ]; then
      read -r rg_hits rg_ms < <(time_rg -F -e zqxNeedle "$dir")
    else
      read -r rg_hits rg_ms < <(time_rg -e 'zqx[a-z]+dle' "$dir")
    fi
    ratio=$(awk -v o="$ours_ms" -v g="$rg_ms" 'BEGIN { printf "%.3f", (g > 0 ? o / g : 0) }')
    mark=""
    if [ "$ours_hits" != "$rg_hits" ]; then
      mark="  COUNT DIFFERS"
      if [ "$mode" = literal ]; then failed=1; fi
    fi
    printf '%-12s %-8s %10.3f %10.3f %8s %9s %9s%s\n' "$set" "$mode" "$ours_ms" "$rg_ms" "$ratio" \
      "$ours_hits" "$rg_hits" "$mark"
  done
done

echo "ratio = our time / time of rg -j1 (below 1: we are faster)"
if [ "$failed" -ne 0 ]; then
  echo "literal hit counts differ from rg -o -i -F" >&2
  exit 1
fi
echo "literal hit counts equal rg -o -i -F's for every set"
