#!/usr/bin/env bash
# Times our directory compare against "diff -r" over the same generated folder trees,
# in one run, and prints the ratio of the two times. The trees hold MODULES generated
# forms (1,000 by default, of OBJECTS objects each, 60 by default) three levels deep:
# 95 % identical, 4 % with a few edits made through our module loader, 1 % on one side
# only. diff -r compares the same trees' XML text forms (the simulated installation's
# converter writes them).
#
# Both times are wall-clock times of the whole job, the best of three runs: ours scans
# the folders, skips byte-identical files, loads the rest through the simulated Forms
# API, matches them and marks the changes (without process start); diff -r reads the
# text forms and writes its output (to a file). The 3-way compare is timed against two
# diff -r runs (old and new against the base).
#
# Two further pairs of trees give the goals: one with 1 % of the modules changed (2-way
# against diff -r), and one with every module changed, timed against the floor: two
# api_walk runs (old and new), the load of every module and a read of every property
# through the library alone, which any engine working through the library pays.
#
# The goals are single-core: our runs compare files' bytes on the run's own thread. A
# table after them gives the 2-way compares with the byte compares run ahead on 1 and 7
# worker threads (2 and 8 cores) and the speed-up of each.
#
# The script ends with one line per goal: "goal NAME: RATIO (limit LIMIT)".
#
# Usage: bench/compare_vs_diff.sh [MODULES [OBJECTS]]
set -euo pipefail
cd "$(dirname "$0")/.."
modules=${1:-1000}
objects=${2:-60}

