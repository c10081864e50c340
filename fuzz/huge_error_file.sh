#!/usr/bin/env bash
# An error file of a few GiB, too big for the test suite: compiler chatter fed
# through a FIFO (nothing of it is stored), one error line at its very end.
# Prints the time the run took and its peak memory, which must not depend on
# the size. With --copy the annotated copy is written too (it needs the disk
# space of the whole file, in $TMPDIR).
#
#   fuzz/huge_error_file.sh [--copy] [GIB] [PROGRAM]
#
# GIB defaults to 4, PROGRAM to build/zav.
set -euo pipefail
cd "$(dirname "$0")/.."

copy=off
if [ "${1:-}" = "--copy" ]; then copy=on; shift; fi
gib=${1:-4}
program=$(realpath "${2:-build/zav}")
[ -x "$program" ] || { echo "no program at $program; build it first" >&2; exit 2; }

dir=$(mktemp -d "${TMPDIR:-/tmp}/zav-huge-XXXXXX")
trap '[ -n "${ZAV_KEEP:-}" ] || rm -rf "$dir"' EXIT
mkdir -p "$dir/e" "$dir/bin"
printf '#!/bin/sh\nexit 0\n' > "$dir/bin/QMAC"
chmod +x "$dir/bin/QMAC"
printf '.PAS true\n..O E:BIG\n..W %s\n' "$copy" > "$dir/CFG.DAT"
: > "$dir/prog.pas"
mkfifo "$dir/e/BIG"

# A writer holds the FIFO open from the start: a program that opened it before
# the generator did would otherwise read an empty file.
bytes=$((gib * 1024 * 1024 * 1024))
exec 3<>"$dir/e/BIG"
{ yes 'compiling unit 12345 of the program, nothing to report here....' | head -c "$bytes" || true
  echo; echo 'PROG.PAS(7,3): Error 3: late'; } >&3 &
exec 3>&-

cd "$dir"
start=$(date +%s.%N)
status=0
/usr/bin/time -f '%M' -o "$dir/peak" env ZAV_DRIVES="C=$dir;E=$dir/e" PATH="$dir/bin:/usr/bin:/bin" \
  "$program" /P- /RCFG prog.pas > "$dir/out" || status=$?
end=$(date +%s.%N)
wait
printf '%s GiB, copy %s: exit %s, %.1f s, peak %s KiB\n' "$gib" "$copy" "$status" \
  "$(echo "$end - $start" | bc)" "$(tail -1 "$dir/peak")"
[ "$status" = 1 ] && grep -q 'Macro file created for QEdit' "$dir/out"
