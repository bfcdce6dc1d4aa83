#!/usr/bin/env bash
# Installs the Debian packages that Tessara needs and that are missing; installs nothing else.
#   scripts/deps.sh build   compiler, CMake, pkg-config, Ninja, Qt 6 and its translations (Qt's own dialogs
#                           in the windows' language), Qt's Linguist tools and their CMake functions
#                           (the windows' English translation), zlib, the workbook libraries, CJK fonts,
#                           zxing-cpp and zbar (the two readers of the symbol check, --check)
#   scripts/deps.sh test    the above, GoogleTest, zxing-cpp (the decoder that checks symbols), Qt SVG,
#                           libxlsxwriter (workbook fixtures), locales (a comma-decimal locale),
#                           poppler-utils (pdfinfo, pdftoppm and pdfimages check the PDF pages),
#                           zbar-tools (zbarimg, a second reader the symbol check is compared with)
#   scripts/deps.sh bench   the above, Google Benchmark, the peer encoders and openpyxl
#   scripts/deps.sh package the build packages, dpkg-dev and file (cpack's Debian package and its
#                           library dependencies), lintian and appstream (checks of the package)
#   scripts/deps.sh fuzz    the build packages, zxing-cpp, clang 14 with its libFuzzer runtime and
#                           llvm-symbolizer (reports, and the leak suppressions, need function names)
set -euo pipefail

packages=(g++ cmake pkg-config ninja-build qt6-base-dev zlib1g-dev libzip-dev libexpat1-dev libgsf-1-dev fonts-noto-cjk qt6-translations-l10n qt6-l10n-tools qt6-tools-dev libzxing-dev libzbar-dev)
case "${1:-build}" in
build) ;;
test) packages+=(libgtest-dev libgmock-dev qt6-svg-dev libxlsxwriter-dev locales poppler-utils zbar-tools) ;;
bench) packages+=(libgtest-dev libgmock-dev libzxing-dev qt6-svg-dev libxlsxwriter-dev locales libbenchmark-dev python3-openpyxl libqrencode-dev libqrcodegencpp-dev zint qrencode hyperfine valgrind) ;;
package) packages+=(dpkg-dev file lintian appstream) ;;
fuzz) packages+=(libzxing-dev clang-14 libclang-rt-14-dev llvm-14) ;;
*)
    echo "usage: scripts/deps.sh [build|test|bench|package|fuzz]" >&2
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
