#!/usr/bin/env bash
# End-to-end tests of the Windows program under Wine, run as a user would run
# it: Wine's own cmd.exe as COMSPEC, small batch files as the compiler and as
# QMAC, and three drives of our own, each a fresh directory for every case:
#   D:  the source directory, the current directory of every run
#   E:  the work drive of the built-in file names
#   F:  a copy of the program, for the runs that need one
# Where a batch file cannot do what a case needs (wait, hold a named object,
# show the arguments it was given), tools/helper.cpp does it, named by
# ZAV_WINE_HELPER (CTest sets it); without it those cases are skipped.
# Standard output and the files written are compared byte for byte with the
# files in fixtures/; what Wine's cmd says on standard error is not looked at.
#
#   bash tests/windows/run.sh ZAV.EXE                 every case, in a Wine prefix of its own
#   bash tests/windows/run.sh --prefix WORK           make the Wine prefix WORK/prefix
#   bash tests/windows/run.sh --case CASE ZAV.EXE WORK    one case, in that prefix
#   bash tests/windows/run.sh --end WORK              stop its Wine server, remove the prefix
#   bash tests/windows/run.sh --list                  the names of the cases
#
# The cases of one prefix run one at a time, since its drives are theirs
# while they run. CTest makes the prefix once, runs each case as a test of
# its own, and removes the prefix at the end (tests/windows/CMakeLists.txt).
# A case exits with 0 when it passed, 1 when it failed, 77 when it could not
# be run here.
set -u

FIXTURES=$(dirname "$(realpath "$0")")/fixtures

usage() {
    sed -n 's/^#   bash /usage: bash /p' "$0" >&2
    exit 2
}

export WINEDEBUG=-all
# No .NET and no HTML engine: nothing to offer to install in a new prefix.
export WINEDLLOVERRIDES="mscoree=;mshtml="
export LC_ALL=C
# Where the helper, run as a compiler, writes the arguments it was given.
export ZAV_TEST_ARGS='D:\ARGS.TXT'

# The Windows name of a host path, on Wine's drive Z: (the host root).
windows_name() { printf 'Z:%s' "${1//\//\\}"; }

# ---- What every case uses ------------------------------------------------------

# A case directory with fresh drives D:, E: and F:, linked into the prefix.
fresh_case() {
    CASE=$WORK/cases/$current
    rm -rf "$CASE"
    mkdir -p "$CASE/d" "$CASE/e" "$CASE/f" "$CASE/out"
    printf 'program prog; begin end.\r\n' > "$CASE/d/prog.pas"
    for drive in d e f; do
        ln -sfn "$CASE/$drive" "$WINEPREFIX/dosdevices/$drive:"
    done
}

# The compiler: it keeps its arguments in E:\ARGS.TXT and prints what
# E:\OUTPUT.TXT holds; the command line redirects that into the error file.
write_fake_tools() {
    printf '@echo off\r\necho %%*>E:\\ARGS.TXT\r\ntype E:\\OUTPUT.TXT\r\n' > "$CASE/d/tpc.bat"
    # QMAC keeps the macro source it is handed, which ZAV deletes afterwards,
    # and builds the macro file.
    printf '@echo off\r\ncopy %%2 E:\\HANDED.TXT >NUL\r\ncopy %%2 %%1 >NUL\r\necho QMAC ran\r\n' > "$CASE/d/qmac.bat"
}

# Another program holds the file (a Windows name) open with the sharing given
# (a sum of 1 reading, 2 writing, 4 deleting) until `release`, and then
# writes the line given, if any, at its end.
hold() {
    rm -f "$CASE/out/ready" "$CASE/out/release"
    wine "$ZAV_WINE_HOLD" "$1" "$2" "$(windows_name "$CASE/out/ready")" "$(windows_name "$CASE/out/release")" \
        ${3:+"$3"} </dev/null >/dev/null 2>&1 &
    holder=$!
    for _ in $(seq 600); do
        [ -e "$CASE/out/ready" ] && return 0
        sleep 0.1
    done
    fail "the file was never held"
}
release() {
    : > "$CASE/out/release"
    wait "$holder"
}

# Runs the program (or, with a Windows name, a copy of it) in D:\ with the
# given parameters; standard output goes to out/stdout, the exit code to $rc.
zav() {
    local program=$1
    shift
    (cd "$CASE/d" && wine "$program" "$@" </dev/null >"$CASE/out/stdout" 2>"$CASE/out/stderr")
    rc=$?
}

# The same through cmd.exe, with a command run before it (a `set`), so that
# the program finds the variable in its Windows environment.
zav_after() {
    local before=$1
    shift
    (cd "$CASE/d" && wine cmd /c "$before&& $(windows_name "$ZAV_EXE") $*" \
        </dev/null >"$CASE/out/stdout" 2>"$CASE/out/stderr")
    rc=$?
}

failed=0
fail() {
    failed=$((failed + 1))
    echo "FAIL: $current: $*"
}

