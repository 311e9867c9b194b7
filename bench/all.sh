#!/usr/bin/env bash
# Runs every benchmark script of bench/ and prints one table of every goal line they end
# with ("goal NAME: VALUE (limit LIMIT)"), marking the goals over their limit.
#
# With --against REV it also checks out REV into a temporary git worktree, builds it
# with the release preset (through ccache when installed) and runs each script there
# right after running it here, on the same generated data (the generators are
# deterministic) and the same machine: the table then gives both values of every goal
# and their ratio (this tree / REV), so a regression shows as a same-machine ratio
# rather than against figures taken elsewhere. A script REV does not have is run here
# only.
#
# --quick runs each script on smaller sets and with fewer runs (a few minutes in all
# instead of about an hour on two cores); its ratios are rougher, for a check between
# changes, not for docs/benchmarks.md.
#
# Pin the whole run for steady figures: taskset -c 0,1 bench/all.sh [--quick] [--against REV]
# The output of each script is kept in the log folder named at the end.
#
# Usage: bench/all.sh [--quick] [--against REV] [--only REGEX]
#        exit code 1 when a goal is over its limit or a script failed
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2
root=$PWD

quick=0
against=""
only=""
while [ $# -gt 0 ]; do
  case $1 in
    --quick) quick=1 ;;
    --against) against=${2:?--against needs a revision}; shift ;;
    --only) only=${2:?--only needs a pattern}; shift ;;
    -h | --help) sed -n '2,/^set -uo/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench/all.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

# The arguments of each script: full, then quick. Scripts not named here take none.
declare -A full_args=(
  [search_vs_rg]="1000 200 3"
)
declare -A quick_args=(
  [search_vs_rg]="200 50 1"
  [search_report_vs_rg]="1000 200 1"
  [search_report_memory]="500"
  [search_page_vs_cli]="200 50 1"
  [compare_command_vs_engine]="150 1"
  [compare_vs_diff]="200 60"
  [compare_report_vs_diff]="200 60"
  [compare_estate_memory]="1000 60"
  [batch_vs_tools]="60 40"
  [reports_vs_peers]="1"
  [script_vs_peers]="1"
  [script_editor_vs_peers]="1"
  [search_dense_vs_rg]="3"
  [startup_vs_floor]="5"
)

# Every script that times something; helpers sourced by others are left out.
scripts=()
for path in bench/*.sh; do
  name=$(basename "$path" .sh)
  case $name in
    all | rg_timing | timing | compare_command_common | script_page_bench) continue ;;
  esac
  if [ -n "$only" ] && ! [[ $name =~ $only ]]; then continue; fi
  scripts+=("$name")
done

# Builds use at most three jobs (the machine is shared) and the compiler cache; both
# trees' builds share it when they lie below one base folder.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-3}
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
  export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}
fi

logs=$(mktemp -d "${TMPDIR:-/tmp}/quelvar-bench.XXXXXX")
other=""
cleanup() {
  if [ -n "$other" ] && [ -d "$other" ]; then
    git -C "$root" worktree remove --force "$other" >/dev/null 2>&1 || rm -rf "$other"
  fi
}
trap cleanup EXIT

if [ -n "$against" ]; then
  rev=$(git rev-parse --verify --quiet "$against^{commit}") || { echo "bench/all.sh: no revision $against" >&2; exit 2; }
  # Below the build folder, so that the compiler cache's base folder covers both trees.
  mkdir -p "$root/build"
  other=$(mktemp -d "$root/build/against.XXXXXX")
  rmdir "$other"
  git -C "$root" worktree add --detach "$other" "$rev" >/dev/null 2>&1 || {
    echo "bench/all.sh: cannot check out $against" >&2
    exit 2
  }
  echo "Configuring $against ($(git rev-parse --short "$rev")) in $other ..." >&2
  (cd "$other" && cmake --preset release "${launcher[@]}" >/dev/null) || { echo "bench/all.sh: $against does not configure" >&2; exit 2; }
fi
echo "Configuring this tree ..." >&2
cmake --preset release "${launcher[@]}" >/dev/null || { echo "bench/all.sh: this tree does not configure" >&2; exit 2; }

# Runs one script in a tree and keeps its output; prints its goal lines as
# "NAME VALUE LIMIT". $1 tree, $2 script, $3 log file.
run_script() {
  local tree=$1 name=$2 log=$3 args
  if [ "$quick" -eq 1 ]; then args=${quick_args[$name]:-}; else args=${full_args[$name]:-}; fi
  # shellcheck disable=SC2086 # the arguments are words
  (cd "$tree" && bash "bench/$name.sh" $args) >"$log" 2>&1
  local rc=$?
  sed -n 's/^goal \([^:]*\): \([0-9.eE+-]*\) (limit \([0-9.]*\)).*/\1 \2 \3/p' "$log"
  return $rc
}

