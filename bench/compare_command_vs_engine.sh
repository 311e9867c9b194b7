#!/usr/bin/env bash
# Times the directory compare as a user runs it against the compare engine alone, on
# the same folders: FORMS changed copies of the sample order form (300 by default),
# each with two item widths changed through our module loader and an item width of its
# own on both sides, so that the forms are as many different files, as in an estate.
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
forms=${1:-300}
runs=${2:-3}

. bench/compare_command_common.sh

echo "Writing $forms distinct changed copies of the sample order form ..."
sample_trees "$forms" "$work/trees" distinct

# The command's wall-clock time in ms, from the shell's clock.
command_ms() {
  local start end
  start=${EPOCHREALTIME/./}
  command_run "$work/trees"
  end=${EPOCHREALTIME/./}
  awk -v us=$((10#$end - 10#$start)) 'BEGIN { printf "%.3f", us / 1e3 }'
}

source bench/timing.sh

command=""
engine=""
peak=0
for ((r = 0; r < runs; r++)); do
  command=$(min_ms "$command" "$(command_ms)")
  read -r kb _ <"$work/peak"
  peak=$(awk -v p="$peak" -v k="$kb" 'BEGIN { print (k > p ? k : p) }')
  engine=$(min_ms "$engine" "$("$bench" --home "$home" --run "$work/trees/old" "$work/trees/new" "" 1 0)")
done
grep -q 'orders_0000.fmb' "$work/r.txt" || { echo "the report names no compared form" >&2; exit 1; }

echo "command: $command ms, peak $(mb "$peak") MB"
echo "engine without canvases: $engine ms"
echo "goal dircompare-command-engine: $(awk -v c="$command" -v e="$engine" 'BEGIN { printf "%.2f", c / e }') (limit 3)"
