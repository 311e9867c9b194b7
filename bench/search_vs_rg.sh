#!/usr/bin/env bash
# Times our power search against ripgrep, single-threaded, over the same generated file
# sets in one run, prints the ratio of the two times and checks that a literal search
# finds as many hits as "rg -o -i -F" (every match, ignoring case, literal text).
#
# Two kinds of sets, each with the word in 1 %, 10 % and 100 % of the files:
# - text: 1,000 program-text files, which both search as they are;
# - module: Forms modules from the simulated installation's generator (MODULES modules of
#   OBJECTS objects; 1,000 of 200 by default). We search the binary modules (loaded into
#   module trees through the simulated Forms API), rg searches their text forms.
#
# Both times are wall-clock times of the whole job over one set: ours runs the engine
# (quick byte scan, load, tree, search, hit lines), rg prints its matches (to a file).
# Each is the best of RUNS runs (3 by default); rg's runs are timed without starting a
# timer process per run. Module sets are also timed against the floor, api_walk: the
# load of every module and a read of every property through the library alone, which
# any engine working through the library pays (floor_ratio = our time / its time).
# The three modes are a literal word, two literal terms (multi) and a regular
# expression; rg gets the same (-F -e WORD -e TERM for multi).
#
# The goals are single-core: our runs above read and scan every file on the run's own
# thread, as rg -j1 does. A table after them gives the literal search of each set with the
# byte scan run ahead on 1 and 7 worker threads (2 and 8 cores) and the speed-up of each.
#
# The script ends with one line per goal: "goal NAME: RATIO (limit LIMIT)".
#
# Usage: bench/search_vs_rg.sh [MODULES [OBJECTS [RUNS]]]
#        exit code 1 when a literal hit count differs
set -euo pipefail
cd "$(dirname "$0")/.."

command -v rg >/dev/null || { echo "ripgrep (rg) is needed: scripts/setup.sh installs it" >&2; exit 2; }

modules=${1:-1000}
objects=${2:-200}
runs=${3:-3}