cmake --preset release >/dev/null
cmake --build --preset release --target bench_compare api_walk standin_samples standin_homes shipped_data >/dev/null
build=build/release
bench=$build/bench/bench_compare
floor=$build/bench/api_walk
home=$build/standin/homes/12c
to_xml=$(find "$home" -name frmf2xml.sh | head -n 1)
# The program reads the per-version metadata beside itself.
cp data/*.xml "$build/bench/"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Best wall-clock time in ms of three runs of the command, timed with the shell's own
# clock (no process is started to read it).
best_ms() {
  local best="" start end ms
  for _ in 1 2 3; do
    start=${EPOCHREALTIME/./}
    "$@" >"$work/out" 2>&1 || [ $? -eq 1 ]
    end=${EPOCHREALTIME/./}
    ms=$(awk -v us=$((10#$end - 10#$start)) 'BEGIN { printf "%.3f", us / 1e3 }')
    best=$(awk -v b="$best" -v m="$ms" 'BEGIN { print (b == "" || m < b ? m : b) }')
  done
  echo "$best"
}

diff_3way() {
  diff -r "$work/text/base" "$work/text/old" >"$work/out.1" || [ $? -eq 1 ]
  diff -r "$work/text/base" "$work/text/new" >"$work/out.2" || [ $? -eq 1 ]
}

echo "Generating $modules modules of $objects objects ..."
"$build/standin/bin/standin_samples" --out "$work/pool" --saved-by 122010400 --synthetic "$modules" "$objects" >/dev/null
"$bench" --home "$home" --pool "$work/pool" --write "$work/trees"
"$bench" --home "$home" --pool "$work/pool" --write "$work/one" --changed 1
"$bench" --home "$home" --pool "$work/pool" --write "$work/all" --changed 100

echo "Writing their text forms ..."
# $1 tree folder, $2 folder of its text forms.
write_text() {
  (cd "$1" && find . -name '*.fmb') | while read -r rel; do
    "$to_xml" "$1/$rel" >/dev/null
    xml="${rel%.fmb}_fmb.xml"
    mkdir -p "$2/$(dirname "$rel")"
    mv "$1/$xml" "$2/$xml"
  done
}
write_text "$work/trees" "$work/text"
write_text "$work/one" "$work/text_one"
# The files just written are on their way to the disk: no timed run shares the machine
# with that.
sync

ours2=$("$bench" --home "$home" --run "$work/trees/old" "$work/trees/new" "" 3 0)
gnu2=$(best_ms diff -r "$work/text/old" "$work/text/new")
ours3=$("$bench" --home "$home" --run "$work/trees/old" "$work/trees/new" "$work/trees/base" 3 0)
gnu3=$(best_ms diff_3way)

ours_one=$("$bench" --home "$home" --run "$work/one/old" "$work/one/new" "" 3 0)
gnu_one=$(best_ms diff -r "$work/text_one/old" "$work/text_one/new")
ours_all=$("$bench" --home "$home" --run "$work/all/old" "$work/all/new" "" 3 0)
read -r _ _ _ floor_old < <("$floor" --home "$home" --runs 3 $(find "$work/all/old" -mindepth 2 -maxdepth 2 -type d | sort))
read -r _ _ _ floor_new < <("$floor" --home "$home" --runs 3 $(find "$work/all/new" -mindepth 2 -maxdepth 2 -type d | sort))
floor_all=$(awk -v a="$floor_old" -v b="$floor_new" 'BEGIN { printf "%.3f", a + b }')
# Peak memory (maximum resident set, MB) of one compare of every module changed, and of
# one api_walk run over its new side.
peak_mb() {
  /usr/bin/time -f '%M' -o "$work/peak" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%.0f", $1 / 1024 }' "$work/peak"
}
peak_all=$(peak_mb "$bench" --home "$home" --run "$work/all/old" "$work/all/new" "" 1 0)
peak_floor=$(peak_mb "$floor" --home "$home" --runs 1 $(find "$work/all/new" -mindepth 2 -maxdepth 2 -type d | sort))

printf '%-14s %12s %12s %9s\n' compare ours_ms peer_ms ratio
ratio_of() { awk -v o="$1" -v g="$2" 'BEGIN { printf "%.3f", (g > 0 ? o / g : 0) }'; }
for row in "2-way $ours2 $gnu2" "3-way $ours3 $gnu3" "2-way-1pct $ours_one $gnu_one" \
  "2-way-all/floor $ours_all $floor_all"; do
  set -- $row
  printf '%-14s %12.3f %12.3f %9s\n' "$1" "$2" "$3" "$(ratio_of "$2" "$3")"
done
echo "ratio = our time / time of diff -r (below 1: we are faster); 2-way-all/floor: our time / two api_walk runs"
echo
echo "2-way compares with the byte compares on worker threads (speed-up = 1-core time / time):"
printf '%-14s %10s %10s %10s %9s %9s\n' compare 1core_ms 2cores_ms 8cores_ms speedup2 speedup8
for row in "2-way trees $ours2" "2-way-1pct one $ours_one"; do
  set -- $row
  two=$("$bench" --home "$home" --run "$work/$2/old" "$work/$2/new" "" 3 1)
  eight=$("$bench" --home "$home" --run "$work/$2/old" "$work/$2/new" "" 3 7)
  printf '%-14s %10.3f %10.3f %10.3f %9s %9s\n' "$1" "$3" "$two" "$eight" "$(ratio_of "$3" "$two")" \
    "$(ratio_of "$3" "$eight")"
done
echo
echo "goal dircompare-1pct: $(ratio_of "$ours_one" "$gnu_one") (limit 2)"
echo "goal dircompare-all-floor: $(ratio_of "$ours_all" "$floor_all") (limit 2.5)"
# The memory goal compares with the peak of the design that kept every property object
# of both trees (1,436 MB for the default 1,000 modules of 60 objects, 14 Dec 2026).
echo "peak memory, every module changed: $peak_all MB (one api_walk run: $peak_floor MB)"
if [ "$modules" = 1000 ] && [ "$objects" = 60 ]; then
  echo "goal dircompare-all-memory: $(ratio_of "$peak_all" 1436) (limit 0.4)"
fi
