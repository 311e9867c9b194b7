#!/usr/bin/env bash
# Times the directory compare as a user runs it against the compare engine alone, on
# the same folders: FORMS changed copies of the sample order form (100 by default),
# each with two item widths changed through our module loader.
#
# The command is "quelvar COMPARE DIRECTORY1=old DIRECTORY2=new OUT=r.txt": its process
# start, the compare with the options it takes when given none (letter case and white
# space ignored, the canvases that can differ drawn and compared) and the text report.
# The engine is "bench_compare --run old new": the same folders compared without
# canvases, on one thread, timed by the program itself. Each time is the best of RUNS
# runs (3 by default), the two taking turns so that a slower spell of the machine falls
# on both. The script also prints the command's peak memory.
#
# Usage: bench/compare_command_vs_engine.sh [FORMS [RUNS]]
set -euo pipefail
cd "$(dirname "$0")/.."
forms=${1:-100}
runs=${2:-3}

preset=${QUELVAR_BENCH_PRESET:-release}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target bench_compare quelvar brevant standin_homes standin_sample_modules \
  shipped_data >/dev/null
build=build/$preset
bench=$build/bench/bench_compare
quelvar=$build/bin/quelvar
home=$PWD/$build/standin/homes/12c
samples=$PWD/$build/standin/samples/12c
# The benchmark program reads the per-version metadata beside itself.
cp data/*.xml "$build/bench/"

work=$(mktemp -d)
registry=$(mktemp -d)
trap 'rm -rf "$work" "$registry"' EXIT
# The forms find their attached library among the samples.
export FORMS_PATH=$samples

echo "Writing $forms changed copies of the sample order form ..."
mkdir -p "$work/pool"
for ((i = 0; i < forms; i++)); do
  cp "$samples/orders.fmb" "$(printf '%s/pool/orders_%04d.fmb' "$work" "$i")"
done
"$bench" --home "$home" --pool "$work/pool" --write "$work/trees" --changed 100

command_ms() {
  local start end
  start=${EPOCHREALTIME/./}
  ORACLE_HOME="$home" QUELVAR_REGISTRY_DIR="$registry" /usr/bin/time -f '%M' -o "$work/peak" \
    "$quelvar" COMPARE DIRECTORY1="$work/trees/old" DIRECTORY2="$work/trees/new" OUT="$work/r.txt" >/dev/null
  end=${EPOCHREALTIME/./}
  awk -v us=$((10#$end - 10#$start)) 'BEGIN { printf "%.3f", us / 1e3 }'
}

min_ms() { awk -v b="$1" -v m="$2" 'BEGIN { print (b == "" || m < b ? m : b) }'; }

command=""
engine=""
peak=0
for ((r = 0; r < runs; r++)); do
  command=$(min_ms "$command" "$(command_ms)")
  peak=$(awk -v p="$peak" -v k="$(cat "$work/peak")" 'BEGIN { print (k > p ? k : p) }')
  engine=$(min_ms "$engine" "$("$bench" --home "$home" --run "$work/trees/old" "$work/trees/new" "" 1 0)")
done
grep -q 'orders_0000.fmb' "$work/r.txt" || { echo "the report names no compared form" >&2; exit 1; }

echo "command: $command ms, peak $(awk -v k="$peak" 'BEGIN { printf "%.0f", k / 1024 }') MB"
echo "engine without canvases: $engine ms"
echo "goal dircompare-command-engine: $(awk -v c="$command" -v e="$engine" 'BEGIN { printf "%.2f", c / e }') (limit 3)"
