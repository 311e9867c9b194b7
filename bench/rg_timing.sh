# Sourced by the search benchmarks that time rg over the same files as ours.
# Expects $runs (how many runs) and $work (a scratch folder) to be set.

# Runs rg RUNS times with the arguments; prints the match count and the best time in ms.
# The shell's own clock (in microseconds) times each run: no process is started to read it.
time_rg() {
  local best="" start end ms
  for _ in $(seq "$runs"); do
    start=${EPOCHREALTIME/./}
    rg -j1 --no-config -o -i "$@" >"$work/out" || true
    end=${EPOCHREALTIME/./}
    ms=$(awk -v us=$((10#$end - 10#$start)) 'BEGIN { printf "%.3f", us / 1e3 }')
    best=$(awk -v x="${best:-$ms}" -v y="$ms" 'BEGIN { print (y < x ? y : x) }')
  done
  echo "$(wc -l <"$work/out") $best"
}
