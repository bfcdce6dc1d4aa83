#!/usr/bin/env bash
# Installs the Debian packages that Tessara needs and that are missing; installs nothing else.
#   scripts/deps.sh build   compiler, CMake, pkg-config, Ninja
#   scripts/deps.sh test    the above, GoogleTest and zxing-cpp (the decoder that checks symbols)
#   scripts/deps.sh bench   the above, Google Benchmark and the peer encoders
set -euo pipefail

packages=(g++ cmake pkg-config ninja-build)
case "${1:-build}" in
build) ;;
test) packages+=(libgtest-dev libzxing-dev) ;;
bench) packages+=(libgtest-dev libzxing-dev libbenchmark-dev libqrencode-dev libqrcodegencpp-dev) ;;
*)
    echo "usage: scripts/deps.sh [build|test|bench]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    sudo=sudo
else
    sudo=
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