# On a wrong exit code the run's console is shown, which tells what ended it.
expect_rc() {
    [ "$rc" -eq "$1" ] && return
    fail "exit code $rc, expected $1"
    local f
    for f in "$CASE/out/stdout" "$CASE/out/stderr"; do
        [ -s "$f" ] && { echo "--- $(basename "$f"):"; tail -n 20 "$f"; }
    done
    return 0
}

# The file's bytes against a fixture; on a difference both are shown.
expect_bytes() {
    local actual=$1 fixture=$FIXTURES/$2
    if [ ! -f "$actual" ]; then
        fail "$actual was not written"
    elif ! cmp -s "$actual" "$fixture"; then
        fail "$(basename "$actual") differs from fixtures/$2:"
        diff <(cat -A "$fixture") <(cat -A "$actual") | head -20
    fi
}

# The file's bytes against a text with backslash escapes (\r, \n, \a, \\).
expect_text() {
    local actual=$1 text=$2
    printf '%b' "$text" > "$CASE/out/expected"
    if [ ! -f "$actual" ] || ! cmp -s "$actual" "$CASE/out/expected"; then
        fail "$(basename "$actual") is not '$text'"
        [ -f "$actual" ] && cat -A "$actual" | head -5
    fi
}

expect_missing() { [ ! -e "$1" ] || fail "$(basename "$1") was left behind"; }

# The helper in D:, or 77 when there is none.
need_helper() {
    if [ ! -f "${ZAV_WINE_HELPER:-}" ]; then
        echo "SKIP: $current: ZAV_WINE_HELPER names no helper.exe"
        return 77
    fi
    cp "$ZAV_WINE_HELPER" "$CASE/d/helper.exe"
}

# A configuration in the given directory: the work files in the TMP directory
# (as README gives it for Windows) or, with a drive, there; the C compiler's
# command line as given.
write_config() {
    local dir=$1 place=$2 command=$3
    {
        printf 'ZAV configuration of a Wine case.\r\n'
        printf '..O %sERRORS.LST\r\n..M %sERRORS.MAC\r\n..T %s$ZAV$.TMP\r\n' "$place" "$place" "$place"
        printf '..C copy $T $M >NUL\r\n..L ON\r\n'
        printf ".C    '%s', 'error:', '.\$E:'\r\n" "$command"
    } > "$dir/ZAV.DAT"
}

# After a run with the helper as the C compiler: the macros made from its
# error line (copied to ERRORS.MAC in the given host directory), the echo of the
# command with the names as they are, and the arguments the helper got.
expect_helper_compiled() {
    local work=$1 echo=$2 arguments=$3
    expect_rc 1
    tr -d '\r' < "$CASE/out/stdout" | grep -qxF -- "$echo" || fail "no echo $echo in: $(head -3 "$CASE/out/stdout")"
    grep -q 'GotoLine "1"' "$work/ERRORS.MAC" 2>/dev/null || fail "no jump to row 1 in ERRORS.MAC"
    expect_text "$CASE/d/ARGS.TXT" "$arguments"
}

# Runs the program in D:\ in the background, its output in out/NAME; the
# process (Wine's, which is the program's) in $background.
zav_in_background() {
    local name=$1
    shift
    (cd "$CASE/d" && exec wine "$ZAV_EXE" "$@" </dev/null >"$CASE/out/$name" 2>"$CASE/out/$name.err") &
    background=$!
}

