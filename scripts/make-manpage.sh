#!/bin/sh
# Writes the manual page tessara(1) to standard output from the program's own help texts
# (`tessara --help` and `tessara COMMAND --help`), so that the page always says what the program
# says. Usage: make-manpage.sh PATH/TO/tessara VERSION DATE
set -eu
program=$1
version=$2
date=$3

# One help text to man(7) requests. Lines of the form "  -x, --long VALUE   description" (the
# description at column 26) become tagged paragraphs; deeper indented lines inside one keep their
# line breaks; "Usage:" lines and their continuations are kept as they are; other lines are text,
# a blank line ends a paragraph.
to_roff() {
    awk -v heading="${1:-}" '
    function esc(s) {
        gsub(/\\/, "\\e", s)
        if (s ~ /^[.'"'"']/) s = "\\&" s
        return s
    }
    function dashes(s) { gsub(/-/, "\\-", s); return s }
    function endnf() { if (nf) { print ".fi"; nf = 0 } }
    BEGIN { nf = 0; inusage = 0; intag = 0 }
    /^Usage: / || (inusage && /^       [^ ]/) {
        if (!inusage) { print ".PP"; print ".nf" }
        inusage = 1
        line = $0; sub(/^Usage: /, "", line); sub(/^       /, "", line)
        print ".B " dashes(esc(line))
        next
    }
    inusage { print ".fi"; inusage = 0; if (heading != "") print heading }
    /^$/ { endnf(); intag = 0; print ".PP"; next }
    /^  [^ ]/ || /^      -/ {
        # an option or operand: the tag up to two spaces before its description
        endnf()
        line = substr($0, 3)
        sub(/^ +/, "", line)
        tag = line; body = ""
        if (match(line, /  +[^ ]/)) { tag = substr(line, 1, RSTART - 1); body = substr(line, RSTART + RLENGTH - 1) }
        sub(/^ +/, "", tag)
        print ".TP"
        print ".B " dashes(esc(tag))
        if (body != "") print esc(body)
        intag = 1
        next
    }
    intag && /^                           / {
        # deeper than the description column: a table inside the description
        if (!nf) { print ".nf"; nf = 1 }
        line = substr($0, 26)
        print esc(line)
        next
    }
    intag && /^                         [^ ]/ {
        endnf()
        line = substr($0, 26)
        print esc(line)
        next
    }
    { endnf(); intag = 0; line = $0; sub(/^ +/, "", line); print esc(line) }
    END { endnf(); if (inusage) print ".fi" }
    '
}

cat <<HEAD
.\" Made by make-manpage.sh from the program's help texts; do not edit.
.TH TESSARA 1 "$date" "tessara $version" "User Commands"
.SH NAME
tessara \- encode texts into QR Code symbols, one at a time or pages of them from a workbook
.SH SYNOPSIS
HEAD
"$program" --help | to_roff ".SH DESCRIPTION"
for command in $("$program" --help | awk '/^Commands:/ { on = 1; next } on && /^  [a-z]/ { print $1 } on && /^$/ { exit }'); do
    echo ".SH \"TESSARA $(echo "$command" | tr '[:lower:]' '[:upper:]')\""
    "$program" "$command" --help | to_roff
done
cat <<TAIL
.SH FILES
.TP
.B SetInfo.ini
The windows' settings, in the working folder (see \-\-workdir and \-\-user-data).
.TP
.B Image/BackGrond.jpg, Image/logo.png
The background picture and the logo of the main window, in the working folder.
.SH "SEE ALSO"
.BR qrencode (1),
.BR zbarimg (1)
TAIL
