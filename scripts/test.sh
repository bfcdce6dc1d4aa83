#!/usr/bin/env bash
# Installs what is missing, builds Tessara with its tests and runs every test.
#   scripts/test.sh              release build in build-test/
#   scripts/test.sh --sanitize   the same under AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test

dir=build-test
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-asan
    flags=(-DCMAKE_BUILD_TYPE=Debug -DTESSARA_SANITIZE=ON)
    # Any report fails the run; leaks are reported too (lsan.supp explains each suppression).
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
fi
cmake -S . -B "$dir" -G Ninja "${flags[@]}" -DTESSARA_BUILD_TESTS=ON >/dev/null
cmake --build "$dir"
ctest --test-dir "$dir" --output-on-failure -j2
