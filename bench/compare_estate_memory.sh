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
#   changed" trees: the run must complete under 1 GB.
#
# Usage: bench/compare_estate_memory.sh [MODULES [OBJECTS]]
set -euo pipefail
cd "$(dirname "$0")/.."
modules=${1:-5000}
objects=${2:-60}

preset=${QUELVAR_BENCH_PRESET:-release}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target bench_compare quelvar brevant standin_samples standin_homes \
  standin_sample_modules shipped_data >/dev/null
build=build/$preset
bench=$build/bench/bench_compare
quelvar=$build/bin/quelvar
home=$PWD/$build/standin/homes/12c
samples=$PWD/$build/standin/samples/12c
# The program reads the per-version metadata beside itself.
cp data/*.xml "$build/bench/"

work=$(mktemp -d)
registry=$(mktemp -d)
trap 'rm -rf "$work" "$registry"' EXIT
# The sample forms find their attached library among the samples.
export FORMS_PATH=$samples

# Runs the command on the trees in $1; $work/peak then holds its peak in kB and its
# time in seconds.
command_peak() {
  rm -f "$work/r.txt"
  ORACLE_HOME="$home" QUELVAR_REGISTRY_DIR="$registry" /usr/bin/time -f '%M %e' -o "$work/peak" \
    "$quelvar" COMPARE DIRECTORY1="$1/old" DIRECTORY2="$1/new" OUT="$work/r.txt" >/dev/null
  [ -s "$work/r.txt" ] || { echo "the compare wrote no report" >&2; exit 1; }
}

mb() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }

# Changed copies of the sample order form: $1 of them into the trees $2.
sample_trees() {
  rm -rf "$work/pool"
  mkdir -p "$work/pool"
  for ((i = 0; i < $1; i++)); do
    cp "$samples/orders.fmb" "$(printf '%s/pool/orders_%04d.fmb' "$work" "$i")"
  done
  "$bench" --home "$home" --pool "$work/pool" --write "$2" --changed 100
}

echo "Writing 10 and 300 changed copies of the sample order form ..."
sample_trees 10 "$work/forms10"
sample_trees 300 "$work/forms300"
command_peak "$work/forms10"
read -r kb10 s10 <"$work/peak"
command_peak "$work/forms300"
read -r kb300 s300 <"$work/peak"

echo "peak memory, 10 changed sample forms: $(mb "$kb10") MB in $s10 s"
echo "peak memory, 300 changed sample forms: $(mb "$kb300") MB in $s300 s"
rm -rf "$work/forms10" "$work/forms300" "$work/pool"

echo "Generating $modules modules of $objects objects, every one changed ..."
"$build/standin/bin/standin_samples" --out "$work/pool" --saved-by 122010400 --synthetic "$modules" "$objects" >/dev/null
"$bench" --home "$home" --pool "$work/pool" --write "$work/all" --changed 100
rm -rf "$work/pool"
sync
command_peak "$work/all"
read -r kb seconds <"$work/peak"
echo "peak memory, $modules changed modules: $(mb "$kb") MB in $seconds s (limit 1024 MB)"
echo "goal dircompare-estate-memory: $(awk -v a="$kb300" -v b="$kb10" 'BEGIN { printf "%.2f", a / b }') (limit 3)"
