#!/usr/bin/env bash
# Installs what is missing, builds the programs and starts them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
# Until the GUI program exists, the build is what there is to run: show the tests pass.
ctest --test-dir build/release --output-on-failure -j "$(nproc)" "$@"
