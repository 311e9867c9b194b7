#!/usr/bin/env bash
# Installs what is missing, builds the programs, the simulated Oracle homes and the
# sample modules, and runs what exists on them: Brevant on the 12c home converts a
# sample form to its text form and back, in a scratch folder; then quelvar starts on
# that home (it has no main window yet: without a display it prints its title line
# and exits with 0).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"

build=build/release
home="$PWD/$build/standin/homes/12c"
work=$(mktemp -d)
registry=$(mktemp -d)
trap 'rm -rf "$work" "$registry"' EXIT
cp "$build"/standin/samples/12c/* "$work/"

export ORACLE_HOME="$home"
export PATH="$home/bin:$PATH"
export QUELVAR_REGISTRY_DIR="$registry"
brevant="$PWD/$build/bin/brevant"

echo "Simulated home: $home"
echo "Sample modules: $(cd "$work" && ls | tr "\n" " ")"
echo
echo "\$ brevant 8 orders.fmb"
"$brevant" 8 "$work/orders.fmb"
echo "exit code $?; wrote orders.fmt:"
head -n 15 "$work/orders.fmt"
echo "..."
rm "$work/orders.fmb"
echo
echo "\$ brevant 8 orders.fmt"
"$brevant" 8 "$work/orders.fmt"
echo "exit code $?; wrote $(ls -l "$work/orders.fmb" | awk '{print $5}') bytes of orders.fmb"
echo
echo "\$ quelvar"
"$PWD/$build/bin/quelvar"
echo "exit code $?"