# Waits up to 30 s until the file holds the text.
await_text() {
    for _ in $(seq 300); do
        grep -qF -- "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# Waits up to 60 s for a process of ours to end, and ends it when it does not.
await_end() {
    for _ in $(seq 600); do
        kill -0 "$1" 2>/dev/null || { wait "$1" 2>/dev/null; return 0; }
        sleep 0.1
    done
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    return 1
}

# The compiler of the lock cases, for the built-in PAS command line. While
# D:\SLOW.TXT is there it takes it away, notes in D:\LOG.TXT when it starts
# and ends, and writes its error line after 4 s; otherwise it writes another at
# once, and notes that.
write_slow_compiler() {
    printf '%s\r\n' '@echo off' 'if exist D:\SLOW.TXT goto slow' 'echo second>>D:\LOG.TXT' \
        'echo PROG.PAS(3,1): Error 2: the second run.' 'goto end' ':slow' 'del D:\SLOW.TXT' \
        'echo first started>>D:\LOG.TXT' 'D:\helper.exe sleep 4000' \
        'echo PROG.PAS(9,9): Error 1: the late line of the first run.' 'echo first ended>>D:\LOG.TXT' \
        ':end' > "$CASE/d/tpc.bat"
    printf '@echo off\r\ncopy %%2 %%1 >NUL\r\n' > "$CASE/d/qmac.bat"
}

# Two runs of one work directory, the second named by the given parameters,
# started while the first one's compiler runs: the second one waits until that
# compiler has ended, and its error file holds its own line only.
expect_runs_take_turns() {
    : > "$CASE/d/SLOW.TXT"
    rm -f "$CASE/d/LOG.TXT"
    zav_in_background first prog.pas
    local first=$background
    if ! await_text "$CASE/d/LOG.TXT" 'first started'; then
        fail "the first run did not start its compiler: $(head -3 "$CASE/out/first")"
        await_end "$first"
        return
    fi
    (cd "$CASE/d" && timeout 60 wine "$ZAV_EXE" "$@" </dev/null >"$CASE/out/stdout" 2>"$CASE/out/stderr")
    rc=$?
    await_end "$first" || fail "the first run did not end"
    expect_rc 1
    expect_text "$CASE/d/LOG.TXT" 'first started\r\nfirst ended\r\nsecond\r\n'
}

# ---- The cases -----------------------------------------------------------------
# Each case is a function case_NAME, run in a fresh case directory.

case_help_screen() {
    zav "$ZAV_EXE"
    expect_rc 0
    expect_bytes "$CASE/out/stdout" help.out
}

# A switch error: the Error, the pause, then the usage screen.
case_switch_error() {
    zav "$ZAV_EXE" /X prog.pas
    expect_rc 129
    expect_bytes "$CASE/out/stdout" switch-error.out
}

# The ruler in the code page's line character, the pause between the pages
# passed at once, since standard input is no console.
case_defaults_listing() {
    zav "$ZAV_EXE" /S
    expect_rc 0
    expect_bytes "$CASE/out/stdout" defaults.out
}

case_compile_with_an_error() {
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
}

# The extension is guessed from the files there; without an error line the
# old macro file is left empty.
case_compile_without_an_error() {
    write_fake_tools
    printf 'Turbo Pascal  Version 7.0\r\n' > "$CASE/e/OUTPUT.TXT"
    printf 'an old macro file' > "$CASE/e/ERRORS.MAC"
    zav "$ZAV_EXE" prog
    expect_rc 0
    expect_text "$CASE/out/stdout" 'tpc /q    D:\\PROG.PAS   >E:ERRORS.LST\r\n\r\n'
    [ -f "$CASE/e/ERRORS.MAC" ] && [ ! -s "$CASE/e/ERRORS.MAC" ] || fail "ERRORS.MAC is not empty"
}

# Each run's command writes a new error file: the old one goes first. A
# compiler that outlived a killed run holds it as the interpreter opened it
# for the redirection, which lets it be removed: it is renamed away, its late
# line goes into it, and it is gone once the compiler ends.
case_a_compiler_that_outlived_its_run() {
    write_fake_tools
    printf 'Turbo Pascal  Version 7.0\r\nPROG.PAS(12,5): Error 3: Unknown identifier.\r\n' > "$CASE/e/OUTPUT.TXT"
    printf 'PROG.PAS(9): Error 9: of the killed run\r\n' > "$CASE/e/ERRORS.LST"
    hold 'E:\ERRORS.LST' 7 'PROG.PAS(99): Error 9: a late line of the killed run'
    zav "$ZAV_EXE" /B prog.pas
    expect_rc 1
    expect_bytes "$CASE/out/stdout" compile.out
    expect_bytes "$CASE/e/ERRORS.LST" errors.lst
    release
    expect_bytes "$CASE/e/ERRORS.LST" errors.lst
    local left
    left=$(cd "$CASE/e" && ls | tr '\n' ' ')
    [ "$left" = "ARGS.TXT ERRORS.LST ERRORS.MAC HANDED.TXT OUTPUT.TXT " ] || fail "files left in E: $left"
}

# An old error file that cannot go, held by a program that does not let it
# (one that shows it), or read-only, is an Error before anything runs: the
# command's redirection would fail, or write into it.
case_a_held_error_file() {
    write_fake_tools
    printf 'PROG.PAS(12,5): Error 3\r\n' > "$CASE/e/OUTPUT.TXT"
    for how in held read-only; do
        printf 'PROG.PAS(9): Error 9: of an earlier run\r\n' > "$CASE/e/ERRORS.LST"
        printf 'an old macro file' > "$CASE/e/ERRORS.MAC"
        if [ $how = held ]; then hold 'E:\ERRORS.LST' 3; else chmod 444 "$CASE/e/ERRORS.LST"; fi
        zav "$ZAV_EXE" /P- prog.pas
        [ $how = held ] && release
        expect_rc 129
        expect_text "$CASE/out/stdout" 'ZAV Error:  E:ERRORS.LST could not be removed (read-only, or in use); nothing was run\r\n'
        [ ! -e "$CASE/e/ARGS.TXT" ] || fail "$how: the compiler ran"
        expect_text "$CASE/e/ERRORS.LST" 'PROG.PAS(9): Error 9: of an earlier run\r\n'
        [ -f "$CASE/e/ERRORS.MAC" ] && [ ! -s "$CASE/e/ERRORS.MAC" ] || fail "$how: ERRORS.MAC is not empty"
        chmod 644 "$CASE/e/ERRORS.LST"
    done
}

case_interpreter_not_started() {
    write_fake_tools
    zav_after 'set COMSPEC=C:\NO\SUCH.EXE' prog.pas
    expect_rc 129
    expect_bytes "$CASE/out/stdout" no-interpreter.out
}

# /R with no name finds ZAV.DAT beside the program, not being in D:\.
case_config_beside_the_program() {
    write_fake_tools
    cp "$ZAV_EXE" "$CASE/f/ZAV.EXE"
    cp "$FIXTURES/zav.dat" "$CASE/f/ZAV.DAT"
    printf 'PROG.PAS 4 x\r\n' > "$CASE/e/OUTPUT.TXT"
    zav 'F:\ZAV.EXE' /R /B- prog.pas
    expect_rc 1
    expect_bytes "$CASE/out/stdout" config-compile.out
    expect_bytes "$CASE/e/OTHER.LST" config-errors.lst
}

# Along PATH a directory of the name is passed over; the file in the next
# entry is taken, under the name as formed from the entry.
case_config_along_path() {
    write_fake_tools
    mkdir -p "$CASE/f/A/ZAV.DAT" "$CASE/f/B"
    cp "$FIXTURES/zav.dat" "$CASE/f/B/ZAV.DAT"
    printf 'PROG.PAS 4 x\r\n' > "$CASE/e/OUTPUT.TXT"
    zav_after 'set PATH=F:\A;F:\B' /R /B- prog.pas
    expect_rc 1
    sed 's/F:\\ZAV.DAT/F:\\B\\ZAV.DAT/' "$FIXTURES/config-compile.out" > "$CASE/out/expected-path"
    cmp -s "$CASE/out/stdout" "$CASE/out/expected-path" || fail "$(head -1 "$CASE/out/stdout")"
}

case_config_not_found() {
    zav "$ZAV_EXE" /RNONE.DAT /P- prog.pas
    expect_rc 129
    expect_text "$CASE/out/stdout" 'ZAV Error:  NONE.DAT cannot be found\r\n'
}

case_configured_copy() {
    cp "$ZAV_EXE" "$CASE/f/ZAV.EXE"
    cp "$FIXTURES/zav.dat" "$CASE/d/ZAV.DAT"
    zav "$ZAV_EXE" '/CF:\ZAV.EXE'
    expect_rc 0
    expect_text "$CASE/out/stdout" 'ZAV:  Reading configuration from D:\\ZAV.DAT\r\nZAV:  New defaults written to F:\\ZAV.EXE\r\n'
    [ "$(stat -c %s "$CASE/f/ZAV.EXE")" -eq "$(stat -c %s "$ZAV_EXE")" ] || fail "the copy changed its size"
    cmp -s "$CASE/f/ZAV.EXE" "$ZAV_EXE" && fail "the copy was not changed"
    zav 'F:\ZAV.EXE' /S
    expect_rc 0
    expect_bytes "$CASE/out/stdout" configured-defaults.out
    zav 'F:\ZAV.EXE' /H
    expect_rc 0
    expect_bytes "$CASE/out/stdout" configured-help.out
}

# The running program cannot be replaced while it runs: it is not written,
# and the Error says why and what to do, which then works.
case_configuring_the_running_program() {
    cp "$ZAV_EXE" "$CASE/f/ZAV.EXE"
    cp "$FIXTURES/zav.dat" "$CASE/f/ZAV.DAT"
    zav 'F:\ZAV.EXE' /C /P-
    expect_rc 129
    expect_text "$CASE/out/stdout" 'ZAV:  Reading configuration from F:\\ZAV.DAT\r\nZAV Error:  I/O problem while attempting to write F:\\ZAV.EXE: the running program cannot be replaced on Windows; copy it, configure the copy with /CNAME.EXE, then move the copy over it\r\n'
    cmp -s "$CASE/f/ZAV.EXE" "$ZAV_EXE" || fail "the running program was changed"
    expect_missing "$CASE/f/ZAV.\$\$\$"
    (cd "$CASE/f" && wine cmd /c 'copy ZAV.EXE NAME.EXE >NUL&& ZAV /CNAME.EXE >NUL&& move /Y NAME.EXE ZAV.EXE >NUL' \
        </dev/null >"$CASE/out/stdout" 2>"$CASE/out/stderr")
    rc=$?
    expect_rc 0
    cmp -s "$CASE/f/ZAV.EXE" "$ZAV_EXE" && fail "the program was not configured"
    zav 'F:\ZAV.EXE' /S
    expect_bytes "$CASE/out/stdout" configured-defaults.out
}

# Wine gives a program on a terminal a console; tmux is that terminal. A cursor
# key sends several bytes, and all of them go with the wait.
case_key_wait_on_a_console() {
    if ! command -v tmux >/dev/null; then
        echo "SKIP: $current: tmux is not installed"
        return 77
    fi
    local socket=zav-wine-$$
    screen() { tmux -L "$socket" capture-pane -p -t zav; }
    await() {
        for _ in $(seq 100); do
            screen | grep -q "$1" && return 0
            sleep 0.2
        done
        return 1
    }
    tmux -L "$socket" new-session -d -s zav -x 200 -y 60 \
        "cd '$CASE/d' && wine '$ZAV_EXE' /S; echo \"ZAV ENDED \$?\"; sleep 60"
    await 'Press any key to continue' || fail "no prompt"
    sleep 1
    screen | grep -q 'ZAV ENDED' && fail "did not wait for a key"
    tmux -L "$socket" send-keys -t zav Left
    await 'ZAV ENDED 0' || fail "the key did not end the wait"
    screen | grep -q 'Press any key' && fail "the prompt was not blanked"
    screen | grep -q '\[D' && fail "part of the cursor key was left over"
    tmux -L "$socket" kill-server
}

# At a console with the output in a file, the prompt is seen by nobody: the
# run goes on as if a key had been pressed.
case_no_key_wait_with_the_output_in_a_file() {
    if ! command -v tmux >/dev/null; then
        echo "SKIP: $current: tmux is not installed"
        return 77
    fi
    local socket=zav-wine-$$
    tmux -L "$socket" new-session -d -s zav -x 200 -y 60 \
        "cd '$CASE/d' && wine '$ZAV_EXE' /S >'$CASE/out/stdout'; echo \"ZAV ENDED \$?\"; sleep 60"
    local ended=''
    for _ in $(seq 100); do
        tmux -L "$socket" capture-pane -p -t zav | grep -q 'ZAV ENDED 0' && { ended=yes; break; }
        sleep 0.2
    done
    tmux -L "$socket" kill-server
    [ -n "$ended" ] || fail "it waited for a key"
    expect_bytes "$CASE/out/stdout" defaults.out
}

# README's configuration for Windows machines without E: (most of them), run
# as README writes it: the work files go into the TMP directory, with /R and
# then from the configured program. Each command must stand in README as run.
case_a_machine_without_e() {
    rm -f "$WINEPREFIX/dosdevices/e:"
    local readme tmp tmp_host command
    readme=$(dirname "$(realpath "$0")")/../../README.md
    # With F:\ on PATH, as README's ZAV.EXE is.
    on_path() {
        grep -qxF "    $2" "$readme" || fail "README does not give: $2"
        (cd "$1" && wine cmd /c "set PATH=F:\\;%PATH%&& $2" </dev/null >"$CASE/out/stdout" 2>"$CASE/out/stderr")
        rc=$?
    }
    sed -n '/^    ZAV configuration for Windows:/,/^$/{/^$/d;s/^    //;s/$/\r/;p}' "$readme" > "$CASE/f/ZAV.DAT"
    cp "$ZAV_EXE" "$CASE/f/ZAV.EXE"
    printf 'int main(void) { return x; }\r\n' > "$CASE/d/hello.c"
    # MinGW's gcc names the file as it was given.
    printf '@echo off\r\necho %%2:1:25: error: x undeclared\r\n' > "$CASE/d/gcc.bat"
    tmp=$(wine cmd /c 'echo %TMP%' </dev/null 2>/dev/null | tr -d '\r')
    tmp_host=$(wine winepath -u "$tmp" 2>/dev/null)
    [ -n "$tmp" ] && [ -d "$tmp_host" ] || { fail "Wine gives no TMP directory ($tmp)"; return; }
    rm -f "$tmp_host/ERRORS.LST" "$tmp_host/ERRORS.MAC"

    (cd "$CASE/d" && wine "$CASE/f/ZAV.EXE" hello.c </dev/null >"$CASE/out/stdout" 2>"$CASE/out/stderr")
    rc=$?
    expect_rc 129
    grep -qF 'ZAV Error:  E:ERRORS.LST names drive E:, which does not exist' "$CASE/out/stdout" &&
        grep -qF '`ZAV Error:  E:ERRORS.LST names drive E:, which does not exist`' "$readme" ||
        fail "not the Error README names: $(head -1 "$CASE/out/stdout")"

    # The compiler's command and QMAC's as ZAV shows them, with the names in
    # TMP, then the jump to row 1 in %TMP%\ERRORS.MAC.
    expect_compiled() {
        expect_rc 1
        printf '%bgcc -fsyntax-only D:\\HELLO.C >%s\\ERRORS.LST 2>&1\r\n\r\ncopy %s\\$ZAV$.TMP %s\\ERRORS.MAC >NUL\r\n\r\n\r\nZAV:  Macro file created for QEdit\r\n' \
            "$1" "$tmp" "$tmp" "$tmp" > "$CASE/out/expected"
        cmp -s "$CASE/out/stdout" "$CASE/out/expected" || {
            fail "stdout differs:"
            diff <(cat -A "$CASE/out/expected") <(cat -A "$CASE/out/stdout") | head -10
        }
        grep -q 'GotoLine "1"' "$tmp_host/ERRORS.MAC" 2>/dev/null || fail "no jump to row 1 in %TMP%\\ERRORS.MAC"
        rm -f "$tmp_host/ERRORS.LST" "$tmp_host/ERRORS.MAC"
    }
    on_path "$CASE/d" 'zav /R hello.c'
    expect_compiled 'ZAV:  Reading configuration from F:\\ZAV.DAT\r\n'
    for command in 'copy ZAV.EXE ZAVNEW.EXE' 'ZAV /CZAVNEW.EXE' 'move /Y ZAVNEW.EXE ZAV.EXE'; do
        on_path "$CASE/f" "$command"
        expect_rc 0
    done
    rm "$CASE/f/ZAV.DAT"
    on_path "$CASE/d" 'zav hello.c'
    expect_compiled ''
}

# Blanks and & in the names that the command line is given: each value reaches
# cmd.exe and the compiler as one word, whether the template quotes it or not.
case_blanks_and_ampersand_in_tmp() {
    need_helper || return 77
    local tmp='E:\My Temp & Co' template echo
    mkdir -p "$CASE/e/My Temp & Co"
    printf 'int main(void) { return x; }\r\n' > "$CASE/d/hello.c"
    for template in 'D:\helper.exe compile $F >$O 2>&1' 'D:\helper.exe compile "$F" >"$O" 2>&1'; do
        write_config "$CASE/d" '' "$template"
        rm -f "$CASE/e/My Temp & Co/"* "$CASE/d/ARGS.TXT"
        zav_after "set TMP=${tmp/&/^&}" /R hello.c
        echo=${template/\$F/'D:\HELLO.C'}
        expect_helper_compiled "$CASE/e/My Temp & Co" "${echo/\$O/"$tmp\ERRORS.LST"}" 'D:\\HELLO.C\r\n'
        grep -q 'x undeclared' "$CASE/e/My Temp & Co/ERRORS.LST" 2>/dev/null || fail "ERRORS.LST is not in TMP"
        expect_missing "$CASE/e/My"
    done
}

# $F, and the source's drive and directory in a name of their own ($D:$P\$N.o)
# and alone.
case_blanks_and_ampersand_in_the_source_directory() {
    need_helper || return 77
    local source="$CASE/d/My Src & Co" template echo
    mkdir -p "$source"
    printf 'int main(void) { return x; }\r\n' > "$source/hello.c"
    for template in 'D:\helper.exe compile $F -o$D:$P\$N.o $P >$O 2>&1' \
        'D:\helper.exe compile "$F" "-o$D:$P\$N.o" "$P" >"$O" 2>&1'; do
        write_config "$source" 'E:' "$template"
        rm -f "$CASE/e/"* "$CASE/d/ARGS.TXT"
        (cd "$source" && wine "$ZAV_EXE" /R hello.c </dev/null >"$CASE/out/stdout" 2>"$CASE/out/stderr")
        rc=$?
        echo=${template/\$F/'D:\MY SRC & CO\HELLO.C'}
        echo=${echo/\$D:\$P\\\$N/'D:\MY SRC & CO\HELLO'}
        echo=${echo/\$P/'\MY SRC & CO'}
        expect_helper_compiled "$CASE/e" "${echo/\$O/E:ERRORS.LST}" \
            'D:\\MY SRC & CO\\HELLO.C\r\n-oD:\\MY SRC & CO\\HELLO.o\r\n\\MY SRC & CO\r\n'
    done
}

# The program and its configuration beside it; one command line names a
# compiler there, in quotes, as the first thing of the command.
case_blanks_and_ampersand_in_the_program_directory() {
    need_helper || return 77
    local dir="$CASE/f/My Tools & Co" template
    mkdir -p "$dir"
    cp "$ZAV_EXE" "$dir/ZAV.EXE"
    cp "$ZAV_WINE_HELPER" "$dir/helper.exe"
    printf 'int main(void) { return x; }\r\n' > "$CASE/d/hello.c"
    for template in 'D:\helper.exe compile $F >$O 2>&1' '"F:\My Tools & Co\helper.exe" compile "$F" >"$O" 2>&1'; do
        write_config "$dir" 'E:' "$template"
        rm -f "$CASE/e/"* "$CASE/d/ARGS.TXT"
        zav 'F:\My Tools & Co\ZAV.EXE' /R hello.c
        grep -qiF 'Reading configuration from F:\My Tools & Co\ZAV.DAT' "$CASE/out/stdout" ||
            fail "not the configuration beside the program: $(head -1 "$CASE/out/stdout")"
        expect_helper_compiled "$CASE/e" "$(printf '%s' "${template/\$F/'D:\HELLO.C'}" | sed 's/\$O/E:ERRORS.LST/')" \
            'D:\\HELLO.C\r\n'
    done
}

# A value that cmd.exe cannot be given as data (a double quote in it would end
# the quotes that keep the & from cmd.exe): the command is not run.
case_a_value_that_cannot_be_data() {
    write_fake_tools
    printf '.PAS  "tpc $1 $F >$O"\r\n' > "$CASE/d/ONE.DAT"
    zav "$ZAV_EXE" /RONE.DAT /P- prog.pas '-DX="1"&echo'
    expect_rc 129
    grep -qF 'ZAV Error:  Command line puts $1 where cmd.exe cannot take it as data' "$CASE/out/stdout" ||
        fail "not refused: $(tail -2 "$CASE/out/stdout")"
    expect_missing "$CASE/e/ARGS.TXT"
}

# ZAV killed while its compiler goes on: the compiler holds the lock still,
# and the next run waits for it instead of writing the same error file.
case_a_killed_run_whose_compiler_goes_on() {
    need_helper || return 77
    write_slow_compiler
    : > "$CASE/d/SLOW.TXT"
    zav_in_background first prog.pas
    local first=$background
    await_text "$CASE/d/LOG.TXT" 'first started' || fail "the first run did not start its compiler"
    kill -KILL "$first"
    wait "$first" 2>/dev/null
    (cd "$CASE/d" && timeout 60 wine "$ZAV_EXE" prog.pas </dev/null >"$CASE/out/stdout" 2>"$CASE/out/stderr")
    rc=$?
    expect_rc 1
    expect_text "$CASE/d/LOG.TXT" 'first started\r\nfirst ended\r\nsecond\r\n'
    grep -q 'the second run' "$CASE/e/ERRORS.LST" || fail "ERRORS.LST does not hold the second run's line"
    grep -q 'late line' "$CASE/e/ERRORS.LST" && fail "the killed run's late line is in the second run's ERRORS.LST"
    expect_missing "$CASE/e/.zav-lock"
}

# Another program has taken the name of the lock that ZAV once used, as an
# event or as a mutex it owns: runs neither hang nor run unlocked.
case_a_lock_name_taken_first() {
    need_helper || return 77
    write_slow_compiler
    local kind holder
    for kind in event mutex; do
        (cd "$CASE/d" && exec wine 'D:\helper.exe' "hold-$kind" 'Local\zav-work-E:/' 120000 \
            </dev/null >"$CASE/out/holder" 2>/dev/null) &
        holder=$!
        await_text "$CASE/out/holder" held || fail "the $kind was not taken"
        expect_runs_take_turns prog.pas
        kill "$holder"
        wait "$holder" 2>/dev/null
    done
}

# The lock's own name, in any case, is no work file's.
case_a_work_file_that_names_the_lock() {
    zav "$ZAV_EXE" /P- '/OE:.Zav-Lock' prog.pas
    expect_rc 129
    expect_text "$CASE/out/stdout" 'ZAV Error:  File E:.Zav-Lock is the lock of its directory\r\n'
}

# A directory where the lock would be: an error that names it, and nothing
# runs unlocked.
case_a_lock_that_is_no_plain_file() {
    write_fake_tools
    mkdir "$CASE/e/.zav-lock"
    zav "$ZAV_EXE" /P- prog.pas
    expect_rc 129
    expect_text "$CASE/out/stdout" \
        'ZAV Error:  The lock "E:\\.zav-lock" of E:ERRORS.LST is not a plain file: remove it\r\n'
    expect_missing "$CASE/e/ARGS.TXT"
}

# A compiler that runs ZAV again: on the run's own work directory, by its
# letter or by another one (G: is E: once more), the inner run would wait for
# the run that waits for it; it ends at once with an error instead. On work
# files of its own (F:) it compiles.
case_a_compiler_that_runs_zav_again() {
    cp "$ZAV_EXE" "$CASE/f/ZAV.EXE"
    ln -sfn "$CASE/e" "$WINEPREFIX/dosdevices/g:"
    printf '@echo off\r\ncopy %%2 %%1 >NUL\r\n' > "$CASE/d/qmac.bat"
    printf '%s\r\n' '@echo off' 'if exist D:\INNER.TXT goto inner' 'echo inner>D:\INNER.TXT' \
        'F:\ZAV.EXE /P- %INNER_DAT% prog.pas >D:\INNER.OUT' '>D:\INNER.RC echo %ERRORLEVEL%' \
        'echo PROG.PAS(1,1): Error 1: the outer run.' 'goto end' ':inner' \
        'echo PROG.PAS(2,1): Error 2: the inner run.' ':end' > "$CASE/d/tpc.bat"
    local letter
    for letter in E G F; do
        printf '.PAS  "tpc /q $F >$O"\r\n..O %s:ERRORS.LST\r\n..M %s:ERRORS.MAC\r\n..T %s:$ZAV$.TMP\r\n' \
            "$letter" "$letter" "$letter" > "$CASE/d/$letter.DAT"
        rm -f "$CASE/d/INNER.TXT" "$CASE/d/INNER.OUT" "$CASE/d/INNER.RC"
        # Bounded: a run that waits for itself would never end.
        (cd "$CASE/d" && timeout 60 wine cmd /c "set INNER_DAT=/R$letter.DAT&& $(windows_name "$ZAV_EXE") /P- prog.pas" \
            </dev/null >"$CASE/out/stdout" 2>"$CASE/out/stderr")
        rc=$?
        expect_rc 1
        grep -q 'the outer run' "$CASE/e/ERRORS.LST" || fail "$letter: ERRORS.LST does not hold the outer run's line"
        if [ "$letter" = F ]; then
            expect_text "$CASE/d/INNER.RC" '1\r\n'
            grep -q 'the inner run' "$CASE/f/ERRORS.LST" || fail "F: the inner run did not compile"
        else
            expect_text "$CASE/d/INNER.RC" '129\r\n'
            # The inner run names the lock by the letter it came by.
            expect_text "$CASE/d/INNER.OUT" "ZAV:  Reading configuration from D:\\\\$letter.DAT\\r\\nZAV Error:  \
The run that started this one holds the lock \"$letter:\\\\.zav-lock\" of $letter:ERRORS.LST \
and waits for this one: give this run work files in another directory\\r\\n"
        fi
    done
    rm -f "$WINEPREFIX/dosdevices/g:"
    expect_missing "$CASE/e/.zav-lock"
}

# G: is E: once more: runs through either letter take turns, and a run whose
# work files are on both takes the one lock once.
case_one_directory_under_two_drive_letters() {
    need_helper || return 77
    write_slow_compiler
    ln -sfn "$CASE/e" "$WINEPREFIX/dosdevices/g:"
    printf '.PAS  "tpc /q $F >$O"\r\n..O G:ERRORS.LST\r\n..M G:ERRORS.MAC\r\n..T G:$ZAV$.TMP\r\n' > "$CASE/d/G.DAT"
    expect_runs_take_turns /RG.DAT prog.pas
    grep -q 'the second run' "$CASE/e/ERRORS.LST" || fail "ERRORS.LST does not hold the second run's line"
    printf '.PAS  "tpc /q $F >$O"\r\n..T G:$ZAV$.TMP\r\n' > "$CASE/d/BOTH.DAT"
    (cd "$CASE/d" && timeout 30 wine "$ZAV_EXE" /RBOTH.DAT prog.pas </dev/null >"$CASE/out/stdout" 2>"$CASE/out/stderr")
    rc=$?
    expect_rc 1
    rm -f "$WINEPREFIX/dosdevices/g:"
    expect_missing "$CASE/e/.zav-lock"
}

# ---- Running them --------------------------------------------------------------

list_cases() { declare -F | sed -n 's/^declare -f case_//p'; }

# The first start creates the prefix.
make_prefix() {
    export WINEPREFIX=$WORK/prefix
    end_prefix
    mkdir -p "$WORK"
    wine cmd /c exit </dev/null >/dev/null 2>&1
    [ -d "$WINEPREFIX/dosdevices" ] || { echo "run.sh: wine could not set up a prefix in $WINEPREFIX" >&2; return 2; }
}

end_prefix() {
    export WINEPREFIX=$WORK/prefix
    [ -d "$WINEPREFIX" ] || return 0
    wineserver -k 2>/dev/null
    wineserver -w 2>/dev/null
    rm -rf "$WINEPREFIX"
}

# Runs one case; its exit code says how it went.
run_case() {
    current=$1
    export WINEPREFIX=$WORK/prefix
    if [ ! -d "$WINEPREFIX/dosdevices" ]; then
        echo "FAIL: $current: no Wine prefix in $WINEPREFIX (run.sh --prefix makes it)"
        return 1
    fi
    failed=0
    fresh_case
    "case_$current" || { [ $? -eq 77 ] && return 77; }
    [ "$failed" -eq 0 ]
}

need_wine() { command -v wine >/dev/null || { echo "run.sh: wine is not installed" >&2; exit 2; }; }

case ${1:-} in
--list)
    [ $# -eq 1 ] || usage
    list_cases
    ;;
--prefix)
    [ $# -eq 2 ] || usage
    need_wine
    WORK=$(realpath -m "$2")
    make_prefix
    ;;
--case)
    [ $# -eq 4 ] && declare -F "case_$2" >/dev/null && [ -f "$3" ] && [ -d "$4" ] || usage
    need_wine
    ZAV_EXE=$(realpath "$3")
    WORK=$(realpath "$4")
    run_case "$2"
    ;;
--end)
    [ $# -eq 2 ] || usage
    WORK=$(realpath -m "$2")
    end_prefix
    ;;
*)
    [ $# -eq 1 ] && [ -f "$1" ] || usage
    need_wine
    ZAV_EXE=$(realpath "$1")
    WORK=$(mktemp -d)
    trap 'end_prefix; rm -rf "$WORK"' EXIT
    make_prefix || exit 2
    passed=0 skipped=0 total=0
    for name in $(list_cases); do
        total=$((total + 1))
        run_case "$name"
        case $? in
            0) passed=$((passed + 1)) ;;
            77) skipped=$((skipped + 1)) ;;
        esac
    done
    echo "windows: $passed of $total cases passed, $skipped skipped"
    [ $((passed + skipped)) -eq "$total" ]
    ;;
esac
