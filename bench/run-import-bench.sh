#!/bin/bash
# Import benchmark beside openpyxl, and the time of `tessara batch` on 10,000 texts.
#
#   bench/run-import-bench.sh BUILD_DIR [WORK_DIR]
#
# BUILD_DIR must already hold bench/tessara_import_bench and cli/tessara (a Release build with
# -DTESSARA_BUILD_BENCH=ON); this script builds nothing. WORK_DIR (default BUILD_DIR/import-bench)
# keeps the .xlsx fixtures, the CSV and the benchmark's JSON output. Extra Google Benchmark flags
# go in TESSARA_BENCH_ARGS; OPENPYXL_REPEAT (default 1) sets openpyxl's runs per file (best kept);
# BATCH_RUNS (default 2) the number of tmpfs/disk pairs of `tessara batch` runs.
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 ]]; then
    echo "usage: $0 BUILD_DIR [WORK_DIR]" >&2
    exit 2
fi
build=$(cd "$1" && pwd)
work=${2:-$build/import-bench}
here=$(cd "$(dirname "$0")" && pwd)
bench=$build/bench/tessara_import_bench
tessara=$build/cli/tessara
python=/usr/bin/python3 # Debian's interpreter, which has python3-openpyxl
for program in "$bench" "$tessara" "$python"; do
    [[ -x $program ]] || { echo "$0: '$program' not found or not executable" >&2; exit 2; }
done
mkdir -p "$work/fixtures"
export QT_QPA_PLATFORM=offscreen

echo "== machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== Tessara: importWorkbookColumnA (tessara_import_bench)"
# shellcheck disable=SC2086 # TESSARA_BENCH_ARGS is a list of flags
"$bench" --fixture_dir="$work/fixtures" --benchmark_out="$work/import-bench.json" \
    --benchmark_out_format=json ${TESSARA_BENCH_ARGS:-}

echo
echo "== openpyxl $("$python" -c 'import openpyxl; print(openpyxl.__version__)') (read_only=True), same files"
: > "$work/openpyxl.txt"
for key in inline_100k inline_1m shared_100k shared_1m; do
    file=$work/fixtures/$key.xlsx
    [[ -f $file ]] || continue
    [[ $key == *_1m ]] && rows=1000000 || rows=100000
    line=$("$python" "$here/openpyxl_import.py" "$file" --repeat "${OPENPYXL_REPEAT:-1}" --expect "$rows")
    echo "$key $line"
    echo "$key $line" >> "$work/openpyxl.txt"
done

echo
echo "== Import: median wall time of Tessara, best of ${OPENPYXL_REPEAT:-1} for openpyxl; peak RSS of a process that imports one file"
"$python" - "$work/import-bench.json" "$work/openpyxl.txt" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["benchmarks"]
tessara = {}
for run in runs:
    key = run["run_name"].split("/")[1]  # BM_Import/<key>/real_time
    if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
        continue
    if run.get("run_type") == "iteration" and key in tessara:
        continue  # without repetitions there is one run; with them the median wins below
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
    tessara[key] = (run["real_time"] * scale, run.get("peak_rss_MiB"), int(run.get("rows", 0)))
peer = {}
for line in open(sys.argv[2]):
    key, *fields = line.split()
    values = dict(field.split("=") for field in fields)
    peer[key] = (float(values["seconds"]), int(values["peak_rss_kib"]) / 1024, int(values["rows"]))
header = f"{'fixture':<12} {'rows':>9} {'Tessara s':>10} {'openpyxl s':>11} {'ratio':>7} {'Tessara MiB':>12} {'openpyxl MiB':>13}"
print(header)
print("-" * len(header))
for key, (seconds, rss, rows) in tessara.items():
    if key not in peer:
        continue
    peer_seconds, peer_rss, peer_rows = peer[key]
    note = "" if rows == peer_rows else f"  (openpyxl read {peer_rows} rows)"
    rss_text = f"{rss:.1f}" if rss is not None else "-"
    print(f"{key:<12} {rows:>9} {seconds:>10.3f} {peer_seconds:>11.3f} {peer_seconds / seconds:>6.1f}x "
          f"{rss_text:>12} {peer_rss:>13.1f}{note}")
print("ratio = openpyxl time / Tessara time (above 10 meets the goal)")
PY

echo
echo "== tessara batch: 10,000 texts, --rows 3 --cols 2 --paper 210x297"
csv=$work/texts-10000.csv
for ((i = 1; i <= 10000; ++i)); do printf 'SKU-%07d,%d\n' "$i" "$i"; done > "$csv"

# One run into a new folder under PARENT; prints "seconds pages MB sync-seconds".
time_batch() {
    local parent=$1 out start end pages bytes sync_start sync_end
    out=$(mktemp -d "$parent/tessara-batch-bench-XXXXXX")
    start=$(date +%s.%N)
    "$tessara" batch "$csv" -o "$out" --rows 3 --cols 2 --paper 210x297 > /dev/null
    end=$(date +%s.%N)
    pages=$(find "$out" -name '*.bmp' | wc -l)
    bytes=$(du -sb "$out" | cut -f1)
    sync_start=$(date +%s.%N)
    sync -f "$out"
    sync_end=$(date +%s.%N)
    rm -rf "$out"
    awk -v s="$start" -v e="$end" -v p="$pages" -v b="$bytes" -v ss="$sync_start" -v se="$sync_end" \
        'BEGIN { printf "%.3f %d %.1f %.3f\n", e - s, p, b / 1048576, se - ss }'
}

disk_parent=${TMPDIR:-/tmp}
printf '%-22s %9s %7s %9s %12s\n' "output folder" "seconds" "pages" "MB" "sync -f s"
for ((run = 1; run <= ${BATCH_RUNS:-2}; ++run)); do
    for parent in /dev/shm "$disk_parent"; do
        read -r seconds pages mb sync_s < <(time_batch "$parent")
        fs=$(df --output=fstype "$parent" | tail -1)
        printf '%-22s %9.2f %7d %9.1f %12.2f\n' "$parent ($fs)" "$seconds" "$pages" "$mb" "$sync_s"
    done
done
echo "The tmpfs run is drawing and encoding alone; the difference to the disk run is the disk's share"
echo "(writes into the page cache); 'sync -f' is the extra time to flush that file system afterwards."
