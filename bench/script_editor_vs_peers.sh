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
# its text and engine already); the peers' are whole process runs. Times are
# best of RUNS (3 by default).
#
# Usage: bench/script_editor_vs_peers.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."

command -v ctags >/dev/null || { echo "universal-ctags is needed: scripts/setup.sh installs it" >&2; exit 2; }
command -v luac5.4 >/dev/null || { echo "luac5.4 is needed: scripts/setup.sh installs it" >&2; exit 2; }

runs=${1:-3}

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

now_ns() { date +%s%N; }
best_process_ms() {
  local best="" start end ms
  for _ in $(seq "$runs"); do
    start=$(now_ns)
    "$@" >/dev/null
    end=$(now_ns)
    ms=$(awk -v ns=$((end - start)) 'BEGIN { printf "%.1f", ns / 1e6 }')
    best=$(awk -v x="${best:-$ms}" -v y="$ms" 'BEGIN { print (y < x ? y : x) }')
  done
  echo "$best"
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

goal p2s-lexer "$("$ours" lexer p2s "$work/big.p2s" "$runs")" "$("$ours" lexer pascal "$work/big.p2s" "$runs")" 1.5
goal outline-parse "$("$ours" outline "$work/big.p2s" "$runs")" \
  "$(best_process_ms ctags --languages=Pascal -f /dev/null "$work/big.pas")" 2
goal suggest-compile "$("$ours" suggest "$work/ten.p2s" 9000 "$runs")" \
  "$(best_process_ms luac5.4 -p "$work/ten.lua")" 3
exit "$failed"
