#!/usr/bin/env bash
# The peak memory (maximum resident set) and the time of directory compares as a user
# runs them, "quelvar COMPARE DIRECTORY1=old DIRECTORY2=new OUT=r.txt", with the
# options the command takes when given none (canvases drawn where they can differ and
# compared). The run keeps the compared files' content (trees, compare nodes and
# pictures) up to its byte budget and lets go of the rest, so that its memory stays
# about the same whatever the number of changed modules:
#
# - 300 changed copies of the sample order form against the same run of 10 (each copy
#   with two item widths changed through our module loader): the goal
#   dircompare-estate-memory is the ratio of the two peaks;
# - MODULES generated forms (5,000 by default) of OBJECTS objects each (60 by
#   default), every one changed, as compare_vs_diff.sh writes its "every module
#   changed" trees: the run must complete under 1 GB. MODULES 0 leaves this run out.
#
# Usage: bench/compare_estate_memory.sh [MODULES [OBJECTS]]
set -euo pipefail
cd "$(dirname "$0")/.."
modules=${1:-5000}
objects=${2:-60}

. bench/compare_command_common.sh

echo "Writing 10 and 300 changed copies of the sample order form ..."
sample_trees 10 "$work/forms10"
sample_trees 300 "$work/forms300"
command_run "$work/forms10"
read -r kb10 s10 <"$work/peak"
command_run "$work/forms300"
read -r kb300 s300 <"$work/peak"

echo "peak memory, 10 changed sample forms: $(mb "$kb10") MB in $s10 s"
echo "peak memory, 300 changed sample forms: $(mb "$kb300") MB in $s300 s"
echo "goal dircompare-estate-memory: $(awk -v a="$kb300" -v b="$kb10" 'BEGIN { printf "%.2f", a / b }') (limit 3)"
rm -rf "$work/forms10" "$work/forms300" "$work/pool"
[ "$modules" -gt 0 ] || exit 0

echo "Generating $modules modules of $objects objects, every one changed ..."
"$build/standin/bin/standin_samples" --out "$work/pool" --saved-by 122010400 --synthetic "$modules" "$objects" >/dev/null
"$bench" --home "$home" --pool "$work/pool" --write "$work/all" --changed 100
rm -rf "$work/pool"
sync
command_run "$work/all"
read -r kb seconds <"$work/peak"
echo "peak memory, $modules changed modules: $(mb "$kb") MB in $seconds s (limit 1024 MB)"
