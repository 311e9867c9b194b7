# What the benchmarks of the command-line directory compare share, sourced from the
# repository's root: the release build (QUELVAR_BENCH_PRESET picks another) with the
# simulated installation, the paths, a work folder removed at the end, and changed
# copies of the sample order form.

preset=${QUELVAR_BENCH_PRESET:-release}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target bench_compare quelvar brevant standin_samples standin_homes \
  standin_sample_modules shipped_data >/dev/null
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
# The sample forms find their attached library among the samples.
export FORMS_PATH=$samples

# Changed copies of the sample order form, each with two item widths changed through
# our module loader: $1 of them into the trees $2/old and $2/new. With $3 "distinct"
# every copy also gets an item width of its own on both sides, so that no two copies
# are the same files (and no picture of one is that of another), as in a real estate.
sample_trees() {
  rm -rf "$work/pool"
  mkdir -p "$work/pool"
  for ((i = 0; i < $1; i++)); do
    cp "$samples/orders.fmb" "$(printf '%s/pool/orders_%04d.fmb' "$work" "$i")"
  done
  local distinct=()
  [ "${3:-}" = distinct ] && distinct=(--distinct)
  "$bench" --home "$home" --pool "$work/pool" --write "$2" --changed 100 "${distinct[@]}"
  rm -rf "$work/pool"
}

# Runs "quelvar COMPARE" on the trees $1/old and $1/new with a text report; $work/peak
# then holds its peak memory in kB and its time in seconds.
command_run() {
  rm -f "$work/r.txt"
  ORACLE_HOME="$home" QUELVAR_REGISTRY_DIR="$registry" /usr/bin/time -f '%M %e' -o "$work/peak" \
    "$quelvar" COMPARE DIRECTORY1="$1/old" DIRECTORY2="$1/new" OUT="$work/r.txt" >/dev/null
  [ -s "$work/r.txt" ] || { echo "the compare wrote no report" >&2; exit 1; }
}

mb() { awk -v k="$1" 'BEGIN { printf "%.0f", k / 1024 }'; }
