#!/usr/bin/env bash
# Times a script that writes 200,000 run-log lines (every tenth a three-line
# error entry) shown live on the script page (offscreen, script_page_run)
# against the same run by "quelvar SCRIPT RUN=..." without a page. The goal
# compares the runs: on the page from F9 until the page shows the whole log,
# on the command line the run's own time from its log ("Script execution
# finished in ..."); each the best of three. The whole-process times of both
# are printed beside them.
#
# The script ends with "goal page-run-log: RATIO (limit 1.3)".
#
# Usage: bench/script_page_vs_cli.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release -j3 --target quelvar script_page_run standin_homes shipped_data >/dev/null
page=build/release/bench/script_page_run
cli=build/release/bin/quelvar
home=build/release/standin/homes/12c

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Both run without a display, on the simulated 12c home, with settings of their own.
mkdir -p "$work/registry" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
export QUELVAR_REGISTRY_DIR="$work/registry" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/data/config"
export XDG_RUNTIME_DIR="$work/runtime" ORACLE_HOME="$home" QT_QPA_PLATFORM=offscreen
unset DISPLAY WAYLAND_DISPLAY

cat > "$work/job.p2s" <<'P2S'
var i: Integer;
begin
  for i := 1 to 200000 do
    if i mod 10 = 0 then
      LogAdd('line ' + IntToStr(i) + ' failed' + #13#10 + 'second line' + #13#10 + 'third line', LogError)
    else
      LogAdd('line ' + IntToStr(i));
end.
P2S

# Prints "RUN_MS PROCESS_MS" of one run of the page harness.
page_run() {
  local start end run
  start=$(date +%s%N)
  run=$("$page" "$work/job.p2s" 2>"$work/err") || { echo "script_page_run failed:" >&2; cat "$work/err" >&2; exit 1; }
  end=$(date +%s%N)
  echo "$run $(((end - start) / 1000000))"
}

# Prints "RUN_MS PROCESS_MS" of one command-line run; the run's time is the
# one its log ends with ("in 850ms" or "in 1.80 seconds").
cli_run() {
  local start end run
  start=$(date +%s%N)
  "$cli" SCRIPT "RUN=$work/job.p2s" "LOG=$work/cli.log" >/dev/null 2>"$work/err" \
    || { echo "quelvar SCRIPT failed:" >&2; cat "$work/err" >&2; exit 1; }
  end=$(date +%s%N)
  run=$(grep 'Script execution finished in' "$work/cli.log" | tail -n 1 | tr -d '\r' \
    | awk '{ v = $NF; if (v == "seconds") { print int($(NF - 1) * 1000) } else { sub(/ms$/, "", v); print v } }')
  echo "$run $(((end - start) / 1000000))"
}

best() { sort -g | head -n 1; }
page_times=$(for _ in 1 2 3; do page_run; done)
cli_times=$(for _ in 1 2 3; do cli_run; done)
ours=$(echo "$page_times" | cut -d' ' -f1 | best)
peer=$(echo "$cli_times" | cut -d' ' -f1 | best)
ours_process=$(echo "$page_times" | cut -d' ' -f2 | best)
peer_process=$(echo "$cli_times" | cut -d' ' -f2 | best)
lines=$(wc -l < "$work/cli.log")

ratio=$(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.2f", a / b }')
printf '%-10s %10s %10s %7s %16s %15s\n' log_lines page_ms cli_ms ratio page_process_ms cli_process_ms
printf '%-10s %10s %10s %7s %16s %15s\n' "$lines" "$ours" "$peer" "$ratio" "$ours_process" "$peer_process"
echo "goal page-run-log: $ratio (limit 1.3)"
