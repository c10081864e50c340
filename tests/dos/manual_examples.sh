#!/usr/bin/env bash
# Every example of ZAV.DOC, run as written in DOSBox from the layout of the
# release. The unpacked archive is C:\ZAV, set up as the manual's SETTING UP
# says: its PATH line, E: a drive of its own, QMAC in C:\QEDIT (a batch file
# that keeps the macro source as the macro file) and the compiler in
# C:\TP\BIN (TPC.COM, which prints Turbo Pascal's messages for
# C:\WORK\PROG.PAS). The examples are the manual's lines "C:\DIR>COMMAND", in
# the order it gives them (the steps of SETTING UP among them), each run in
# its directory; the configuration lines of EXAMPLES (..1 ...) are the file
# C:\WORK\MY.DAT that the text before them names. A run of ZAV, or of a copy
# of it, ends without an Error: exit code 0, or 1 for errors found.
#
#   bash tests/dos/manual_examples.sh TOOLS PACKAGE-WORK
#
# TOOLS is build-dos/tests/dos; PACKAGE-WORK the directory in which
# package.sh --make unpacked the archive (its tree/).
set -u

HERE=$(dirname "$(realpath "$0")")
# shellcheck source=tests/dos/batch.sh
. "$HERE/batch.sh"

[ $# -eq 2 ] && [ -d "$1" ] && [ -d "$2/tree/BIN" ] || usage
need_dosbox
TOOLS=$(realpath "$1")
WORK=$(realpath "$2")/manual-examples
MANUAL=$(realpath "$2")/tree/DOC/ZAV/ZAV.DOC
current=manual-examples
OUT=$WORK/c/OUT
SCRATCH=$WORK

rm -rf "$WORK"
mkdir -p "$WORK/c/WORK" "$WORK/c/TP/BIN" "$WORK/c/QEDIT" "$WORK/e"
cp -r "$(realpath "$2")/tree" "$WORK/c/ZAV"
cp "$TOOLS/TPC.COM" "$WORK/c/TP/BIN/"
printf '@echo off\r\necho QMAC ran\r\ncopy %%2 %%1 >NUL\r\n' > "$WORK/c/QEDIT/QMAC.BAT"
printf 'program prog; begin end.\r\n' > "$WORK/c/WORK/PROG.PAS"
cp "$HERE/messages/TP.TXT" "$WORK/e/OUTPUT.TXT"

# The manual's lines without their indentation and CRs.
text=$(tr -d '\r' < "$MANUAL" | sed 's/^ *//')
examples=$(sed -n '/^EXAMPLES$/,/^NOTES$/p' <<<"$text")
grep -q 'C:\\WORK\\MY.DAT' <<<"$examples" || fail "the examples name no C:\\WORK\\MY.DAT"
grep '^\.\.' <<<"$examples" | sed 's/$/\r/' > "$WORK/c/WORK/MY.DAT"
path=$(grep -m1 '^SET PATH=' <<<"$text")
[ -n "$path" ] || fail "the manual gives no PATH line"

start_batch "$TOOLS"
mount_drive e "$WORK/e"
line "$path"
# The runs of ZAV are C:\OUT\Nn.OUT; their commands are kept beside.
n=0
while IFS= read -r example; do
    prompt=${example%%>*}
    command=${example#*>}
    line "${prompt:0:2}"
    line "cd ${prompt:2}"
    if [[ $command == ZAV* ]]; then
        n=$((n + 1))
        printf '%s\n' "$example" > "$WORK/N$n.TXT"
        run "N$n" "$command"
    else
        line "$command"
    fi
done < <(grep -E '^[A-Z]:\\[^> ]*>' <<<"$text")
[ "$n" -gt 0 ] || fail "the manual gives no example that runs ZAV"
run_batch || exit 1

for ((i = 1; i <= n; i++)); do
    example=$(cat "$WORK/N$i.TXT")
    rc=$(tr -d ' \r\n' < "$OUT/N$i.RC" 2>/dev/null)
    case $rc in
    0 | 1) ;;
    *) fail "$example: exit code ${rc:-unknown}" ;;
    esac
    if grep -q 'ZAV Error' "$OUT/N$i.OUT" 2>/dev/null; then
        fail "$example: $(grep -m1 'ZAV Error' "$OUT/N$i.OUT" | tr -d '\r')"
    fi
done
[ "$failed" -eq 0 ] && echo "manual examples: the $n runs of ZAV ran as ZAV.DOC gives them"
[ "$failed" -eq 0 ]
