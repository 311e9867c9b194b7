#!/usr/bin/env bash
# Times the GUI program's start and end (quelvar HELP: the usage text, no window)
# against the floor: startup_floor, a program that links the same libraries and exits,
# which pays what loading and relocating them costs. Both run without a display (on
# Qt's offscreen platform, as a command-line run does), with the settings store in a
# temporary folder.
#
# Both times are the best wall-clock time of RUNS runs (20 by default), measured with
# the shell's own clock, the two programs taking turns. When valgrind is installed,
# the instruction counts of one run of each follow (callgrind, whole process): they
# hardly change with the load of the machine.
#
# The script ends with one line per goal: "goal NAME: RATIO (limit LIMIT)".
#
# Usage: bench/startup_vs_floor.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
preset=${QUELVAR_BENCH_PRESET:-release}

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target quelvar startup_floor shipped_data >/dev/null
build=build/$preset
ours=("$build/bin/quelvar" HELP)
floor=("$build/bench/startup_floor")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" QUELVAR_REGISTRY_DIR="$work/registry"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# Wall-clock time in ms of one run of the command.
run_ms() {
  local start end
  start=${EPOCHREALTIME/./}
  "$@" >/dev/null 2>&1
  end=${EPOCHREALTIME/./}
  awk -v us=$((10#$end - 10#$start)) 'BEGIN { printf "%.3f", us / 1e3 }'
}

source bench/timing.sh

# Instructions of one run of the command, whole process.
instructions() {
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$@" 2>&1 >/dev/null |
    awk '/Collected/ { print $NF }'
}

# The first runs fill the file cache.
"${ours[@]}" >/dev/null
"${floor[@]}"
# The two take turns, so that a slower spell of the machine falls on both.
ours_ms=""
floor_ms=""
for ((i = 0; i < runs; ++i)); do
  ours_ms=$(min_ms "$ours_ms" "$(run_ms "${ours[@]}")")
  floor_ms=$(min_ms "$floor_ms" "$(run_ms "${floor[@]}")")
done
ratio_of() { awk -v o="$1" -v g="$2" 'BEGIN { printf "%.3f", (g > 0 ? o / g : 0) }'; }

printf '%-22s %12s %12s %9s\n' run ours floor ratio
printf '%-22s %12.3f %12.3f %9s\n' "wall-clock ms (best)" "$ours_ms" "$floor_ms" "$(ratio_of "$ours_ms" "$floor_ms")"
if command -v valgrind >/dev/null; then
  ours_ir=$(instructions "${ours[@]}")
  floor_ir=$(instructions "${floor[@]}")
  printf '%-22s %12s %12s %9s\n' instructions "$ours_ir" "$floor_ir" "$(ratio_of "$ours_ir" "$floor_ir")"
fi
echo "ratio = time of quelvar HELP / time of a program that links the same libraries and exits"
echo
echo "goal startup: $(ratio_of "$ours_ms" "$floor_ms") (limit 1.3)"
