#!/usr/bin/env bash
# Times the difference viewer against GNU diff on two generated texts of 100,000 lines with
# 1 % of the lines changed, in one run: a re-comparison round of the viewer (texts handed to
# its worker, compared, records applied to both editors) against plain "diff", and the
# viewer's text export against "diff --side-by-side --width=138". Each time is the best of
# three; diff is timed with the shell's own clock and writes its output to a file.
#
# The script ends with one line per goal: "goal NAME: RATIO (limit LIMIT)".
#
# Usage: bench/diffview_vs_diff.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release --target bench_diffview >/dev/null
bench=build/release/bench/bench_diffview

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best wall-clock time in ms of three runs of diff with the arguments.
best_diff_ms() {
  local best="" start end ms
  for _ in 1 2 3; do
    start=${EPOCHREALTIME/./}
    diff "$@" >"$work/out" || [ $? -eq 1 ]
    end=${EPOCHREALTIME/./}
    ms=$(awk -v us=$((10#$end - 10#$start)) 'BEGIN { printf "%.3f", us / 1e3 }')
    best=$(awk -v b="$best" -v m="$ms" 'BEGIN { print (b == "" || m < b ? m : b) }')
  done
  echo "$best"
}

"$bench" --write "$work"
a="$work/a.txt"
b="$work/b.txt"
ours_round=$("$bench" --round "$a" "$b" 3)
ours_export=$("$bench" --export "$a" "$b" "$work/export.txt" 3)
gnu_round=$(best_diff_ms "$a" "$b")
gnu_export=$(best_diff_ms --side-by-side --width=138 "$a" "$b")

printf '%-22s %12s %12s\n' job ours_ms diff_ms
printf '%-22s %12.3f %12.3f\n' re-comparison "$ours_round" "$gnu_round"
printf '%-22s %12.3f %12.3f\n' text-export "$ours_export" "$gnu_export"
echo "goal diffview-round: $(awk -v o="$ours_round" -v g="$gnu_round" 'BEGIN { printf "%.3f", o / g }') (limit 1.5)"
echo "goal diffview-export: $(awk -v o="$ours_export" -v g="$gnu_export" 'BEGIN { printf "%.3f", o / g }') (limit 3)"
