#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, in stages:
#   1. the test build: a unity build with AddressSanitizer and UndefinedBehaviorSanitizer
#      (preset "ci") of every program and test program;
#   2. the include check: every source file compiled on its own (preset "nounity"),
#      so a missing include fails; it compiles object files only, nothing is linked
#      or run;
#   3. the fuzz targets (preset "fuzz", clang): built alone and each run over a fixed
#      number of inputs;
#   4. the unit, whole-program and GUI tests of the test build.
# Each stage prints its duration when it ends; the tests' summary closes the output.
# With arguments only stages 1 and 4 run, and the arguments go to ctest
# (bash scripts/test.sh -L unit).
# A compiler cache is used when ccache is installed (QUELVAR_CCACHE=0 turns it off);
# it is never needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

configure_args=()
if [ "${QUELVAR_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null; then
  # Paths below the clone are hashed relative to it, so a clone in another folder
  # hits what this one stored; the precompiled headers need the sloppiness.
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
  configure_args=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  # A cache left in an existing build folder by an earlier run is switched off.
  configure_args=(-UCMAKE_C_COMPILER_LAUNCHER -UCMAKE_CXX_COMPILER_LAUNCHER)
fi

stage_times=()
# stage NAME COMMAND...: runs the command and prints how long it took.
stage() {
  local name=$1
  shift
  local start=$SECONDS
  "$@"
  local seconds=$((SECONDS - start))
  stage_times+=("$(printf '%-18s %3d min %02d s' "$name" $((seconds / 60)) $((seconds % 60)))")
  echo "=== stage $name: $((seconds / 60)) min $((seconds % 60)) s"
}

build_tests() {
  cmake --preset ci "${configure_args[@]}" >/dev/null
  cmake --build --preset ci -j "$jobs"
}

# Compiles every object file of the build without unity, and links only what the
# compiles wait for (the build tools that generate sources and data).
include_check() {
  cmake --preset nounity "${configure_args[@]}" >/dev/null
  local objects
  objects=$(ninja -C build/nounity -t targets all | sed -n 's/^\([^:]*\.o\): .*/\1/p')
  # shellcheck disable=SC2086 # one argument per object file
  ninja -C build/nounity -j "$jobs" $objects
}

fuzz() {
  cmake --preset fuzz "${configure_args[@]}" >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  ctest --preset fuzz -j "$jobs"
}

stage test-build build_tests
if [ $# -eq 0 ]; then
  stage include-check include_check
  stage fuzz fuzz
  printf '%s\n' "${stage_times[@]}"
fi
ctest --preset ci -j "$jobs" "$@"
