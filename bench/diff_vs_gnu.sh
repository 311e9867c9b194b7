#!/usr/bin/env bash
# Times our line compare against GNU "diff --minimal" on the same generated text pairs, in
# one run, prints the ratio of the two times and checks that both report the same number of
# changed lines (a line of "<" or ">" in diff's output; for us an added or deleted line
# counts once and a modified line twice).
#
# Both times are wall-clock times of the whole job: reading both files and comparing them;
# diff also writes its output (to a file). Ours is the best of three runs; diff's too, except
# for pairs where one diff run already takes longer than RETRY_LIMIT_MS. diff is timed with
# the shell's own clock (no process is started to read it); plain diff (without
# --minimal) is shown beside it. For the pair of 1,000,000 lines with 0.1 % changed, the
# peak resident memory of one whole process each is measured too.
#
# The script ends with one line per goal: "goal NAME: RATIO (limit LIMIT)".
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

# Runs diff once (with the options given before the two files); prints its time in ms and
# leaves its output in $work/out.
time_gnu() {
  local start end status=0
  start=${EPOCHREALTIME/./}
  diff "$@" >"$work/out" || status=$?
  end=${EPOCHREALTIME/./}
  if [ "$status" -gt 1 ]; then
    echo "diff failed on $*" >&2
    exit 2
  fi
  awk -v us=$((10#$end - 10#$start)) 'BEGIN { printf "%.3f", us / 1e3 }'
}

# Peak resident memory of a command in KB.
peak_kb() {
  /usr/bin/time -f %M -o "$work/peak" "$@" >/dev/null || [ $? -eq 1 ]
  # GNU time notes a non-zero exit status on a line before the figure.
  tail -n 1 "$work/peak"
}

echo "Generating text pairs ..."
mapfile -t pairs < <("$bench" --write "$work")

printf '%-15s %12s %12s %9s %10s %10s %12s\n' pair ours_ms diff_ms ratio ours_chg diff_chg plain_diff_ms
failed=0
for name in "${pairs[@]}"; do
  a="$work/$name.a"
  b="$work/$name.b"
  read -r ours_changed ours_ms < <("$bench" --changed "$a" "$b" 3)

  plain_ms=$(time_gnu "$a" "$b")
  gnu_ms=$(time_gnu --minimal "$a" "$b")
  if awk -v t="$gnu_ms" -v lim="$RETRY_LIMIT_MS" 'BEGIN { exit !(t < lim) }'; then
    for _ in 1 2; do
      again=$(time_gnu --minimal "$a" "$b")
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
  printf '%-15s %12.3f %12.3f %9s %10s %10s %12.3f%s\n' "$name" "$ours_ms" "$gnu_ms" "$ratio" \
    "$ours_changed" "$gnu_changed" "$plain_ms" "$mark"
  if [ "$name" = 1M-0.1pct ]; then
    goal_ratio=$ratio
    ours_kb=$(peak_kb "$bench" --changed "$a" "$b" 1)
    gnu_kb=$(peak_kb diff --minimal "$a" "$b")
  fi
done

echo "ratio = our time / time of diff --minimal (below 1: we are faster)"
echo "1M-0.1pct peak memory: ours ${ours_kb} KB, diff --minimal ${gnu_kb} KB"
echo "goal diff-1m: ${goal_ratio} (limit 1.0)"
echo "goal diff-memory: $(awk -v o="$ours_kb" -v g="$gnu_kb" 'BEGIN { printf "%.3f", (g > 0 ? o / g : 0) }') (limit 1.5)"
if [ "$failed" -ne 0 ]; then
  echo "changed-line counts differ from diff --minimal" >&2
  exit 1
fi
echo "changed-line counts equal diff --minimal's for every pair"
