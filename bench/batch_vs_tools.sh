#!/usr/bin/env bash
# Times BATCH runs of quelvar against the simulated installation's own tools over
# the same generated forms, in one run, and prints the ratios:
# - MODE=CONVERT CONVERTMODE=binarytoxml over all forms in one run, against the
#   home's "frmf2xml.sh" started once per form (goal: ratio at most 1.15);
# - MODE=COMPILE COMPILEALL over all forms in one run, against the home's "frmcmp"
#   with COMPILE_ALL=YES started once per form (goal: ratio at most 1.0).
#
# Both times are wall-clock times of the whole job, the best of three runs; ours
# includes the program's start, the report (JSON) and moving every result into a
# target folder, the tools write their results beside the forms.
#
# Usage: bench/batch_vs_tools.sh [MODULES [OBJECTS]]
set -euo pipefail
cd "$(dirname "$0")/.."
modules=${1:-300}
objects=${2:-40}

cmake --preset release >/dev/null
cmake --build --preset release --target quelvar standin_samples standin_homes shipped_data >/dev/null
build=$PWD/build/release
quelvar=$build/bin/quelvar
home=$build/standin/homes/12c
to_xml=$(find "$home" -name frmf2xml.sh | head -n 1)
compiler=$home/bin/frmcmp
connect=scott/tiger@orcl

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QUELVAR_REGISTRY_DIR=$work/registry XDG_DATA_HOME=$work/data ORACLE_HOME=$home
unset DISPLAY WAYLAND_DISPLAY

now_ns() { date +%s%N; }

# Best wall-clock time in ms of three runs of the command; each run starts from a
# fresh copy of the forms.
best_ms() {
  local best="" start end ms
  for _ in 1 2 3; do
    rm -rf "$work/run" && cp -r "$work/pool" "$work/run"
    start=$(now_ns)
    "$@" >"$work/out" 2>&1 || { echo "failed ($?): $*" >&2; cat "$work/out" "$work/r.json" >&2 2>/dev/null; exit 1; }
    end=$(now_ns)
    ms=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e6 }')
    best=$(awk -v b="$best" -v m="$ms" 'BEGIN { print (b == "" || m < b ? m : b) }')
  done
  echo "$best"
}

batch() {
  "$quelvar" BATCH DIRECTORY="$work/run" FILEMASK='*.fmb' TARGETDIR="$work/run/out" OUT="$work/r.json" "$@"
}

tools_xml() {
  for f in "$work"/run/*.fmb; do "$to_xml" OVERWRITE=YES "$f"; done
}

tools_compile() {
  for f in "$work"/run/*.fmb; do
    "$compiler" MODULE="$f" USERID=$connect BATCH=YES COMPILE_ALL=YES MODULE_TYPE=FORM
  done
}

echo "Generating $modules forms of $objects objects ..."
"$build/standin/bin/standin_samples" --out "$work/pool" --saved-by 122010400 --synthetic "$modules" "$objects" >/dev/null
rm -f "$work"/pool/*.mmb "$work"/pool/*.olb "$work"/pool/*.pll

ours_xml=$(best_ms batch MODE=CONVERT CONVERTMODE=binarytoxml)
tools_xml_ms=$(best_ms tools_xml)
ours_compile=$(best_ms batch MODE=COMPILE COMPILEALL USERID=$connect)
tools_compile_ms=$(best_ms tools_compile)

printf '%-12s %12s %12s %9s %6s\n' run ours_ms tools_ms ratio goal
for row in "binarytoxml $ours_xml $tools_xml_ms 1.15" "compile $ours_compile $tools_compile_ms 1.0"; do
  set -- $row
  ratio=$(awk -v o="$2" -v t="$3" 'BEGIN { printf "%.3f", (t > 0 ? o / t : 0) }')
  printf '%-12s %12.3f %12.3f %9s %6s\n' "$1" "$2" "$3" "$ratio" "$4"
done
echo "ratio = our time / time of the tools started once per form (below 1: we are faster)"
