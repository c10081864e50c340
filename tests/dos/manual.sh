#!/usr/bin/env bash
# The manual as DOS text: DOS text (dos_text.sh), and the whole manual page,
# every section heading of the page a line of its own.
#
#   bash tests/dos/manual.sh ZAV.DOC doc/zav.1
set -u
[ $# -eq 2 ] && [ -f "$2" ] || { echo "usage: manual.sh ZAV.DOC MANUAL-PAGE" >&2; exit 2; }
failed=0
bash "$(dirname "$0")/dos_text.sh" "$1" || failed=1
while read -r heading; do
    heading=${heading//\"/}
    grep -qxF "$heading"$'\r' "$1" 2>/dev/null || { echo "FAIL: $1 has no section $heading"; failed=1; }
done < <(sed -n 's/^\.SH //p' "$2")
[ "$failed" -eq 0 ]
