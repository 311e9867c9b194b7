#!/usr/bin/env bash
# Installs what is missing, builds the programs, the simulated Oracle homes and the
# sample modules, and runs what exists on them: Brevant on the 12c home converts a
# sample form to its text form and back, in a scratch folder; quelvar compares a
# sample form with a changed copy into an HTML report that stays in the build folder;
# then quelvar starts on that home in the folder of the sample modules: with a display
# its first window opens with the start page (closing it ends the run); without one it
# prints its title line and exits with 0.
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
quelvar="$PWD/$build/bin/quelvar"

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
# The compare: customers.fmb against a copy whose window title was changed through its text form.
reports="$PWD/$build/reports"
mkdir -p "$reports" "$work/changed"
cp "$work/customers.fmb" "$work/changed/"
"$brevant" 8 "$work/changed/customers.fmb"
sed -i 's/<<"Customers">>/<<"Our customers">>/' "$work/changed/customers.fmt"
rm "$work/changed/customers.fmb"
"$brevant" 8 "$work/changed/customers.fmt"
echo "\$ quelvar COMPARE MODULE1=customers.fmb MODULE2=changed/customers.fmb OUT=$reports/compare.htm"
(cd "$work" && "$quelvar" COMPARE MODULE1=customers.fmb MODULE2=changed/customers.fmb \
  OUT="$reports/compare.htm")
echo "exit code $?; compare report: $reports/compare.htm"
echo
echo "\$ quelvar   (in $work)"
(cd "$work" && "$quelvar")
echo "exit code $?"
