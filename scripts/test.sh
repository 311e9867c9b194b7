#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the unit,
# whole-program and GUI tests in a unity build with AddressSanitizer and
# UndefinedBehaviorSanitizer; then, with no arguments, the build without the unity
# build (every file compiled on its own, so a missing include fails; its tests are
# built, not run) and each fuzz target over a fixed number of inputs.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
ctest --preset ci -j "$jobs" "$@"
if [ $# -eq 0 ]; then
  cmake --preset nounity >/dev/null
  cmake --build --preset nounity -j "$jobs"
  cmake --preset fuzz >/dev/null
  cmake --build --preset fuzz -j "$jobs"
  ctest --preset fuzz -j "$jobs"
fi
