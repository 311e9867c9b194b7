#!/usr/bin/env bash
# Times a search shown on the search result page (offscreen, search_page_run),
# once hierarchical and once flat, against "quelvar SEARCH ... OUT=r.json" over
# the same files: the 100 %-hit set of search_vs_rg.sh (MODULES generated
# modules of OBJECTS objects, the word in each). Both sides are whole processes
# (start, activation of the simulated 12c library, search, and the page
# showing the end of the run or the report written), each the best of RUNS; the
# page's own time from the start of the search is printed beside it. The hit
# counts of the page runs must equal the report's.
#
# The script ends with one line per goal: "goal NAME: RATIO (limit LIMIT)".
#
# Usage: bench/search_page_vs_cli.sh [MODULES [OBJECTS [RUNS]]]
# QUELVAR_BENCH_PRESET names another configure preset to build and run in.
set -euo pipefail
cd "$(dirname "$0")/.."

modules=${1:-1000}
objects=${2:-200}
runs=${3:-3}
preset=${QUELVAR_BENCH_PRESET:-release}
word=zqxNeedle

cmake --preset "$preset" -DQUELVAR_BUILD_BENCH=ON >/dev/null
cmake --build --preset "$preset" -j3 --target quelvar search_page_run bench_search standin_samples standin_homes \
  shipped_data >/dev/null
build=build/$preset
page=$build/bench/search_page_run
cli=$build/bin/quelvar
home=$(realpath "$build/standin/homes/12c")
# bench_search and the page program read the per-version metadata beside themselves.
cp data/*.xml "$build/bench/"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/registry" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
export QUELVAR_REGISTRY_DIR="$work/registry" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/data/config"
export XDG_RUNTIME_DIR="$work/runtime" ORACLE_HOME="$home" QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY

echo "Generating $modules modules with $objects objects, the word in each ..." >&2
"$build/standin/bin/standin_samples" --out "$work/modules" --saved-by 122010400 --synthetic "$modules" "$objects" \
  >/dev/null
"$build/bench/bench_search" --home "$home" --plant "$work/modules" 1 "$work/text"

now_ms() { echo $(($(date +%s%N) / 1000000)); }
best() { sort -g | head -n 1; }

# Prints "PROCESS_MS PAGE_MS HITS" of one page run.
page_run() {
  local start end out
  start=$(now_ms)
  out=$("$page" "$home" "$work/modules" "$word" "$1" 2>"$work/err") \
    || { echo "search_page_run failed:" >&2; cat "$work/err" >&2; exit 1; }
  end=$(now_ms)
  echo "$((end - start)) $out"
}

# Prints "PROCESS_MS HITS" of one command-line run.
cli_run() {
  local start end
  rm -f "$work/r.json"
  start=$(now_ms)
  "$cli" SEARCH "DIRECTORY=$work/modules" "FILEMASK=*.fmb" "SEARCHTERM=$word" "OUT=$work/r.json" \
    >/dev/null 2>"$work/err" || { echo "quelvar SEARCH failed:" >&2; cat "$work/err" >&2; exit 1; }
  end=$(now_ms)
  echo "$((end - start)) $(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["SearchTotalHits"])' \
    "$work/r.json")"
}

declare -A process_ms page_ms hits
for view in hierarchical flat; do
  times=$(for _ in $(seq "$runs"); do page_run "$view"; done)
  process_ms[$view]=$(echo "$times" | cut -d' ' -f1 | best)
  page_ms[$view]=$(echo "$times" | cut -d' ' -f2 | best)
  hits[$view]=$(echo "$times" | cut -d' ' -f3 | sort -u | tr '\n' ' ')
done
times=$(for _ in $(seq "$runs"); do cli_run; done)
cli_ms=$(echo "$times" | cut -d' ' -f1 | best)
cli_hits=$(echo "$times" | cut -d' ' -f2 | sort -u | tr '\n' ' ')

printf '%-13s %11s %8s %8s %7s %s\n' view process_ms page_ms cli_ms ratio hits
failed=0
for view in hierarchical flat; do
  ratio=$(awk -v a="${process_ms[$view]}" -v b="$cli_ms" 'BEGIN { printf "%.2f", a / b }')
  declare "ratio_$view=$ratio"
  printf '%-13s %11s %8s %8s %7s %s\n' "$view" "${process_ms[$view]}" "${page_ms[$view]}" "$cli_ms" "$ratio" \
    "page ${hits[$view]}/ report $cli_hits"
  [ "${hits[$view]}" = "$cli_hits" ] || failed=1
done
echo "ratio = whole page process / whole quelvar SEARCH process"
echo "goal search-page-hierarchical: $ratio_hierarchical (limit 1.25)"
echo "goal search-page-flat: $ratio_flat (limit 1.25)"
if [ "$failed" -ne 0 ]; then
  echo "the page's hit counts differ from the report's" >&2
  exit 1
fi
