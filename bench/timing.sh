# Sourced by benchmark scripts: timing a run with the shell's own clock (in microseconds,
# so that no process is started to read it) and keeping the best of several times.

# The wall-clock time in ms of one run of COMMAND with its output in the file OUT
# (/dev/null to drop it); fails when the command fails, so that a script stops there.
once_ms() { # OUT COMMAND...
  local out=$1 start end
  shift
  start=${EPOCHREALTIME/./}
  "$@" >"$out" || return
  end=${EPOCHREALTIME/./}
  awk -v us=$((10#$end - 10#$start)) 'BEGIN { printf "%.3f", us / 1e3 }'
}

# The smaller of a best time so far (empty before the first) and a new one.
min_ms() { awk -v b="$1" -v m="$2" 'BEGIN { print (b == "" || m < b ? m : b) }'; }
