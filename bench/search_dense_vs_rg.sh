#!/usr/bin/env bash
# Times our power search against ripgrep, single-threaded, on large program texts with
# dense hits: one .sql file of 30,000 lines and one of 300,000 lines, the word on every
# third line (a hit line shows the lines around it, so every line of the file is shown
# and marked). Both sides search the same files in one run; the literal hit counts must
# equal "rg -o -i -F"'s.
#
# Our time is the engine's whole job over the file (read, tokenize, find, mark the hits
# in the highlighted lines), rg's the printing of its matches to a file; each is the best
# of RUNS runs (3 by default). Marking hits costs time in proportion to the text and the
# hits, so the ratio stays the same from the small file to the large one.
#
# The script ends with one line: "goal search-dense-hits: RATIO (limit 3)", the larger
# ratio of the two files.
#
# Usage: bench/search_dense_vs_rg.sh [RUNS]
#        exit code 1 when a hit count differs
set -euo pipefail
cd "$(dirname "$0")/.."

command -v rg >/dev/null || { echo "ripgrep (rg) is needed: scripts/setup.sh installs it" >&2; exit 2; }

runs=${1:-3}

cmake --preset release >/dev/null
cmake --build --preset release --target bench_search >/dev/null
build=build/release
bench=$build/bench/bench_search
# The program reads the per-version metadata beside itself.
cp data/*.xml "$build/bench/"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Writes DIR/dense.sql: LINES lines of program units, the word on every third line.
write_dense() {
  local dir=$1 lines=$2
  mkdir -p "$dir"
  awk -v lines="$lines" 'BEGIN {
    for (i = 1; i <= lines; i++) {
      if (i % 3 == 0) printf "  zqxNeedle(v_total_%d); -- zqxNeedle is named twice\n", i
      else if (i % 3 == 1) printf "  SELECT ename INTO v_name FROM emp WHERE empno = %d;\n", i
      else printf "  v_text := v_text || '"'"' and more %d'"'"';\n", i
    }
  }' >"$dir/dense.sql"
}

# shellcheck source=bench/rg_timing.sh
source bench/rg_timing.sh

printf '%-10s %10s %10s %8s %9s %9s\n' lines ours_ms rg_ms ratio ours_hit rg_hit
failed=0
worst=0
for lines in 30000 300000; do
  dir="$work/dense-$lines"
  write_dense "$dir" "$lines"
  sync
  # An untimed run first: the first process after writing a large file finds the machine slower.
  "$bench" --count "$dir" literal 1 0 >/dev/null
  read -r ours_hits ours_ms < <("$bench" --count "$dir" literal "$runs" 0)
  read -r rg_hits rg_ms < <(time_rg -F -e zqxNeedle "$dir")
  ratio=$(awk -v o="$ours_ms" -v g="$rg_ms" 'BEGIN { printf "%.3f", (g > 0 ? o / g : 0) }')
  worst=$(awk -v a="$worst" -v b="$ratio" 'BEGIN { print (b > a ? b : a) }')
  mark=""
  if [ "$ours_hits" != "$rg_hits" ]; then
    mark="  COUNT DIFFERS"
    failed=1
  fi
  printf '%-10s %10.3f %10.3f %8s %9s %9s%s\n' "$lines" "$ours_ms" "$rg_ms" "$ratio" "$ours_hits" "$rg_hits" "$mark"
done

echo "ratio = our time / time of rg -j1 (below 1: we are faster)"
echo "goal search-dense-hits: $(awk -v w="$worst" 'BEGIN { printf "%.3f", w }') (limit 3)"

if [ "$failed" -ne 0 ]; then
  echo "literal hit counts differ from rg -o -i -F" >&2
  exit 1
fi
echo "literal hit counts equal rg -o -i -F's for both files"
