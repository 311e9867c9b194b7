#!/usr/bin/env bash
# Times the in-memory table's CSV load, text sort and CSV save (bench_memstore)
# against Python 3's csv module doing the same, each in one run of its own
# process, on a generated file of 200,000 rows and 8 columns. The sort column
# holds unique texts, so both outputs must be equal byte for byte.
#
# The times are wall-clock times of the three steps inside each process, each
# the best of three runs. The script ends with "goal NAME: RATIO (limit LIMIT)".
#
# Usage: bench/memstore_vs_python.sh
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset release >/dev/null
cmake --build --preset release --target bench_memstore >/dev/null
bench=build/release/bench/bench_memstore

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/in.csv" <<'PY'
import csv, random, sys
random.seed(7)
with open(sys.argv[1], "w", newline="") as f:
    w = csv.writer(f, lineterminator="\r\n")
    w.writerow(["id", "key", "name", "city", "amount", "ratio", "code", "note"])
    keys = random.sample(range(10**9), 200000)
    for i, k in enumerate(keys):
        w.writerow([i, "k%09d" % k, "name%d" % random.randrange(5000), "city%d" % random.randrange(300),
                    random.randrange(10**6), "%.4f" % random.random(), "c%x" % random.randrange(1 << 20),
                    "note %d, with comma" % random.randrange(100)])
PY

cat > "$work/peer.py" <<'PY'
import csv, sys, time
start = time.perf_counter()
with open(sys.argv[1], newline="") as f:
    rows = list(csv.reader(f))
header, body = rows[0], rows[1:]
k = header.index(sys.argv[3])
body.sort(key=lambda r: r[k].upper())
with open(sys.argv[2], "w", newline="") as f:
    w = csv.writer(f, lineterminator="\r\n")
    w.writerow(header)
    w.writerows(body)
print("%.3f" % ((time.perf_counter() - start) * 1000))
PY

best() { sort -g | head -n 1; }
ours=$(for _ in 1 2 3; do "$bench" "$work/in.csv" "$work/ours.csv" key; done | best)
peer=$(for _ in 1 2 3; do python3 "$work/peer.py" "$work/in.csv" "$work/peer.csv" key; done | best)
cmp "$work/ours.csv" "$work/peer.csv"

ratio=$(awk -v a="$ours" -v b="$peer" 'BEGIN { printf "%.2f", a / b }')
printf '%-10s %10s %10s %7s\n' rows ours_ms python_ms ratio
printf '%-10s %10s %10s %7s\n' 200000 "$ours" "$peer" "$ratio"
echo "goal memstore_vs_python: $ratio (limit 1.0)"
