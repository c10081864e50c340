#!/usr/bin/env bash
# The manual as DOS text: DOS text (dos_text.sh), every section heading of the
# page's text for DOS a line of its own, and nothing of the other hosts: no
# shell, no signals, no drive mapping, no build tools.
#
#   bash tests/dos/manual.sh ZAV.DOC doc/zav.1
set -u
[ $# -eq 2 ] && [ -f "$2" ] || { echo "usage: manual.sh ZAV.DOC MANUAL-PAGE" >&2; exit 2; }
failed=0
bash "$(dirname "$0")/dos_text.sh" "$1" || failed=1
while read -r heading; do
    heading=${heading//\"/}
    grep -qxF "$heading"$'\r' "$1" 2>/dev/null || { echo "FAIL: $1 has no section $heading"; failed=1; }
done < <(awk -v dos=1 -f "$(dirname "$0")/../support/host_manual.awk" "$2" | sed -n 's/^\.SH //p')
found=$(grep -n -E 'POSIX|sh\(1\)|/bin/sh|XDG_RUNTIME_DIR|ZAV_DRIVES|SIG[A-Z]+|signal|cmake|umask|symbolic link' "$1" | head -5)
[ -z "$found" ] || { echo "FAIL: $1 speaks of the other hosts:"; echo "$found"; failed=1; }
[ "$failed" -eq 0 ]
