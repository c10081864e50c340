#!/usr/bin/env bash
# ZAV.EXE's own memory and file, in DOSBox. Error files of several 64 KB
# blocks, which it reads and writes in blocks held beyond its segment and
# scans with the byte searches of its bulk pass: the annotated copy is the
# error file with DOS line ends and the error lines marked, byte for byte,
# and the jump macros name each error's line, with LF lines and CR LF lines,
# the copy on and off. A compiler that stays in memory behind the program:
# the run ends with an Error instead of using memory that is no longer its
# own. A copy of the program whose configuration block is damaged: an Error,
# nothing run.
#
#   bash tests/dos/program_memory.sh build-dos/ZAV.EXE build-dos/tests/dos
set -u

if [ $# -ne 2 ] || [ ! -f "$1" ] || [ ! -d "$2" ]; then
    echo "usage: program_memory.sh PATH/TO/ZAV.EXE DIRECTORY-OF-THE-TEST-TOOLS" >&2
    exit 2
fi
command -v dosbox >/dev/null || { echo "program_memory.sh: dosbox is not installed" >&2; exit 2; }

ZAV_EXE=$(realpath "$1")
TOOLS=$(realpath "$2")
HERE=$(dirname "$(realpath "$0")")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failed=0
fail() { echo "FAIL: $current: $*"; failed=$((failed + 1)); }
mark=$(printf '\377')

# About 230 KB of compiler lines: other units' messages (digits, but not
# after PROG.PAS), lines that name PROG.PAS with no digit after it, and eight
# error lines spread through the file, the last one its last line. The
# error lines go in a file of their own: line number, row, column.
awk -v errors="$WORK/errors.txt" 'BEGIN {
    n = split("417 1020 1500 2043 2100 2999 3333 3600", at, " ")
    for (i = 1; i <= n; ++i) wanted[at[i]] = 1
    for (line = 1; line <= 3600; ++line) {
        if (line in wanted) {
            row = line % 700 + 1; col = line % 60 + 1
            printf "PROG.PAS(%d,%d): Error 3: Unknown identifier.\n", row, col
            printf "%d %d %d\n", line, row, col > errors
        } else if (line % 11 == 0) {
            printf "Compiling PROG.PAS against the units it uses, none of them changed since\n"
        } else {
            printf "UNIT%04d.PAS(%d,%d): Warning 1: Variable declared but never used in Read%d\n", line, line % 97, line % 13, line
        }
    }
}' > "$WORK/lf.txt"
sed 's/$/\r/' "$WORK/lf.txt" > "$WORK/crlf.txt"
# The copy: DOS line ends, and the mark before each error's row and column.
sed "s/^PROG\.PAS(\([0-9]*\),\([0-9]*\))/PROG.PAS($mark\1,$mark\2)/; s/$/\r/" "$WORK/lf.txt" > "$WORK/annotated.txt"

# A case: the error file as the compiler (TPC.COM) writes it, the built-in
# configuration, and QMAC keeping the macro source as the macro file.
cases=()
new_case() {
    current=$1
    cases+=("$1")
    local dir=$WORK/$1
    mkdir -p "$dir/d" "$dir/e"
    printf 'program prog; begin end.\r\n' > "$dir/d/PROG.PAS"
    cp "$TOOLS/TPC.COM" "$dir/d/"
    printf '@echo off\r\ncopy %%2 %%1 >NUL\r\n' > "$dir/d/QMAC.BAT"
    [ -n "${2:-}" ] && cp "$2" "$dir/e/OUTPUT.TXT"
    {
        printf 'mount -u d >NUL\r\nmount d %s >NUL\r\n' "$dir/d"
        printf 'mount -u e >NUL\r\nmount e %s >NUL\r\n' "$dir/e"
        printf 'd:\r\n%s /B %s prog.pas >C:\\%s.OUT\r\n' "${4:-C:\ZAV.EXE}" "${3:-}" "$1"
        printf 'call C:\\RC.BAT %s\r\n' "$1"
    } >> "$WORK/c/CASES.BAT"
}