declare -A value limit before order_of
goals=()
failed=()
started=$SECONDS
for name in "${scripts[@]}"; do
  echo "Running $name ..." >&2
  t0=$SECONDS
  lines=$(run_script "$root" "$name" "$logs/$name.log")
  rc=$?
  [ $rc -ne 0 ] && failed+=("$name (exit $rc, see $logs/$name.log)")
  [ -z "$lines" ] && [ $rc -eq 0 ] && echo "  ($name prints no goal line)" >&2
  while read -r goal v l; do
    [ -n "$goal" ] || continue
    [ -n "${order_of[$goal]:-}" ] || { goals+=("$goal"); order_of[$goal]=1; }
    value[$goal]=$v
    limit[$goal]=$l
  done <<<"$lines"
  if [ -n "$other" ]; then
    if [ -f "$other/bench/$name.sh" ]; then
      lines=$(run_script "$other" "$name" "$logs/$name.against.log")
      rc=$?
      [ $rc -ne 0 ] && failed+=("$name at $against (exit $rc, see $logs/$name.against.log)")
      while read -r goal v _; do
        [ -n "$goal" ] || continue
        [ -n "${order_of[$goal]:-}" ] || { goals+=("$goal"); order_of[$goal]=1; }
        before[$goal]=$v
      done <<<"$lines"
    fi
  fi
  echo "  $name: $((SECONDS - t0)) s" >&2
done

over=0
echo
if [ -n "$other" ]; then
  printf '%-34s %8s %10s %10s %8s  %s\n' goal limit value "$(git rev-parse --short "$rev")" ratio ""
else
  printf '%-34s %8s %10s  %s\n' goal limit value ""
fi
for goal in "${goals[@]}"; do
  v=${value[$goal]:-}
  l=${limit[$goal]:-}
  mark=""
  if [ -n "$v" ] && [ -n "$l" ] && awk -v v="$v" -v l="$l" 'BEGIN { exit !(v > l) }'; then
    mark="OVER"
    over=1
  fi
  if [ -n "$other" ]; then
    b=${before[$goal]:-}
    ratio=$(awk -v v="$v" -v b="$b" 'BEGIN { if (v != "" && b != "" && b > 0) printf "%.2f", v / b; else print "-" }')
    printf '%-34s %8s %10s %10s %8s  %s\n' "$goal" "${l:--}" "${v:--}" "${b:--}" "$ratio" "$mark"
  else
    printf '%-34s %8s %10s  %s\n' "$goal" "${l:--}" "${v:--}" "$mark"
  fi
done
echo
[ -n "$other" ] && echo "ratio = this tree's value / $against's value, both timed in this run (above 1: this tree is slower)"
[ "$quick" -eq 1 ] && echo "quick run: smaller sets and fewer runs than docs/benchmarks.md's figures"
for f in "${failed[@]}"; do echo "FAILED: $f"; done
echo "total $((SECONDS - started)) s; the scripts' output: $logs"
[ "$over" -eq 0 ] && [ ${#failed[@]} -eq 0 ]
