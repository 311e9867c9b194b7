#!/usr/bin/env bash
# Times the script engine against CPython 3 and Lua 5.4 on the five programs in
# bench/script/ (nested integer loops, recursive calls, a 10 MB text from short
# pieces, 10^6 small objects with fields and a method call plus a dynamic array
# filled and summed, 10^6 calls through a routine value, a method of an object
# held as a value and a class method). Each program is written once per language and must print
# the same output. Our engine runs through bench_script with the debugger
# attached, as every run has one. Times are wall-clock times of the whole
# process, best of RUNS (3 by default); the three take turns, round after round,
# so that a slow spell of a shared machine falls on all of them. The ratios are
# ours / theirs, with the goals below 1.0 against CPython and at most 3.0 against Lua.
#
# Usage: bench/script_vs_peers.sh [RUNS]
#        exit code 1 when an output differs
set -euo pipefail
cd "$(dirname "$0")/.."

command -v python3 >/dev/null || { echo "python3 is needed: scripts/setup.sh installs it" >&2; exit 2; }
command -v lua5.4 >/dev/null || { echo "lua5.4 is needed: scripts/setup.sh installs it" >&2; exit 2; }
python=/usr/bin/python3
[ -x "$python" ] || python=$(command -v python3)

runs=${1:-3}

cmake --preset release >/dev/null
cmake --build --preset release --target bench_script >/dev/null
ours=build/release/bench/bench_script

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

source bench/timing.sh

printf '%-8s %10s %10s %10s %10s %10s\n' program ours_ms python_ms lua_ms vs_python vs_lua
failed=0
goals=()
for program in loops calls strings objects procvalues; do
  ours_ms="" python_ms="" lua_ms=""
  for _ in $(seq "$runs"); do
    # Each on a line of its own, so that a failed run ends the script.
    ms=$(once_ms "$work/ours" "$ours" "bench/script/$program.p2s")
    ours_ms=$(min_ms "$ours_ms" "$ms")
    ms=$(once_ms "$work/python" "$python" "bench/script/$program.py")
    python_ms=$(min_ms "$python_ms" "$ms")
    ms=$(once_ms "$work/lua" lua5.4 "bench/script/$program.lua")
    lua_ms=$(min_ms "$lua_ms" "$ms")
  done
  if ! cmp -s "$work/ours" "$work/python" || ! cmp -s "$work/ours" "$work/lua"; then
    echo "$program: outputs differ" >&2
    failed=1
  fi
  vs_python=$(awk -v a="$ours_ms" -v b="$python_ms" 'BEGIN { printf "%.2f", a / b }')
  vs_lua=$(awk -v a="$ours_ms" -v b="$lua_ms" 'BEGIN { printf "%.2f", a / b }')
  printf '%-8s %10s %10s %10s %10s %10s\n' "$program" "$ours_ms" "$python_ms" "$lua_ms" "$vs_python" "$vs_lua"
  goals+=("goal script-$program-python: $vs_python (limit 1.0)" "goal script-$program-lua: $vs_lua (limit 3.0)")
done
printf '%s\n' "${goals[@]}"
exit $failed
