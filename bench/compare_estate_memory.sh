#!/usr/bin/env bash
# Prints the peak memory (maximum resident set) and the time of one directory compare of
# an estate in which every module changed: MODULES generated forms (5,000 by default) of
# OBJECTS objects each (60 by default), each edited on the new side through our module
# loader, as compare_vs_diff.sh writes its "every module changed" trees. The run keeps
# the content of the compared files up to its property budget and lets go of the rest,
# so its memory stays about the same whatever the number of modules.
#
# Usage: bench/compare_estate_memory.sh [MODULES [OBJECTS]]
set -euo pipefail
cd "$(dirname "$0")/.."
modules=${1:-5000}
objects=${2:-60}

cmake --preset release >/dev/null
cmake --build --preset release --target bench_compare standin_samples standin_homes shipped_data >/dev/null
build=build/release
bench=$build/bench/bench_compare
home=$build/standin/homes/12c
# The program reads the per-version metadata beside itself.
cp data/*.xml "$build/bench/"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "Generating $modules modules of $objects objects, every one changed ..."
"$build/standin/bin/standin_samples" --out "$work/pool" --saved-by 122010400 --synthetic "$modules" "$objects" >/dev/null
"$bench" --home "$home" --pool "$work/pool" --write "$work/all" --changed 100
rm -rf "$work/pool"
sync

/usr/bin/time -f '%M %e' -o "$work/peak" "$bench" --home "$home" --run "$work/all/old" "$work/all/new" "" 1 0 >/dev/null
read -r kb seconds <"$work/peak"
echo "peak memory, $modules changed modules: $(awk -v k="$kb" 'BEGIN { printf "%.0f", k / 1024 }') MB in $seconds s"
