# Sourced by script_page_vs_cli.sh and script_modulelog_vs_cli.sh: builds the
# page program and quelvar in a preset (QUELVAR_BENCH_PRESET, the release
# preset by default), prepares a work folder for runs without a display on
# the simulated 12c home with settings of their own, and times a script file
# on the page against the same "quelvar SCRIPT RUN=..." run, each the best of
# five: the page from F9 until it shows the run, the command line the run's
# own time from its log ("Script execution finished in ..."). The two take
# turns, round after round, so that a slow spell of a shared machine (seconds
# long) falls on both rather than on the three runs of one side.

# script_bench_setup PAGE_PROGRAM: sets preset, page, cli and work.
script_bench_setup() {
  preset=${QUELVAR_BENCH_PRESET:-release}
  cmake --preset "$preset" -DQUELVAR_BUILD_BENCH=ON >/dev/null
  cmake --build --preset "$preset" -j3 --target quelvar "$1" standin_homes shipped_data >/dev/null
  page=build/$preset/bench/$1
  cli=build/$preset/bin/quelvar
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/registry" "$work/data" "$work/runtime"
  chmod 700 "$work/runtime"
  export QUELVAR_REGISTRY_DIR="$work/registry" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/data/config"
  export XDG_RUNTIME_DIR="$work/runtime" ORACLE_HOME="build/$preset/standin/homes/12c" QT_QPA_PLATFORM=offscreen
  unset DISPLAY WAYLAND_DISPLAY
}

# Prints "RUN_MS PROCESS_MS" of one run of the page program.
page_run() {
  local start end run
  start=$(date +%s%N)
  run=$("$page" "$work/job.p2s" 2>"$work/err") || { echo "$page failed:" >&2; cat "$work/err" >&2; exit 1; }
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

# Times "$work/job.p2s" both ways: sets ours, peer, ours_process, peer_process
# and ratio (ours / peer).
script_bench_times() {
  local page_times="" cli_times="" times
  for _ in 1 2 3 4 5; do
    # On lines of their own, so that a failed run ends the script.
    times=$(page_run)
    page_times+="$times"$'\n'
    times=$(cli_run)
    cli_times+="$times"$'\n'
  done
  ours=$(printf "%s" "$page_times" | cut -d' ' -f1 | best)
  peer=$(printf "%s" "$cli_times" | cut -d' ' -f1 | best)
  ours_process=$(printf "%s" "$page_times" | cut -d' ' -f2 | best)
  peer_process=$(printf "%s" "$cli_times" | cut -d' ' -f2 | best)
  ratio=$(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.2f", a / b }')
}
