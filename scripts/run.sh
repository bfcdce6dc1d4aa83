#!/usr/bin/env bash
# Installs what is missing, builds Tessara in build/ and starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARA_BUILD_TESTS=OFF >/dev/null
cmake --build build --target tessara
exec build/cli/tessara "$@"
