#!/usr/bin/env bash
# Installs what is missing, builds Tessara in build/ (release, no tests) and writes its Debian
# package build/tessara_VERSION_amd64.deb with cpack, then checks it with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh package
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTESSARA_BUILD_TESTS=OFF >/dev/null
cmake --build build
(cd build && cpack -G DEB)
deb=$(ls -t build/tessara_*_amd64.deb | head -n 1)
lintian --no-tag-display-limit "$deb" || true
echo "$deb"
