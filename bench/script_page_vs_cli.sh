#!/usr/bin/env bash
# Times a script that writes 200,000 run-log lines (every tenth a three-line
# error entry) shown live on the script page (offscreen, script_page_run)
# against the same run by "quelvar SCRIPT RUN=..." without a page
# (script_page_bench.sh says how). The whole-process times of both are
# printed beside them.
#
# The script ends with "goal page-run-log: RATIO (limit 1.3)".
#
# Usage: bench/script_page_vs_cli.sh
# QUELVAR_BENCH_PRESET names another configure preset to build and run in.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/script_page_bench.sh
script_bench_setup script_page_run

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

script_bench_times
lines=$(wc -l < "$work/cli.log")
printf '%-10s %10s %10s %7s %16s %15s\n' log_lines page_ms cli_ms ratio page_process_ms cli_process_ms
printf '%-10s %10s %10s %7s %16s %15s\n' "$lines" "$ours" "$peer" "$ratio" "$ours_process" "$peer_process"
echo "goal page-run-log: $ratio (limit 1.3)"
