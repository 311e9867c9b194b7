#!/usr/bin/env bash
# Times a script that writes 200,000 run-log lines (every tenth a three-line
# error entry) shown live on the script page (offscreen, script_page_run)
# against the same run by "quelvar SCRIPT RUN=..." without a page. Both are
# whole-process wall-clock times, each the best of three runs.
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

milliseconds() {
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>"$work/err" || { echo "$1 failed:" >&2; cat "$work/err" >&2; exit 1; }
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

best() { sort -g | head -n 1; }
ours=$(for _ in 1 2 3; do milliseconds "$page" "$work/job.p2s"; done | best)
peer=$(for _ in 1 2 3; do milliseconds "$cli" SCRIPT "RUN=$work/job.p2s" "LOG=$work/cli.log"; done | best)
lines=$(wc -l < "$work/cli.log")

ratio=$(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.2f", a / b }')
printf '%-10s %10s %10s %7s\n' log_lines page_ms cli_ms ratio
printf '%-10s %10s %10s %7s\n' "$lines" "$ours" "$peer" "$ratio"
echo "goal page-run-log: $ratio (limit 1.3)"