cmake --preset release >/dev/null
cmake --build --preset release --target bench_search api_walk standin_samples standin_homes >/dev/null
build=build/release
bench=$build/bench/bench_search
floor=$build/bench/api_walk
home=$build/standin/homes/12c
# The program reads the per-version metadata beside itself.
cp data/*.xml "$build/bench/"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shellcheck source=bench/rg_timing.sh
source bench/rg_timing.sh

printf '%-7s %-12s %-8s %10s %10s %8s %10s %11s %9s %9s\n' kind set mode ours_ms rg_ms ratio floor_ms floor_ratio \
  ours_hit rg_hit
failed=0
declare -A ratios floor_ratios
cores_lines=()

# Times one set in every mode and prints its lines. $1 kind, $2 set, $3 folder we
# search, $4 folder rg searches.
compare() {
  local kind=$1 set=$2 ours_dir=$3 rg_dir=$4 mode ours_hits ours_ms rg_hits rg_ms ratio mark
  local floor_ms="" floor_ratio="-" _m _o _p mode_lines=()
  # The first process after a large one (the set's generation, the floor) finds the
  # machine slower: an untimed run takes that, not the first mode.
  "$bench" --home "$home" --count "$ours_dir" literal 1 0 >/dev/null
  for mode in literal multi regex; do
    read -r ours_hits ours_ms < <("$bench" --home "$home" --count "$ours_dir" "$mode" "$runs" 0)
    if [ "$mode" = literal ]; then
      local two eight _h
      read -r _h two < <("$bench" --home "$home" --count "$ours_dir" literal "$runs" 1)
      read -r _h eight < <("$bench" --home "$home" --count "$ours_dir" literal "$runs" 7)
      cores_lines+=("$(printf '%-7s %-12s %10.3f %10.3f %10.3f %9s %9s' "$kind" "$set" "$ours_ms" "$two" "$eight" \
        "$(awk -v a="$ours_ms" -v b="$two" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')" \
        "$(awk -v a="$ours_ms" -v b="$eight" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')")")
    fi
    case $mode in
      literal) read -r rg_hits rg_ms < <(time_rg -F -e zqxNeedle "$rg_dir") ;;
      multi) read -r rg_hits rg_ms < <(time_rg -F -e zqxNeedle -e qqxAbsent "$rg_dir") ;;
      regex) read -r rg_hits rg_ms < <(time_rg -e 'zqx[a-z]+dle' "$rg_dir") ;;
    esac
    mode_lines+=("$mode $ours_hits $ours_ms $rg_hits $rg_ms")
  done
  # The floor runs after our runs, for the same reason.
  if [ "$kind" = module ]; then
    read -r _m _o _p floor_ms < <("$floor" --home "$home" --runs "$runs" "$ours_dir")
  fi
  local line
  for line in "${mode_lines[@]}"; do
    read -r mode ours_hits ours_ms rg_hits rg_ms <<<"$line"
    ratio=$(awk -v o="$ours_ms" -v g="$rg_ms" 'BEGIN { printf "%.3f", (g > 0 ? o / g : 0) }')
    ratios[$kind/$set/$mode]=$ratio
    if [ -n "$floor_ms" ]; then
      floor_ratio=$(awk -v o="$ours_ms" -v f="$floor_ms" 'BEGIN { printf "%.3f", (f > 0 ? o / f : 0) }')
      floor_ratios[$set/$mode]=$floor_ratio
    fi
    mark=""
    if [ "$ours_hits" != "$rg_hits" ]; then
      mark="  COUNT DIFFERS"
      if [ "$mode" != regex ]; then failed=1; fi
    fi
    printf '%-7s %-12s %-8s %10.3f %10.3f %8s %10s %11s %9s %9s%s\n' "$kind" "$set" "$mode" "$ours_ms" "$rg_ms" \
      "$ratio" "${floor_ms:--}" "$floor_ratio" "$ours_hits" "$rg_hits" "$mark"
  done
}

echo "Generating text sets ..." >&2
mapfile -t sets < <("$bench" --write "$work/sets")
sync
for set in "${sets[@]}"; do
  compare text "$set" "$work/sets/$set" "$work/sets/$set"
done

echo "Generating module sets of $modules modules with $objects objects ..." >&2
"$build/standin/bin/standin_samples" --out "$work/base" --saved-by 122010400 --synthetic "$modules" "$objects" \
  >/dev/null
for spec in word-1pct:100 word-10pct:10 word-100pct:1; do
  set=${spec%%:*}
  dir="$work/modules/$set"
  mkdir -p "$dir"
  cp "$work/base"/*.fmb "$dir/"
  "$bench" --home "$home" --plant "$dir" "${spec##*:}" "$work/text/$set"
  # The files just written are on their way to the disk: no timed run shares the machine
  # with that.
  sync
  compare module "$set" "$dir" "$work/text/$set"
done

echo "ratio = our time / time of rg -j1 (below 1: we are faster); module sets: rg reads the text forms"
echo
echo "Literal search with the byte scan on worker threads (speed-up = 1-core time / time):"
printf '%-7s %-12s %10s %10s %10s %9s %9s\n' kind set 1core_ms 2cores_ms 8cores_ms speedup2 speedup8
printf '%s\n' "${cores_lines[@]}"
echo
echo "floor_ratio = our time / api_walk's time over the same modules"

max_of() { printf '%s\n' "$@" | awk 'NR == 1 || $1 > m { m = $1 } END { printf "%.3f", m }'; }
text_ratios=()
for key in "${!ratios[@]}"; do
  case $key in text/*) text_ratios+=("${ratios[$key]}") ;; esac
done
echo "goal search-1pct-literal: ${ratios[module/word-1pct/literal]} (limit 2)"
echo "goal search-1pct-multi: ${ratios[module/word-1pct/multi]} (limit 2)"
echo "goal search-1pct-regex: ${ratios[module/word-1pct/regex]} (limit 2)"
echo "goal search-100pct-floor: $(max_of "${floor_ratios[word-100pct/literal]}" "${floor_ratios[word-100pct/multi]}" \
  "${floor_ratios[word-100pct/regex]}") (limit 1.5)"
echo "goal text-search: $(max_of "${text_ratios[@]}") (limit 2)"

if [ "$failed" -ne 0 ]; then
  echo "literal hit counts differ from rg -o -i -F" >&2
  exit 1
fi
echo "literal and multi-term hit counts equal rg -o -i -F's for every set"
