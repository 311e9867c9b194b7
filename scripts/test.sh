#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, in two stages:
#   1. build: the preset "ci" (clang, AddressSanitizer and UndefinedBehaviorSanitizer,
#      every source compiled on its own, so a missing include fails), which holds the
#      programs, the test programs and the fuzz targets;
#   2. tests: the unit, whole-program and GUI tests, and each fuzz target run over a
#      fixed number of inputs.
# Each stage prints its time on the clock and in CPU time when it ends; the table of
# both closes the output, after the tests' summary. The command fails when a stage
# fails. Arguments go to ctest (bash scripts/test.sh -L unit).
# A compiler cache is used when ccache is installed and its cache holds something
# already (QUELVAR_CCACHE=0 turns it off, QUELVAR_CCACHE=1 uses it even when empty);
# it is never needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

# Whether ccache's cache holds any compiled file: filling an empty one only costs,
# as each compile on a miss reads its source through the preprocessor once more
# (a sixth more per source here), and a fresh machine has nothing to find in it.
ccache_holds_something() {
  local dir
  dir=$(ccache -k cache_dir 2>/dev/null) || return 1
  [ -d "$dir" ] && [ -n "$(find "$dir" -type f -name '*R' -print -quit 2>/dev/null)" ]
}

configure_args=()
use_ccache=0
if [ "${QUELVAR_CCACHE:-}" != 0 ] && command -v ccache >/dev/null; then
  if [ "${QUELVAR_CCACHE:-}" = 1 ] || ccache_holds_something; then
    use_ccache=1
  fi
fi
if [ "$use_ccache" = 1 ]; then
  # Paths below the clone are hashed relative to it, so a clone in another folder
  # hits what this one stored; the precompiled headers need the sloppiness.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  configure_args=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  # A cache left in an existing build folder by an earlier run is switched off.
  configure_args=(-UCMAKE_C_COMPILER_LAUNCHER -UCMAKE_CXX_COMPILER_LAUNCHER)
fi

# The CPU seconds (user and system) of every program this shell has waited for;
# `times` reports them only when it runs in this shell, not in a subshell.
times_file=$(mktemp)
trap 'rm -f "$times_file" "$times_file".*' EXIT
children_cpu_seconds() {
  times >"$times_file"
  tail -n 1 "$times_file" | awk '{
    for (i = 1; i <= 2; ++i) { split($i, t, "m"); sub("s", "", t[2]); sum += t[1] * 60 + t[2] }
    printf "%d\n", sum }'
}

stage_times=()
failed_stages=()
# stage NAME COMMAND...: runs the command (stopping it at its first failing
# step) and prints how long it took, on the clock and in CPU time (on a shared
# machine the CPU time tells the cost). A failed stage is noted; the command
# fails at the end, after the table of times.
stage() {
  local name=$1
  shift
  local start=$SECONDS cpu_start status
  children_cpu_seconds >"$times_file.start"
  cpu_start=$(<"$times_file.start")
  set +e
  (
    set -e
    "$@"
  )
  status=$?
  set -e
  children_cpu_seconds >"$times_file.end"
  local seconds=$((SECONDS - start)) cpu=$(($(<"$times_file.end") - cpu_start)) result=passed
  if [ "$status" -ne 0 ]; then
    result=FAILED
    failed_stages+=("$name")
  fi
  local line
  line=$(printf '%-14s %-7s %3d min %02d s, CPU %3d min %02d s' "$name" "$result" \
    $((seconds / 60)) $((seconds % 60)) $((cpu / 60)) $((cpu % 60)))
  stage_times+=("$line")
  echo "=== stage $line"
}

build() {
  local fresh=()
  # A build folder made with another compiler is configured anew.
  if [ -f build/ci/CMakeCache.txt ] &&
    ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++$' build/ci/CMakeCache.txt; then
    fresh=(--fresh)
  fi
  cmake --preset ci "${fresh[@]}" "${configure_args[@]}" >/dev/null
  # Goes on after a failed compile, so that one run lists every file that fails.
  cmake --build --preset ci -j "$jobs" -- -k 0
}

# Many tests wait for a program they started (a window on the virtual display,
# a child process), so ctest runs half as many again as there are cores.
run_tests() {
  ctest --preset ci -j $((jobs + (jobs + 1) / 2)) "$@"
}

stage build build
if [[ " ${failed_stages[*]} " != *" build "* ]]; then
  stage tests run_tests "$@"
fi
printf '%s\n' "${stage_times[@]}"
if [ ${#failed_stages[@]} -ne 0 ]; then
  echo "Failed: ${failed_stages[*]}"
  exit 1
fi
