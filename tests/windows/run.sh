#!/usr/bin/env bash
# End-to-end tests of the Windows program under Wine, run as a user would run
# it: Wine's own cmd.exe as COMSPEC, small batch files as the compiler and as
# QMAC, and three drives of our own, each a fresh directory for every case:
#   D:  the source directory, the current directory of every run
#   E:  the work drive of the built-in file names
#   F:  a copy of the program, for the runs that need one
# Standard output and the files written are compared byte for byte with the
# files in fixtures/; what Wine's cmd says on standard error is not looked at.
#
#   bash tests/windows/run.sh build-win/zav.exe
set -u

if [ $# -ne 1 ] || [ ! -f "$1" ]; then
    echo "usage: run.sh PATH/TO/zav.exe" >&2
    exit 2
fi
command -v wine >/dev/null || { echo "run.sh: wine is not installed" >&2; exit 2; }

ZAV_EXE=$(realpath "$1")
FIXTURES=$(dirname "$(realpath "$0")")/fixtures
WORK=$(mktemp -d)
CASE=$WORK/case
passed=0
failed=0

export WINEDEBUG=-all
export WINEPREFIX=$WORK/prefix
# No .NET and no HTML engine: nothing to offer to install in a new prefix.
export WINEDLLOVERRIDES="mscoree=;mshtml="
export LC_ALL=C

finish() {
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    rm -rf "$WORK"
}
trap finish EXIT

# The Windows name of a host path, on Wine's drive Z: (the host root).
windows_name() { printf 'Z:%s' "${1//\//\\}"; }

fresh_case() {
    rm -rf "$CASE"
    mkdir -p "$CASE/d" "$CASE/e" "$CASE/f" "$CASE/out"
    printf 'program prog; begin end.\r\n' > "$CASE/d/prog.pas"
}

# The compiler: it keeps its arguments in E:\ARGS.TXT and prints what
# E:\OUTPUT.TXT holds; the command line redirects that into the error file.
write_fake_tools() {
    printf '@echo off\r\necho %%*>E:\\ARGS.TXT\r\ntype E:\\OUTPUT.TXT\r\n' > "$CASE/d/tpc.bat"
    # QMAC keeps the macro source it is handed, which ZAV deletes afterwards.
    printf '@echo off\r\ncopy %%2 E:\\HANDED.TXT >NUL\r\necho QMAC ran\r\n' > "$CASE/d/qmac.bat"
}

# Runs the program (or, with a Windows name, a copy of it) in D:\ with the
# given parameters; standard output goes to out/stdout, the exit code to $rc.
zav() {
    local program=$1
    shift
    (cd "$CASE/d" && wine "$program" "$@" </dev/null >"$CASE/out/stdout" 2>"$CASE/out/stderr")
    rc=$?
}

pass() { passed=$((passed + 1)); }
fail() {
    failed=$((failed + 1))
    echo "FAIL: $current: $*"
}

expect_rc() { [ "$rc" -eq "$1" ] && pass || fail "exit code $rc, expected $1"; }

# The file's bytes against a fixture; on a difference both are shown.
expect_bytes() {
    local actual=$1 fixture=$FIXTURES/$2
    if [ ! -f "$actual" ]; then
        fail "$actual was not written"
    elif cmp -s "$actual" "$fixture"; then
        pass
    else
        fail "$(basename "$actual") differs from fixtures/$2:"
        diff <(cat -A "$fixture") <(cat -A "$actual") | head -20
    fi
}

# The file's bytes against a text with backslash escapes (\r, \n, \a, \\).
expect_text() {
    local actual=$1 text=$2
    printf '%b' "$text" > "$WORK/expected"
    if [ -f "$actual" ] && cmp -s "$actual" "$WORK/expected"; then
        pass
    else
        fail "$(basename "$actual") is not '$text'"
        [ -f "$actual" ] && cat -A "$actual" | head -5
    fi
}

expect_missing() { [ ! -e "$1" ] && pass || fail "$(basename "$1") was left behind"; }

wine cmd /c exit </dev/null >/dev/null 2>&1  # the first start creates the prefix
[ -d "$WINEPREFIX/dosdevices" ] || { echo "run.sh: wine could not set up a prefix" >&2; exit 2; }
ln -sfn "$CASE/d" "$WINEPREFIX/dosdevices/d:"
ln -sfn "$CASE/e" "$WINEPREFIX/dosdevices/e:"
ln -sfn "$CASE/f" "$WINEPREFIX/dosdevices/f:"

# ---- The usage screen and the defaults listing -------------------------------

current="help screen"
fresh_case
zav "$ZAV_EXE"
expect_rc 0
expect_bytes "$CASE/out/stdout" help.out

# A switch error: the Error, the pause, then the usage screen.
current="switch error"
fresh_case
zav "$ZAV_EXE" /X prog.pas
expect_rc 129
expect_bytes "$CASE/out/stdout" switch-error.out

# The ruler in the code page's line character, the pause between the pages
# passed at once, since standard input is no console.
current="defaults listing"
fresh_case
zav "$ZAV_EXE" /S
expect_rc 0
expect_bytes "$CASE/out/stdout" defaults.out

# ---- Compile runs --------------------------------------------------------------

current="compile run with an error"
fresh_case
write_fake_tools
printf 'Turbo Pascal  Version 7.0\r\nPROG.PAS(12,5): Error 3: Unknown identifier.\r\n' > "$CASE/e/OUTPUT.TXT"
zav "$ZAV_EXE" /B prog.pas
expect_rc 1
expect_bytes "$CASE/out/stdout" compile.out
expect_text "$CASE/e/ARGS.TXT" '/q    D:\\PROG.PAS   \r\n'
expect_bytes "$CASE/e/ERRORS.LST" errors.lst
expect_bytes "$CASE/e/HANDED.TXT" macro-source.txt
expect_missing "$CASE/e/ERRORS.\$\$\$"
expect_missing "$CASE/e/\$ZAV\$.TMP"

# The extension is guessed from the files there; without an error line the
# old macro file is left empty.
current="compile run without an error"
fresh_case
write_fake_tools
printf 'Turbo Pascal  Version 7.0\r\n' > "$CASE/e/OUTPUT.TXT"
printf 'an old macro file' > "$CASE/e/ERRORS.MAC"
zav "$ZAV_EXE" prog
expect_rc 0
expect_text "$CASE/out/stdout" 'tpc /q    D:\\PROG.PAS   >E:ERRORS.LST\r\n\r\n'
[ -f "$CASE/e/ERRORS.MAC" ] && [ ! -s "$CASE/e/ERRORS.MAC" ] && pass || fail "ERRORS.MAC is not empty"

# COMSPEC is set in the Windows environment, which a cmd.exe in between gives.
current="interpreter that cannot be started"
fresh_case
write_fake_tools
(cd "$CASE/d" && wine cmd /c "set COMSPEC=C:\\NO\\SUCH.EXE&& $(windows_name "$ZAV_EXE") prog.pas" \
    </dev/null >"$CASE/out/stdout" 2>"$CASE/out/stderr")
rc=$?
expect_rc 129
expect_bytes "$CASE/out/stdout" no-interpreter.out

# ---- The configuration file ----------------------------------------------------

# /R with no name finds ZAV.DAT beside the program, not being in D:\.
current="configuration file beside the program"
fresh_case
write_fake_tools
cp "$ZAV_EXE" "$CASE/f/ZAV.EXE"
cp "$FIXTURES/zav.dat" "$CASE/f/ZAV.DAT"
printf 'PROG.PAS 4 x\r\n' > "$CASE/e/OUTPUT.TXT"
zav 'F:\ZAV.EXE' /R /B- prog.pas
expect_rc 1
expect_bytes "$CASE/out/stdout" config-compile.out
expect_bytes "$CASE/e/OTHER.LST" config-errors.lst

# Along PATH a directory of the name is passed over; the file in the next
# entry is taken, under the name as formed from the entry.
current="configuration file along PATH"
fresh_case
write_fake_tools
mkdir -p "$CASE/f/A/ZAV.DAT" "$CASE/f/B"
cp "$FIXTURES/zav.dat" "$CASE/f/B/ZAV.DAT"
printf 'PROG.PAS 4 x\r\n' > "$CASE/e/OUTPUT.TXT"
(cd "$CASE/d" && wine cmd /c "set PATH=F:\\A;F:\\B&& $(windows_name "$ZAV_EXE") /R /B- prog.pas" \
    </dev/null >"$CASE/out/stdout" 2>"$CASE/out/stderr")
rc=$?
expect_rc 1
sed 's/F:\\ZAV.DAT/F:\\B\\ZAV.DAT/' "$FIXTURES/config-compile.out" > "$WORK/expected-path"
cmp -s "$CASE/out/stdout" "$WORK/expected-path" && pass || fail "$(head -1 "$CASE/out/stdout")"

current="configuration file not found"
fresh_case
zav "$ZAV_EXE" /RNONE.DAT /P- prog.pas
expect_rc 129
expect_text "$CASE/out/stdout" 'ZAV Error:  NONE.DAT cannot be found\r\n\a'

# ---- /C and the configured copy ------------------------------------------------

current="configured copy"
fresh_case
cp "$ZAV_EXE" "$CASE/f/ZAV.EXE"
cp "$FIXTURES/zav.dat" "$CASE/d/ZAV.DAT"
zav "$ZAV_EXE" '/CF:\ZAV.EXE'
expect_rc 0
expect_text "$CASE/out/stdout" 'ZAV:  Reading configuration from D:\\ZAV.DAT\r\nZAV:  New defaults written to F:\\ZAV.EXE\r\n'
[ "$(stat -c %s "$CASE/f/ZAV.EXE")" -eq "$(stat -c %s "$ZAV_EXE")" ] && pass || fail "the copy changed its size"
cmp -s "$CASE/f/ZAV.EXE" "$ZAV_EXE" && fail "the copy was not changed" || pass
zav 'F:\ZAV.EXE' /S
expect_rc 0
expect_bytes "$CASE/out/stdout" configured-defaults.out
zav 'F:\ZAV.EXE' /H
expect_rc 0
expect_bytes "$CASE/out/stdout" configured-help.out

# The running program is in use: it is not written, and that is an Error.
current="configuring the running program"
fresh_case
cp "$ZAV_EXE" "$CASE/f/ZAV.EXE"
cp "$FIXTURES/zav.dat" "$CASE/f/ZAV.DAT"
zav 'F:\ZAV.EXE' /C /P-
expect_rc 129
expect_text "$CASE/out/stdout" 'ZAV:  Reading configuration from F:\\ZAV.DAT\r\nZAV Error:  I/O problem while attempting to write F:\\ZAV.EXE\r\n\a'
cmp -s "$CASE/f/ZAV.EXE" "$ZAV_EXE" && pass || fail "the running program was changed"

# ---- The key wait on a console -------------------------------------------------

# Wine gives a program on a terminal a console; tmux is that terminal. A cursor
# key sends several bytes, and all of them go with the wait.
current="key wait on a console"
if command -v tmux >/dev/null; then
    fresh_case
    screen() { tmux -L "$TMUX_SOCKET" capture-pane -p -t zav; }
    await() {
        for _ in $(seq 100); do
            screen | grep -q "$1" && return 0
            sleep 0.2
        done
        return 1
    }
    TMUX_SOCKET=zav-wine-$$
    tmux -L "$TMUX_SOCKET" new-session -d -s zav -x 200 -y 60 \
        "cd '$CASE/d' && wine '$ZAV_EXE' /S; echo \"ZAV ENDED \$?\"; sleep 60"
    await 'Press any key to continue' && pass || fail "no prompt"
    sleep 1
    screen | grep -q 'ZAV ENDED' && fail "did not wait for a key" || pass
    tmux -L "$TMUX_SOCKET" send-keys -t zav Left
    await 'ZAV ENDED 0' && pass || fail "the key did not end the wait"
    screen | grep -q 'Press any key' && fail "the prompt was not blanked" || pass
    screen | grep -q '\[D' && fail "part of the cursor key was left over" || pass
    tmux -L "$TMUX_SOCKET" kill-server
else
    echo "SKIP: $current: tmux is not installed"
fi

echo "windows: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
