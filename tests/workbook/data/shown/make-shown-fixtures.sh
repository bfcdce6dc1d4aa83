#!/bin/sh
# Rebuilds the fixtures of the shown-numbers test: corpus.xlsx (written by make-shown-corpus.py),
# the same saved by LibreOffice as .xlsx, .xls, .ods and .fods, and LibreOffice's CSV of each,
# saved "as shown", under en-US and zh-CN (<file>.<locale>.csv). Run it from anywhere, as root
# when packages or locales are missing. LibreOffice takes its locale from the environment, not from
# the filter's language token.
set -eu
cd "$(dirname "$0")"

if ! command -v soffice >/dev/null || ! /usr/bin/python3 -c 'import xlsxwriter' 2>/dev/null; then
    apt-get install -y libreoffice-calc-nogui python3-xlsxwriter locales
fi
for locale in en_US zh_CN; do
    if ! locale -a | grep -qi "^$locale.utf-\?8$"; then
        sed -i "s/^# *\($locale.UTF-8 UTF-8\)/\1/" /etc/locale.gen
        grep -q "^$locale.UTF-8 UTF-8" /etc/locale.gen || echo "$locale.UTF-8 UTF-8" >>/etc/locale.gen
        locale-gen
    fi
done

# A fresh profile for every run of LibreOffice, so that no setting of an earlier one counts.
convert() { # locale filter file
    profile=$(mktemp -d /tmp/lo-shown-XXXXXX)
    LANG=$1.UTF-8 LC_ALL=$1.UTF-8 soffice --headless "-env:UserInstallation=file://$profile" \
        --convert-to "$2" --outdir "$work" "$3" >/dev/null
    rm -rf "$profile"
}

work=$(mktemp -d /tmp/shown-fixtures-XXXXXX)
/usr/bin/python3 make-shown-corpus.py corpus.xlsx
# LibreOffice's own files, converted under en-US.
convert en_US xlsx corpus.xlsx && mv "$work/corpus.xlsx" libreoffice.xlsx
convert en_US xls corpus.xlsx && mv "$work/corpus.xls" libreoffice.xls
convert en_US ods corpus.xlsx && mv "$work/corpus.ods" libreoffice.ods
convert en_US fods corpus.xlsx && mv "$work/corpus.fods" libreoffice.fods

# Separator 44 (,), quote 34 ("), UTF-8 (76), from line 1, language 1033, quoted fields not as
# text, special numbers detected, cell contents saved as shown (the ninth token), formulas not
# saved, spaces kept.
FILTER='csv:Text - txt - csv (StarCalc):44,34,76,1,,1033,false,true,true,false,false'
for file in corpus.xlsx libreoffice.xlsx libreoffice.xls libreoffice.ods libreoffice.fods; do
    for locale in en_US zh_CN; do
        cp "$file" "$work/in.${file##*.}"
        convert "$locale" "$FILTER" "$work/in.${file##*.}"
        mv "$work/in.csv" "$file.$locale.csv"
    done
done
rm -rf "$work"
soffice --version >libreoffice-version.txt
