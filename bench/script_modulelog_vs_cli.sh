#!/usr/bin/env bash
# Times a script that adds 20,000 task entries to the module log, three info
# entries below each, and sets each task's progress, shown live in the module
# log pane of the script page (offscreen, script_modulelog_run) against the
# same run by "quelvar SCRIPT RUN=..." without a page (script_page_bench.sh
# says how). The whole-process times of both are printed beside them.
#
# The script ends with "goal page-module-log: RATIO (limit 1.5)".
#
# Usage: bench/script_modulelog_vs_cli.sh
# QUELVAR_BENCH_PRESET names another configure preset to build and run in.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/script_page_bench.sh
script_bench_setup script_modulelog_run

cat > "$work/job.p2s" <<'P2S'
var i: Integer;
var id: String;
for i := 1 to 20000 do begin
  id := IntToStr(i);
  var t := ModuleLogAddTaskItem(id, '', 'task <b>' + id + '</b>', 'a note');
  t.AddInfoItem('', 'first');
  t.AddInfoItem('', 'second');
  t.AddInfoItem('', 'third');
  ModuleLogSetTaskProgress(id, mltsCompleted, 'done', '', 100);
end;
P2S

script_bench_times
printf '%-8s %10s %10s %7s %16s %15s\n' preset page_ms cli_ms ratio page_process_ms cli_process_ms
printf '%-8s %10s %10s %7s %16s %15s\n' "$preset" "$ours" "$peer" "$ratio" "$ours_process" "$peer_process"
echo "goal page-module-log: $ratio (limit 1.5)"
