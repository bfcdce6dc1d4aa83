#!/bin/sh
# Writes formats-1904.xls, a workbook saved by LibreOffice Calc (7.4), from formats-1904.fods:
# number formats of every kind, a 1904 null date (a DATEMODE record) and a boolean constant.
#   tests/workbook/data/formats/make-formats-xls.sh
set -eu
here=$(cd "$(dirname "$0")" && pwd)
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
soffice --headless -env:UserInstallation=file://"$profile" --convert-to xls --outdir "$here" "$here/formats-1904.fods"
