#!/usr/bin/env bash
# Times our line compare against GNU "diff --minimal" on the same generated text pairs, in
# one run, prints the ratio of the two times and checks that both report the same number of
# changed lines (a line of "<" or ">" in diff's output; for us an added or deleted line
# counts once and a modified line twice).
#
# Both times are wall-clock times of the whole job: reading both files and comparing them;
# diff also writes its output (to a file). Ours is the best of three runs; diff's too, except
# for pairs where one diff run already takes longer than RETRY_LIMIT_MS.
#
# Usage: bench/diff_vs_gnu.sh            exit code 1 when a count differs
set -euo pipefail
cd "$(dirname "$0")/.."

RETRY_LIMIT_MS=${RETRY_LIMIT_MS:-2000}

cmake --preset release >/dev/null
cmake --build --preset release --target bench_diff >/dev/null
bench=build/release/bench/bench_diff

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }

# Runs diff once; prints its time in ms and leaves its output in $work/out.
time_gnu() {
  local start end status=0
  start=$(now_ns)
  diff --minimal "$1" "$2" >"$work/out" || status=$?
  end=$(now_ns)
  if [ "$status" -gt 1 ]; then
    echo "diff failed on $1 $2" >&2
    exit 2
  fi
  awk -v ns=$((end - start)) 'BEGIN { printf "%.3f", ns / 1e6 }'
}

echo "Generating text pairs ..."
mapfile -t pairs < <("$bench" --write "$work")

printf '%-15s %12s %12s %9s %10s %10s\n' pair ours_ms diff_ms ratio ours_chg diff_chg
failed=0
for name in "${pairs[@]}"; do
  a="$work/$name.a"
  b="$work/$name.b"
  read -r ours_changed ours_ms < <("$bench" --changed "$a" "$b" 3)

  gnu_ms=$(time_gnu "$a" "$b")
  if awk -v t="$gnu_ms" -v lim="$RETRY_LIMIT_MS" 'BEGIN { exit !(t < lim) }'; then
    for _ in 1 2; do
      again=$(time_gnu "$a" "$b")
      gnu_ms=$(awk -v x="$gnu_ms" -v y="$again" 'BEGIN { print (y < x ? y : x) }')
    done
  fi
  gnu_changed=$(grep -c '^[<>]' "$work/out" || true)

  ratio=$(awk -v o="$ours_ms" -v g="$gnu_ms" 'BEGIN { printf "%.3f", (g > 0 ? o / g : 0) }')
  mark=""
  if [ "$ours_changed" != "$gnu_changed" ]; then
    mark="  COUNT DIFFERS"
    failed=1
  fi
  printf '%-15s %12.3f %12.3f %9s %10s %10s%s\n' "$name" "$ours_ms" "$gnu_ms" "$ratio" \
    "$ours_changed" "$gnu_changed" "$mark"
done

echo "ratio = our time / time of diff --minimal (below 1: we are faster)"
if [ "$failed" -ne 0 ]; then
  echo "changed-line counts differ from diff --minimal" >&2
  exit 1
fi
echo "changed-line counts equal diff --minimal's for every pair"
