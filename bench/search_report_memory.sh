#!/usr/bin/env bash
# Peak memory of the command-line search with a JSON report, on dense hits in many
# program texts: FILES .sql files of 564 lines with the word on every third line
# (188 hits a file, every line shown around them), against a hundredth of the files.
# A report written as the files are searched holds one file's result at a time, so
# its peak hardly grows with the files; one built whole grows with every hit.
#
# The script ends with one line: "goal search-report-memory: RATIO (limit 3)", the
# peak of the run over FILES files over that of the run over FILES/100.
#
# Usage: bench/search_report_memory.sh [FILES]   (2,000 by default: 376,000 hits)
#        exit code 1 when the ratio exceeds its limit or the hit counts are wrong
set -euo pipefail
cd "$(dirname "$0")/.."

files=${1:-2000}
small=$((files / 100 > 0 ? files / 100 : 1))

cmake --preset release >/dev/null
cmake --build --preset release --target quelvar standin_homes shipped_data >/dev/null
build=build/release
quelvar=$build/bin/quelvar
home=$build/standin/homes/12c

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/registry" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
export QUELVAR_REGISTRY_DIR="$work/registry" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/data/config"
export XDG_RUNTIME_DIR="$work/runtime" ORACLE_HOME="$home"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

# Writes COUNT files of program text into DIR.
write_set() {
  local dir=$1 count=$2
  mkdir -p "$dir"
  awk -v count="$count" -v dir="$dir" 'BEGIN {
    for (f = 0; f < count; f++) {
      out = sprintf("%s/f%05d.sql", dir, f)
      for (i = 1; i <= 564; i++) {
        if (i % 3 == 0) printf "  SELECT name INTO v_name FROM customer WHERE cust_id = %d; -- line %d\n", i, i > out
        else if (i % 3 == 1) printf "  v_total := v_total + %d;\n", i > out
        else printf "  v_text := v_text || '"'"' and more %d'"'"';\n", i > out
      }
      close(out)
    }
  }'
}

# Prints "PEAK_KB HITS" of one report run over DIR.
peak_of() {
  local dir=$1 out=$work/r.json
  rm -f "$out"
  /usr/bin/time -f '%M' -o "$work/peak" "$quelvar" SEARCH "DIRECTORY=$dir" "FILEMASK=*.sql" SEARCHTERM=customer \
    "OUT=$out" 2>"$work/err" || { echo "quelvar SEARCH failed:" >&2; cat "$work/err" >&2; exit 1; }
  echo "$(tail -1 "$work/peak") $(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["SearchTotalHits"])' "$out")"
}

echo "Writing $files and $small files ..." >&2
write_set "$work/large" "$files"
write_set "$work/small" "$small"

read -r large_kb large_hits < <(peak_of "$work/large")
read -r small_kb small_hits < <(peak_of "$work/small")
printf '%-8s %8s %10s\n' files hits peak_MB
printf '%-8s %8s %10.1f\n' "$small" "$small_hits" "$(awk -v k="$small_kb" 'BEGIN { print k / 1024 }')"
printf '%-8s %8s %10.1f\n' "$files" "$large_hits" "$(awk -v k="$large_kb" 'BEGIN { print k / 1024 }')"
failed=0
if [ "$large_hits" != $((files * 188)) ] || [ "$small_hits" != $((small * 188)) ]; then
  echo "HITS DIFFER: expected 188 a file" >&2
  failed=1
fi
ratio=$(awk -v l="$large_kb" -v s="$small_kb" 'BEGIN { printf "%.2f", l / s }')
if awk -v r="$ratio" 'BEGIN { exit !(r > 3) }'; then
  failed=1
fi
echo "goal search-report-memory: $ratio (limit 3)"
exit "$failed"
