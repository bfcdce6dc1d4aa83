#!/bin/bash
# Where users wait, beside the peers: a batch of 10,000 texts into tmpfs and onto disk (against
# zint's --batch and against a plain copy of the same pages), 300-dpi pages, the start of a
# process (against qrencode and zint), and the encoder's instructions per symbol (callgrind).
#
#   bench/run-speed-bench.sh BUILD_DIR [DISK_DIR]
#
# BUILD_DIR holds a Release build with the benchmarks (cli/tessara, cli/tessara-full and
# bench/tessara_encode_count). DISK_DIR is a folder on the disk to measure (default $TMPDIR or
# /tmp); tmpfs is /dev/shm. RUNS (default 3) sets the runs of each batch; the median is shown.
# Needs zint, qrencode, hyperfine and valgrind (apt-get install zint qrencode hyperfine valgrind);
# a missing peer or tool skips its rows. Builds nothing; run it on an otherwise idle machine.
set -euo pipefail

BUILD=${1:?usage: run-speed-bench.sh BUILD_DIR [DISK_DIR]}
DISK=${2:-${TMPDIR:-/tmp}}
RUNS=${RUNS:-3}
TESSARA=$(realpath "$BUILD/cli/tessara")
COUNT=$BUILD/bench/tessara_encode_count
SHM=/dev/shm/tessara-speed-bench.$$
WORK=$DISK/tessara-speed-bench.$$
mkdir -p "$SHM" "$WORK"
trap 'rm -rf "$SHM" "$WORK"' EXIT

have() { command -v "$1" >/dev/null 2>&1; }
# Seconds that "$@" takes, its output thrown away.
timed() {
    local start
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.3f", (b - a) / 1e9 }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# 10,000 URLs of 35 bytes, one per line: the batch's CSV and zint's input file alike.
TEXTS=$WORK/texts.csv
for ((i = 0; i < 10000; ++i)); do printf 'https://example.com/p/%08d?q=x\n' "$((i * 7919 % 100000000))"; done >"$TEXTS"

batch_tmpfs() { rm -rf "$SHM/pages"; "$TESSARA" batch "$TEXTS" -o "$SHM/pages" --rows 3 --cols 2 --paper A4; }
zint_tmpfs() { rm -rf "$SHM/zint" && mkdir "$SHM/zint" && (cd "$SHM/zint" && zint -b QRCODE --batch -i "$TEXTS" --filetype=png); }
batch_disk() { rm -rf "$WORK/pages" && sync && "$TESSARA" batch "$TEXTS" -o "$WORK/pages" --rows 3 --cols 2 --paper A4; }
copy_disk() { rm -rf "$WORK/copy" && sync && cp -r "$SHM/pages" "$WORK/copy" && sync -f "$WORK/copy"; }

echo "== tessara batch of 10,000 texts, 3 x 2 on A4 (BMP pages), median of $RUNS runs, seconds"
declare -A T M
for ((r = 0; r < RUNS; ++r)); do
    T[tmpfs]+="$(timed batch_tmpfs) "
    have zint && T[zint]+="$(timed zint_tmpfs) "
    T[disk]+="$(timed batch_disk) "
    T[copy]+="$(timed copy_disk) "
done
for key in tmpfs zint disk copy; do
    [[ -n ${T[$key]:-} ]] && M[$key]=$(tr ' ' '\n' <<<"${T[$key]}" | grep . | median)
done
pages=$(find "$SHM/pages" -name '*.bmp' | wc -l)
mb=$(du -sm "$SHM/pages" | cut -f1)
printf '%-44s %8s\n' "tessara batch -> tmpfs ($pages pages, $mb MB)" "${M[tmpfs]}"
if [[ -n ${M[zint]:-} ]]; then
    printf '%-44s %8s   zint / tessara = %s\n' "zint --batch, one PNG per text -> tmpfs" "${M[zint]}" "$(ratio "${M[zint]}" "${M[tmpfs]}")"
fi
printf '%-44s %8s\n' "tessara batch -> $DISK (durable)" "${M[disk]}"
printf '%-44s %8s   tessara / copy = %s\n' "cp -r of the same pages + sync -f" "${M[copy]}" "$(ratio "${M[disk]}" "${M[copy]}")"
rm -rf "$SHM/pages" "$SHM/zint" "$WORK/pages" "$WORK/copy"

echo
echo "== 100 pages of 10 x 10 on A4 at 300 dpi into tmpfs, seconds"
pages300() { rm -rf "$SHM/p300"; "$TESSARA" batch "$TEXTS" -o "$SHM/p300" --rows 10 --cols 10 --paper A4 --dpi 300 "$@"; }
pdf300() { "$TESSARA" batch "$TEXTS" -o "$SHM/pages.pdf" --rows 10 --cols 10 --paper A4 "$@"; }
plain=$(timed pages300)
checked=$(timed pages300 --check)
pdf=$(timed pdf300)
pdfchecked=$(timed pdf300 --check)
printf '%-44s %8.3f\n' "24-bit BMP pages" "$plain"
printf '%-44s %8.3f   checked / plain = %s\n' "the same with --check" "$checked" "$(ratio "$checked" "$plain")"
printf '%-44s %8.3f\n' "one PDF" "$pdf"
printf '%-44s %8.3f   checked / plain = %s\n' "one PDF with --check" "$pdfchecked" "$(ratio "$pdfchecked" "$pdf")"
rm -rf "$SHM/p300" "$SHM/pages.pdf"

echo
echo "== Start of a process, milliseconds (hyperfine, mean)"
if have hyperfine; then
    commands=("$TESSARA encode HELLO" "$TESSARA --version")
    have qrencode && commands+=("qrencode -t UTF8 HELLO" "qrencode -V")
    have zint && commands+=("zint -b QRCODE -d HELLO --dump")
    hyperfine -N -w 20 -r 500 --export-csv "$WORK/start.csv" "${commands[@]}" >/dev/null 2>&1
    awk -F, 'NR > 1 { printf "%-44s %8.2f\n", $1, $2 * 1000 }' "$WORK/start.csv"
else
    echo "(hyperfine is missing)"
fi

echo
echo "== Instructions per EncodeText on one reused object (callgrind; (Ir of 11 - Ir of 1) / 10)"
if have valgrind && [[ -x $COUNT ]]; then
    instructions() {
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$COUNT" "$1" "$2" 2>&1 |
            sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
    }
    for input in a d; do
        one=$(instructions "$input" 1)
        eleven=$(instructions "$input" 11)
        printf '%-44s %8d\n' "input ($input)" "$(((eleven - one) / 10))"
    done
else
    echo "(valgrind or $COUNT is missing)"
fi
