#!/usr/bin/env bash
# Times whole "quelvar EXPLORE MODULE=... OUT=..." runs (program start, module load,
# report) for a JSON and an HTML report against the load of the same module alone
# and against "xmllint --format" reading and writing the module's XML form, in one
# run, for generated forms of 1,000 and 10,000 objects.
#
# Every time is a wall-clock time, the best of five runs (a shared machine slows
# single runs by a third and more). The load alone is the
# module read into a fresh tree without process start (as bench/load_vs_xmllint.sh),
# reading what the report's run reads: every property's value (a load leaves the
# default values in the module until they are asked for; a report of every property
# reads them all, one object at a time), the lines of multi-line values for both
# reports, and for the JSON report also the canvases, whose pictures it writes.
# A whole run loads once, in a process that has loaded nothing before, so the
# load it is compared with is the first load of a process of its own (the best
# of five such processes), which also loads the installation's library, as the
# whole run's load does (~3.7 ms here; the start alone does not load it, and it
# was charged to the report before): later loads in one process find the metadata, the
# canvas fonts and their memory ready and take a fraction of the first one's
# time. The plain load (neither) is the best of three loads in one process, for
# comparison with bench/load_vs_xmllint.sh.
# xmllint's is the whole process reading the XML form and writing it formatted.
# The goal: the load and the report of a whole run take at most 1.5 times the
# load alone, that is the report's own work at most half the load.
#
# A whole run pays for a program start that the load alone does not: the Qt
# application, the settings store, the activation of the installation's
# library. start_ms is that start alone, a run of "quelvar EXPLORE" without
# parameters (it ends with exit code 2 before loading anything), and the
# columns "-start/load" give each whole run's time less the start against the
# load. The goals explore-json and explore-html are these "-start/load"
# ratios, not the plain whole run / load: a process start of some 300 ms could
# never fit within half a load of about 100 ms, and the start has a goal of
# its own ("startup", bench/startup_vs_floor.sh). The plain "/load" columns
# are still printed, for comparison.
#
# The memory table gives the peak resident memory (/usr/bin/time's maximum
# resident set size) of a whole run for each report format at 10,000 objects,
# and each against the JSON report's peak.
#
# The script ends with one line per goal: "goal NAME: RATIO (limit LIMIT)":
# explore-json and explore-html, the larger (whole run - start) / load of the
# two sizes;
# explore-report-memory, the largest peak of any format / the JSON report's peak.
#
# Usage: bench/explore_vs_xmllint.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release -j3 --target quelvar bench_load standin_samples standin_homes shipped_data >/dev/null
build=build/release
bench=$build/bench/bench_load
quelvar=$build/bin/quelvar
home=$build/standin/homes/12c
to_xml=$(find "$home" -name frmf2xml.sh | head -n 1)
# The load benchmark reads the per-version metadata beside itself.
cp data/*.xml "$build/bench/"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A machine of its own for the program: an empty settings store, the 12c home, no display.
export QUELVAR_REGISTRY_DIR="$work/registry" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config"
export ORACLE_HOME="$home"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

now_ns() { date +%s%N; }

# The wall-clock time in milliseconds of one run of a command. With "--fresh
# FILE" first, FILE is deleted (untimed) before the run, so that every run
# writes its output anew as the first one does: a run that replaces the last
# run's output also waits for the file system to free that file (some
# milliseconds for a report of 15 MB), which is no work of the run itself.
once_ms() {
  local start end
  if [ "$1" = --fresh ]; then
    rm -f "$2"
    shift 2
  fi
  start=$(now_ns)
  "$@" >/dev/null 2>&1
  end=$(now_ns)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e6 }'
}

# The best of five runs of a command, as once_ms times them.
best_ms() {
  local best="" ms
  for _ in 1 2 3 4 5; do
    ms=$(once_ms "$@")
    best=$(lower "$best" "$ms")
  done
  echo "$best"
}

# The in-process time of the first load of a process of its own.
first_load_ms() {
  local ms
  read -r _ _ ms < <("$bench" --home "$home" "$@" 1 2>/dev/null)
  echo "$ms"
}

lower() { awk -v x="$1" -v y="$2" 'BEGIN { print (x == "" || y < x ? y : x) }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }

# The program start alone: EXPLORE without parameters ends with exit code 2.
start_only() { "$quelvar" EXPLORE || [ $? -eq 2 ]; }
printf '%-8s %9s %10s %10s %9s %9s %11s %10s %10s %12s %12s %9s %17s %16s\n' \
  objects plain_ms jsonload_ms htmload_ms json_ms htm_ms xmllint_ms json/load htm/load json/xmllint htm/xmllint \
  start_ms json-start/load htm-start/load
worst_json=0
worst_htm=0
for size in 1000 10000; do
  dir="$work/$size"
  mkdir -p "$dir"
  "$build/standin/bin/standin_samples" --out "$dir" --saved-by 122010400 --synthetic 1 "$size" >/dev/null
  module="$dir/synth_0001.fmb"
  "$to_xml" "$module" >/dev/null
  xml="$dir/synth_0001_fmb.xml"
  read -r _ _ plain_ms < <("$bench" --home "$home" --load "$module" 3 2>/dev/null)
  "$quelvar" EXPLORE "MODULE=$module" "OUT=$dir/r.json" >"$dir/first.log" 2>&1 ||
    { cat "$dir/first.log" >&2; echo "EXPLORE failed" >&2; exit 1; }
  # The times a ratio sets against each other are taken in turn, round after
  # round, so that a slow spell of a shared machine falls on all of them alike;
  # each is the best of its five.
  json_load_ms="" htm_load_ms="" start_ms="" json_ms="" htm_ms=""
  for _ in 1 2 3 4 5; do
    json_load_ms=$(lower "$json_load_ms" "$(first_load_ms --values --lines --canvases --load "$module")")
    htm_load_ms=$(lower "$htm_load_ms" "$(first_load_ms --values --lines --load "$module")")
    start_ms=$(lower "$start_ms" "$(once_ms start_only)")
    json_ms=$(lower "$json_ms" "$(once_ms --fresh "$dir/r.json" "$quelvar" EXPLORE "MODULE=$module" "OUT=$dir/r.json")")
    htm_ms=$(lower "$htm_ms" "$(once_ms --fresh "$dir/r.htm" "$quelvar" EXPLORE "MODULE=$module" "OUT=$dir/r.htm")")
  done
  lint_ms=$(best_ms --fresh "$dir/formatted.xml" xmllint --format --output "$dir/formatted.xml" "$xml")
  json_net=$(awk -v a="$json_ms" -v s="$start_ms" 'BEGIN { print a - s }')
  htm_net=$(awk -v a="$htm_ms" -v s="$start_ms" 'BEGIN { print a - s }')
  printf '%-8s %9.1f %10.1f %10.1f %9.1f %9.1f %11.1f %10s %10s %12s %12s %9.1f %17s %16s\n' "$size" "$plain_ms" \
    "$json_load_ms" "$htm_load_ms" "$json_ms" "$htm_ms" "$lint_ms" \
    "$(ratio "$json_ms" "$json_load_ms")" "$(ratio "$htm_ms" "$htm_load_ms")" \
    "$(ratio "$json_ms" "$lint_ms")" "$(ratio "$htm_ms" "$lint_ms")" "$start_ms" \
    "$(ratio "$json_net" "$json_load_ms")" "$(ratio "$htm_net" "$htm_load_ms")"
  worst_json=$(awk -v x="$worst_json" -v y="$(ratio "$json_net" "$json_load_ms")" 'BEGIN { print (y > x ? y : x) }')
  worst_htm=$(awk -v x="$worst_htm" -v y="$(ratio "$htm_net" "$htm_load_ms")" 'BEGIN { print (y > x ? y : x) }')
done

# Peak memory of a whole run per report format, on the largest form.
peak_kb() {
  /usr/bin/time -f '%M' -o "$work/peak" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  tail -n 1 "$work/peak"
}
module="$work/10000/synth_0001.fmb"
echo
printf '%-8s %12s %14s %9s\n' format peak_mb /json_peak seconds
json_kb=""
worst_kb=0
for format in json htm txt xml xlsx; do
  start=$(now_ns)
  kb=$(peak_kb "$quelvar" EXPLORE "MODULE=$module" "OUT=$work/10000/m.$format")
  end=$(now_ns)
  [ -n "$json_kb" ] || json_kb=$kb
  worst_kb=$(( kb > worst_kb ? kb : worst_kb ))
  printf '%-8s %12.1f %14s %9.2f\n' "$format" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" \
    "$(ratio "$kb" "$json_kb")" "$(awk -v ns=$((end - start)) 'BEGIN { print ns / 1e9 }')"
done
echo "x/load = whole EXPLORE run / the same module load alone"
echo "x-start/load = (whole EXPLORE run - program start alone) / the same module load alone (goal: at most 1.5)"
echo "x/xmllint = whole EXPLORE run / xmllint --format on the XML form (below 1: we are faster)"
echo "goal explore-json: $worst_json (limit 1.5)"
echo "goal explore-html: $worst_htm (limit 1.5)"
echo "goal explore-report-memory: $(ratio "$worst_kb" "$json_kb") (limit 3)"
