#!/usr/bin/env bash
# Checks that each file is text a DOS user can read: lines that end with CR
# LF (no LF or CR alone, the last line ended too), at most 79 characters a
# line, so that none wraps on a screen of 80 columns, and bytes of code page
# 437 only: printable ASCII or a character of the upper half, no control
# character or tab, and no UTF-8 sequence (text never turned into the code
# page).
#
#   bash tests/dos/dos_text.sh FILE...
set -u
export LC_ALL=C

[ $# -gt 0 ] || { echo "usage: dos_text.sh FILE..." >&2; exit 2; }
failed=0
fail() {
    failed=$((failed + 1))
    echo "FAIL: $*"
}

# The first few line numbers that grep's options and pattern pick.
lines_with() { grep -n "$@" | head -5 | cut -d: -f1 | tr '\n' ' '; }

for file in "$@"; do
    if [ ! -s "$file" ]; then
        fail "$file is empty or missing"
        continue
    fi
    [ "$(tail -c 2 "$file" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "$file: the last line does not end with CR LF"
    found=$(lines_with -av $'\r$' "$file")
    [ -z "$found" ] || fail "$file: lines ending with LF alone: $found"
    found=$(lines_with -aP '\r.' "$file")
    [ -z "$found" ] || fail "$file: CR alone within lines: $found"
    found=$(awk '{ sub(/\r$/, "") } length($0) > 79 { printf "%d (%d) ", NR, length($0) }' "$file" | cut -d' ' -f1-10)
    [ -z "$found" ] || fail "$file: lines longer than 79 characters (line and length): $found"
    found=$(lines_with -aP '[\x00-\x09\x0b\x0c\x0e-\x1f\x7f]' "$file")
    [ -z "$found" ] || fail "$file: control characters in lines: $found"
    found=$(lines_with -aP '[\xc2-\xf4][\x80-\xbf]' "$file")
    [ -z "$found" ] || fail "$file: UTF-8 in lines: $found"
done
[ "$failed" -eq 0 ]
