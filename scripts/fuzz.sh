#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang 14 (AddressSanitizer and UndefinedBehaviorSanitizer
# over the harnesses and the libraries they link) and runs each for a while on a copy of its
# seed corpus.
#   scripts/fuzz.sh [SECONDS [HARNESS...]]    seconds per harness (60 by default), all harnesses
#                                             unless some are named
# TESSARA_FUZZ_DIR names another build folder than build-fuzz.
# Prints the executions of each harness. Exits non-zero when one finds something; the input that
# broke it stays in <build folder>/findings/<harness>/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh fuzz

seconds=${1:-60}
dir=${TESSARA_FUZZ_DIR:-build-fuzz}
harnesses=(fuzz_encode fuzz_ini fuzz_xlsx fuzz_xls fuzz_ods fuzz_csv fuzz_xmlscan)
[ $# -gt 1 ] && harnesses=("${@:2}")

sanitize="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
CC=clang-14 CXX=clang++-14 cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTESSARA_FUZZ=ON -DTESSARA_BUILD_TESTS=OFF -DCMAKE_CXX_FLAGS="$sanitize" >/dev/null
cmake --build "$dir" -j2 --target "${harnesses[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
# Suppressions match function names, so the reports must be symbolized.
export ASAN_SYMBOLIZER_PATH=/usr/lib/llvm-14/bin/llvm-symbolizer

failed=()
summary=()
for h in "${harnesses[@]}"; do
    corpus=$dir/corpus/$h
    findings=$dir/findings/$h
    mkdir -p "$corpus" "$findings"
    cp -n fuzz/corpus/"$h"/* "$corpus"/ 2>/dev/null || true
    extra=()
    # Room for the longest texts (7089 digits fit, one more doesn't).
    [ "$h" = fuzz_encode ] && extra=(-max_len=8192)
    # glib is built without frame pointers: only the slow unwinder sees the libgsf frames that
    # the suppression of libgsf's own leak matches (see scripts/lsan.supp).
    unwind=
    [ "$h" = fuzz_xls ] && unwind=:fast_unwind_on_malloc=0
    log=$dir/findings/$h.log
    echo "== $h: ${seconds} s"
    status=0
    ASAN_OPTIONS=$ASAN_OPTIONS$unwind "$dir/fuzz/$h" "$corpus" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        -print_final_stats=1 -artifact_prefix="$findings/" "${extra[@]}" >"$log" 2>&1 || status=$?
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    found=$(find "$findings" -maxdepth 1 -type f | head -n 5)
    if [ "$status" -ne 0 ] || [ -n "$found" ]; then
        failed+=("$h")
        summary+=("$h: ${execs:-?} executions, FOUND SOMETHING (exit $status): ${found:-see $log}")
        tail -n 40 "$log"
    else
        summary+=("$h: ${execs:-?} executions, nothing found")
    fi
done

echo
printf '%s\n' "${summary[@]}"
if [ ${#failed[@]} -ne 0 ]; then
    echo "findings in: ${failed[*]} (logs and inputs under $dir/findings/)"
    exit 1
fi
