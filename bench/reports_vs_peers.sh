#!/usr/bin/env bash
# Times our report rendering against peers over the same generated data in one run and
# prints the ratios (our time / the peer's time; below 1: we are faster):
# - a search-like HTML report of 10,000 files (nested sections, an inverted section and a
#   partial; standard Mustache tags only) rendered by our engine and by kainjow mustache;
#   the two outputs must be equal; goal: ratio at most 1.0;
# - a 10,000-row workbook filled from its template by our template manager, against
#   python3-openpyxl writing the same cells into a new workbook; goal: ratio at most 0.5.
# Each time is the best of RUNS runs (3 by default); the render times exclude reading the
# data, the fill times cover the whole job (template, rendering, rows, saving).
#
# Usage: bench/reports_vs_peers.sh [RUNS]
#        exit code 1 when the outputs differ or a ratio misses its goal
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-3}
python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" -c 'import openpyxl' 2>/dev/null || { echo "python3-openpyxl is needed: scripts/setup.sh installs it" >&2; exit 2; }
[ -f /usr/include/kainjow/mustache.hpp ] || { echo "libkainjow-mustache-dev is needed: scripts/setup.sh installs it" >&2; exit 2; }

cmake --preset release >/dev/null
cmake --build --preset release --target bench_reports kainjow_render >/dev/null
bench=build/release/bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench/bench_reports" --write "$work"
failed=0

ours_ms=$("$bench/bench_reports" --render "$work" "$runs")
peer_ms=$("$bench/kainjow_render" "$work" "$runs")
if cmp -s "$work/ours.html" "$work/peer.html"; then same="equal output"; else same="OUTPUT DIFFERS"; failed=1; fi
render_ratio=$(awk -v o="$ours_ms" -v p="$peer_ms" 'BEGIN { printf "%.3f", o / p }')

ours_fill=$("$bench/bench_reports" --fill "$work" "$runs")
peer_fill=$("$python" bench/peers/openpyxl_fill.py "$work" "$runs")
cells=$("$python" - "$work/ours.xlsx" "$work/peer.xlsx" <<'PY'
import sys, openpyxl
def cells(fn):
    ws = openpyxl.load_workbook(fn, read_only=True)["Report"]
    return [tuple(c for c in row) for row in ws.iter_rows(values_only=True)]
print("equal cells" if cells(sys.argv[1]) == cells(sys.argv[2]) else "CELLS DIFFER")
PY
)
[ "$cells" = "equal cells" ] || failed=1
fill_ratio=$(awk -v o="$ours_fill" -v p="$peer_fill" 'BEGIN { printf "%.3f", o / p }')

verdict() { awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "within goal" : "ABOVE GOAL") }'; }
printf '%-22s %10s %10s %8s %6s  %s\n' job ours_ms peer_ms ratio goal result
printf '%-22s %10.3f %10.3f %8s %6s  %s, %s\n' "render vs kainjow" "$ours_ms" "$peer_ms" "$render_ratio" 1.0 \
  "$(verdict "$render_ratio" 1.0)" "$same"
printf '%-22s %10.3f %10.3f %8s %6s  %s, %s\n' "workbook vs openpyxl" "$ours_fill" "$peer_fill" "$fill_ratio" 0.5 \
  "$(verdict "$fill_ratio" 0.5)" "$cells"
[ "$(verdict "$render_ratio" 1.0)" = "within goal" ] || failed=1
[ "$(verdict "$fill_ratio" 0.5)" = "within goal" ] || failed=1
exit "$failed"