mkdir -p "$WORK/c"
cp "$ZAV_EXE" "$WORK/c/ZAV.EXE"
# RC.BAT NAME notes the exit code of the run before it, 1, 129 or another, in
# C:\NAME.RC (an errorlevel test is "this code or higher").
printf '@echo off\r\nif errorlevel 130 goto other\r\nif errorlevel 129 goto error\r\nif errorlevel 2 goto other\r\nif errorlevel 1 goto one\r\n:other\r\necho other >C:\\%%1.RC\r\ngoto end\r\n:one\r\necho 1 >C:\\%%1.RC\r\ngoto end\r\n:error\r\necho 129 >C:\\%%1.RC\r\n:end\r\n' > "$WORK/c/RC.BAT"
printf '@echo off\r\n' > "$WORK/c/CASES.BAT"
new_case LF "$WORK/lf.txt"
new_case CRLF "$WORK/crlf.txt"
new_case COPYOFF "$WORK/crlf.txt" /W-
new_case RESIDENT
cp "$TOOLS/TSR.COM" "$WORK/RESIDENT/d/TPC.COM"
# The copy in D: with one byte of its block's marker changed.
new_case DAMAGED "$WORK/lf.txt" "" 'D:\ZAV.EXE'
marker=$(grep -abo 'PATCH AREA>' "$ZAV_EXE" | tail -1 | cut -d: -f1)
cp "$ZAV_EXE" "$WORK/DAMAGED/d/ZAV.EXE"
printf 'p' | dd of="$WORK/DAMAGED/d/ZAV.EXE" bs=1 seek="$marker" conv=notrunc status=none
printf 'exit\r\n' >> "$WORK/c/CASES.BAT"

SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 300 \
    dosbox -conf "$HERE/dosbox.conf" -c "mount c $WORK/c" -c "c:" -c "CASES.BAT" >"$WORK/dosbox.log" 2>&1 \
    || { current=dosbox; fail "DOSBox ended with $?"; }

expect_rc() { [ "$(tr -d ' \r\n' < "$WORK/c/$current.RC" 2>/dev/null)" = "$1" ] || fail "exit code $(cat "$WORK/c/$current.RC" 2>/dev/null), expected $1"; }

# Each error's jump macro, with the line that it stands on in the file the
# macros name, and its row and column.
expect_macros() {
    local key line row col
    key=0
    while read -r line row col; do
        key=$((key + 1))
        grep -aqF "@$key MacroBegin NextWindow BegLine GotoLine \"$line\" Return MakeCtrOfScreen PrevWindow BegLine GotoLine \"$row\" Return GotoColumn \"$col\" Return" \
            "$WORK/$current/e/ERRORS.MAC" || fail "no jump macro $key to line $line, row $row, column $col"
    done < "$WORK/errors.txt"
}

for current in LF CRLF; do
    expect_rc 1
    cmp -s "$WORK/$current/e/ERRORS.LST" "$WORK/annotated.txt" || fail "the annotated copy differs from the error file with its errors marked"
    expect_macros
done

current=COPYOFF
expect_rc 1
cmp -s "$WORK/COPYOFF/e/ERRORS.LST" "$WORK/crlf.txt" || fail "the error file changed without the copy"
expect_macros

current=RESIDENT
expect_rc 129
grep -aq 'ZAV Error:  The command left a program in memory; too little is left for ZAV to go on' "$WORK/c/RESIDENT.OUT" \
    || fail "no Error for the compiler that stayed in memory"

current=DAMAGED
expect_rc 129
grep -aq "ZAV Error:  The program's file is damaged: its built-in defaults are missing; install it again" \
    "$WORK/c/DAMAGED.OUT" || fail "no Error for the damaged block"
[ ! -e "$WORK/DAMAGED/e/ERRORS.LST" ] || fail "the damaged program ran the compiler"

echo "dos: ${#cases[@]} cases of the program's memory and file, $failed failures"
[ "$failed" -eq 0 ]
