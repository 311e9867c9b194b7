#!/usr/bin/env bash
# Times the script editor's assistance on generated scripts against peers:
#  - p2s-lexer: styling a 100,000-line script in an offscreen editor with our
#    highlighter against QScintilla's Pascal lexer on the same text in the same
#    editor (at most 1.5x);
#  - outline-parse: one outline pass after a one-line edit (fetch, parse,
#    difference) against universal-ctags listing the file's Pascal tags (at most 2x);
#  - suggest-compile: the engine's suggestions at line 9,000 of a 10,000-line
#    script against luac5.4 -p on the same program written in Lua (at most 3x).
# Our times are those of the operation itself in one process (the editor has
# its text and engine already; the best of three passes in the process); the
# peers' are whole process runs. Ours and the peer take turns, RUNS rounds (5 by
# default), and each side's time is its best round: a slow spell of a shared
# machine, seconds long, then falls on both (timed one after the other, ours moved
# from 151 to 212 ms between runs of the script while the peer stayed at 89 ms).
#
# Usage: bench/script_editor_vs_peers.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

command -v ctags >/dev/null || { echo "universal-ctags is needed: scripts/setup.sh installs it" >&2; exit 2; }
command -v luac5.4 >/dev/null || { echo "luac5.4 is needed: scripts/setup.sh installs it" >&2; exit 2; }

runs=${1:-5}

cmake --preset release -DQUELVAR_BUILD_BENCH=ON >/dev/null
cmake --build --preset release -j3 --target bench_script_editor >/dev/null
ours=build/release/bench/bench_script_editor
export QT_QPA_PLATFORM=offscreen

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A script of N lines: routines with loops, conditions, comments and strings.
generate_p2s() {
  python3 - "$1" <<'PY'
import sys
lines = int(sys.argv[1])
out = []
i = 0
while True:
    block = [
        f"{{ routine {i} }}",
        f"function Work{i}(a: Integer; s: String): Integer;",
        "var k, total: Integer;",
        "begin",
        "  total := 0; // running sum",
        "  for k := 1 to a do",
        "  begin",
        f"    if (k mod 3) = 0 then total := total + k * {i} else total := total - 1;",
        "    s := s + 'item ''' + IntToStr(k) + #13#10;",
        "  end;",
        "  (* the result *)",
        "  return total;",
        "end;",
    ]
    if len(out) + len(block) > lines - 4:
        break
    out += block
    i += 1
out += ["// padding"] * (lines - 4 - len(out))
out += ["var r: Integer;", "begin", "  r := Work0(10, '');", "end."]
print("\n".join(out))
PY
}

# The same program shape in Lua, for the compiler peer.
generate_lua() {
  python3 - "$1" <<'PY'
import sys
lines = int(sys.argv[1])
out = []
i = 0
while True:
    block = [
        f"-- routine {i}",
        f"function work{i}(a, s)",
        "  local total = 0 -- running sum",
        "  for k = 1, a do",
        f"    if k % 3 == 0 then total = total + k * {i} else total = total - 1 end",
        "    s = s .. \"item '\" .. tostring(k) .. '\\r\\n'",
        "  end",
        "  --[[ the result ]]",
        "  return total",
        "end",
    ]
    if len(out) + len(block) > lines - 2:
        break
    out += block
    i += 1
out += ["-- padding"] * (lines - 2 - len(out))
out += ["local r = 0", "r = r + 1"]
print("\n".join(out))
PY
}

source bench/timing.sh
# The time in ms of one side: "process CMD..." times the whole run of CMD; any other
# command prints its own time. Fails when the command fails.
side_ms() {
  if [ "$1" = process ]; then
    shift
    once_ms /dev/null "$@"
  else
    "$@"
  fi
}
# Prints "OURS PEER" for "OURS_CMD... -- PEER_CMD...": the two take turns, RUNS rounds,
# and each side's figure is its best round; fails when a run fails.
take_turns() {
  local -a a=() b=()
  local side=a arg ms best_a="" best_b=""
  for arg; do
    if [ "$arg" = -- ]; then side=b; elif [ "$side" = a ]; then a+=("$arg"); else b+=("$arg"); fi
  done
  for _ in $(seq "$runs"); do
    ms=$(side_ms "${a[@]}") || return
    best_a=$(min_ms "$best_a" "$ms")
    ms=$(side_ms "${b[@]}") || return
    best_b=$(min_ms "$best_b" "$ms")
  done
  echo "$best_a $best_b"
}

generate_p2s 100000 >"$work/big.p2s"
generate_p2s 10000 >"$work/ten.p2s"
generate_lua 10000 >"$work/ten.lua"
cp "$work/big.p2s" "$work/big.pas"

failed=0
goal() { # NAME OURS THEIRS LIMIT
  local ratio
  ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", a / b }')
  echo "goal $1: $ratio (limit $4)  ours ${2} ms, peer ${3} ms"
  awk -v r="$ratio" -v l="$4" 'BEGIN { exit !(r <= l) }' || failed=1
}

times=$(take_turns "$ours" lexer p2s "$work/big.p2s" 3 -- "$ours" lexer pascal "$work/big.p2s" 3)
goal p2s-lexer $times 1.5
times=$(take_turns "$ours" outline "$work/big.p2s" 3 -- process ctags --languages=Pascal -f /dev/null "$work/big.pas")
goal outline-parse $times 2
times=$(take_turns "$ours" suggest "$work/ten.p2s" 9000 3 -- process luac5.4 -p "$work/ten.lua")
goal suggest-compile $times 3
exit "$failed"
