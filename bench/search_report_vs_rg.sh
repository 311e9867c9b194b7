#!/usr/bin/env bash
# Times the whole command-line search with its report against the search engine alone and
# against ripgrep, in one run over the same generated module sets, and prints both ratios:
# - ours: "quelvar SEARCH ... OUT=r.json" (start-up, choice of the installation, the search
#   and the JSON report), wall-clock time of the process, with the switches that give the
#   engine's own defaults (inherited properties skipped, wildcards stop at separators);
# - engine: the power search alone over the same modules (bench_search --count), with the
#   readers ahead of it that the program gives it (one less than the cores the process may
#   use), the first search of a process of its own, timed within it: a whole run searches once, in
#   a process that has searched nothing before, and later searches in one process find
#   the metadata and their memory ready (engine_warm_ms, the best of RUNS searches in one
#   process, is printed beside it for comparison);
# - rg: "rg --json -j1 -i -F" over the text forms of the modules.
# The goal: the whole run takes at most 1.25 times the engine's time (goal lines
# search-report-10pct and search-report-100pct). The program's start is a fixed cost, so
# the goal holds for sets of a real size: on small sets the start alone is over it.
#
# The sets are Forms modules from the simulated installation's generator (MODULES modules
# of OBJECTS objects; 1,000 of 200 by default) with the word in 10 % and 100 % of them,
# as bench/search_vs_rg.sh makes them. Each time is the best of RUNS runs (5 by default);
# the engine's and the whole run's are taken in turn, round after round, so that a slow
# spell of a shared machine falls on both alike.
#
# Usage: bench/search_report_vs_rg.sh [MODULES [OBJECTS [RUNS]]]
#        exit code 1 when a whole run exceeds the goal or fails
set -euo pipefail
cd "$(dirname "$0")/.."

command -v rg >/dev/null || { echo "ripgrep (rg) is needed: scripts/setup.sh installs it" >&2; exit 2; }

modules=${1:-1000}
objects=${2:-200}
runs=${3:-5}

cmake --preset release >/dev/null
cmake --build --preset release --target quelvar bench_search standin_samples standin_homes shipped_data >/dev/null
build=build/release
bench=$build/bench/bench_search
quelvar=$build/bin/quelvar
home=$build/standin/homes/12c
# The benchmark program reads the per-version metadata beside itself.
cp data/*.xml "$build/bench/"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The program runs without a display, on the 12c home alone, with settings of its own.
mkdir -p "$work/registry" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
export QUELVAR_REGISTRY_DIR="$work/registry" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/data/config"
export XDG_RUNTIME_DIR="$work/runtime" ORACLE_HOME="$home"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

now_ns() { date +%s%N; }
best_of() { awk -v x="${1:-$2}" -v y="$2" 'BEGIN { print (y < x ? y : x) }'; }
ms_since() { awk -v ns=$(($(now_ns) - $1)) 'BEGIN { printf "%.3f", ns / 1e6 }'; }

# The time in ms of one whole run over a folder; fails when the run fails.
quelvar_once() {
  local start
  start=$(now_ns)
  "$quelvar" SEARCH "DIRECTORY=$1" "FILEMASK=*.fmb" SEARCHTERM=zqxNeedle IGNOREINHERITEDPROPS ALLOWSEPWILDCARD \
    "OUT=$work/r.json" 2>"$work/err" \
    || { echo "quelvar SEARCH failed:" >&2; cat "$work/err" >&2; exit 1; }
  ms_since "$start"
}

time_rg() {
  local best="" start ms
  for _ in $(seq "$runs"); do
    start=$(now_ns)
    rg --json -j1 --no-config -i -F -e zqxNeedle "$1" >"$work/out" || true
    ms=$(ms_since "$start")
    best=$(best_of "$best" "$ms")
  done
  echo "$best"
}

echo "Generating module sets of $modules modules with $objects objects ..." >&2
"$build/standin/bin/standin_samples" --out "$work/base" --saved-by 122010400 --synthetic "$modules" "$objects" \
  >/dev/null

printf '%-12s %10s %10s %15s %10s %13s %13s %11s\n' set whole_ms engine_ms engine_warm_ms rg_ms whole/rg engine/rg \
  whole/engine
failed=0
goals=()
for spec in word-10pct:10 word-100pct:1; do
  set=${spec%%:*}
  dir="$work/modules/$set"
  mkdir -p "$dir"
  cp "$work/base"/*.fmb "$dir/"
  "$bench" --home "$home" --plant "$dir" "${spec##*:}" "$work/text/$set"
  read -r engine_hits engine_warm_ms < <("$bench" --home "$home" --count "$dir" literal "$runs" default)
  engine_ms="" whole_ms=""
  for _ in $(seq "$runs"); do
    read -r _ ms < <("$bench" --home "$home" --count "$dir" literal 1 default)
    engine_ms=$(best_of "$engine_ms" "$ms")
    # On a line of its own, so that a failed run ends the script.
    ms=$(quelvar_once "$dir")
    whole_ms=$(best_of "$whole_ms" "$ms")
  done
  report_hits=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["SearchTotalHits"])' "$work/r.json")
  rg_ms=$(time_rg "$work/text/$set")
  read -r whole_rg engine_rg whole_engine < <(awk -v w="$whole_ms" -v e="$engine_ms" -v g="$rg_ms" \
    'BEGIN { printf "%.3f %.3f %.3f\n", w / g, e / g, w / e }')
  mark=""
  if awk -v r="$whole_engine" 'BEGIN { exit !(r > 1.25) }'; then
    mark="  ABOVE GOAL"
    failed=1
  fi
  if [ "$report_hits" != "$engine_hits" ]; then
    mark="$mark  HITS DIFFER ($report_hits in the report, $engine_hits by the engine)"
    failed=1
  fi
  printf '%-12s %10.3f %10.3f %15.3f %10.3f %13s %13s %11s%s\n' "$set" "$whole_ms" "$engine_ms" "$engine_warm_ms" "$rg_ms" \
    "$whole_rg" "$engine_rg" "$whole_engine" "$mark"
  goals+=("goal search-report-${set#word-}: $whole_engine (limit 1.25)")
done

echo "ratios: time of the whole quelvar run, and of the engine alone, over the time of rg --json -j1 -i -F"
echo "goal: whole/engine at most 1.25"
printf '%s\n' "${goals[@]}"
exit "$failed"
