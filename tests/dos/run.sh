#!/usr/bin/env bash
# End-to-end tests of ZAV.EXE in DOSBox, headless, run as a user would run it:
# DOSBox's own COMMAND.COM as COMSPEC, a small program as the compiler (TPC.COM)
# and a batch file as QMAC. Every case is a piece of one batch file, so that
# DOSBox starts once for all of them; each case has drives of its own, mounted
# afresh by the batch file:
#   C:  the program, the tools and what the cases print (shared)
#   D:  the source directory, the current directory of every run
#   E:  the work drive of the built-in file names
#   F:  a copy of the program, for the runs that need one
# A run waits for a key only at the console: those whose output goes to a
# file go on as if a key had been pressed. Keys that a run at the console
# waits for are put into the keyboard buffer before it starts (STUFF.COM).
# After DOSBox ends, standard output, the files written and the
# exit codes are compared byte for byte with the fixtures the Windows tests
# hold (tests/windows/fixtures, CR LF files, the POSIX program's bytes with
# CR LF line ends), where DOS prints the same.
#
#   bash tests/dos/run.sh ZAV.EXE TOOLS          every case: run, check, clean up
#   bash tests/dos/run.sh --run ZAV.EXE TOOLS WORK    run every case in DOSBox
#   bash tests/dos/run.sh --check CASE ZAV.EXE WORK   check what one case left
#   bash tests/dos/run.sh --list                      the names of the cases
#
# TOOLS is the directory of the test tools (build-dos/tests/dos); WORK is a
# directory that --run makes afresh and leaves for the checks. CTest runs
# --run once and --check for each case (tests/dos/CMakeLists.txt).
set -u

HERE=$(dirname "$(realpath "$0")")
# shellcheck source=tests/dos/batch.sh
. "$HERE/batch.sh"

# A case: fresh directories for D:, E: and F:, with the source file, the
# compiler and QMAC in D:\. What its set-up writes runs in D:\.
new_case() {
    current=$1
    local dir=$WORK/$current
    mkdir -p "$dir/d" "$dir/e" "$dir/f"
    printf 'program prog; begin end.\r\n' > "$dir/d/PROG.PAS"
    cp "$TOOLS/TPC.COM" "$dir/d/"
    # The echo comes first: after a redirected command DOSBox's interpreter
    # writes to the screen again, not to the output it was given.
    printf '@echo off\r\necho QMAC ran\r\ncopy %%2 %%1 >NUL\r\n' > "$dir/d/QMAC.BAT"
    line "c:"
    for drive in d e f; do
        mount_drive "$drive" "$dir/$drive"
    done
    line "d:"
}
case_dir() { printf '%s' "$WORK/$1"; }

# ---- The cases -----------------------------------------------------------------
# A case is two functions: set_up_NAME writes its files and its part of the
# batch file, check_NAME looks at what its runs printed and wrote once DOSBox
# has ended.

set_up_help() { run HELP 'C:\ZAV.EXE'; }
check_help() {
    expect_rc HELP 0
    expect_bytes "$OUT/HELP.OUT" "$FIXTURES/help.out"
}

# The Error's pause, with the output in a file, waits for nobody: no key is
# typed, and the run goes on (a wait would hang the suite).
set_up_switch_error() { run SWITCH 'C:\ZAV.EXE /X prog.pas'; }
check_switch_error() {
    expect_rc SWITCH 129
    expect_bytes "$OUT/SWITCH.OUT" "$FIXTURES/switch-error.out"
}

# The pause between the pages, with the output in a file, does not take the
# key typed before it: the key is left for whoever reads the keyboard next.
set_up_defaults() {
    keys x
    run DEFAULTS 'C:\ZAV.EXE /S'
    run DEFLEFT 'C:\KEYLEFT.COM'
}
check_defaults() {
    expect_rc DEFAULTS 0
    expect_bytes "$OUT/DEFAULTS.OUT" "$FIXTURES/defaults.out"
    expect_rc DEFLEFT 1
}

set_up_compile() {
    printf 'Turbo Pascal  Version 7.0\r\nPROG.PAS(12,5): Error 3: Unknown identifier.\r\n' > "$(case_dir compile)/e/OUTPUT.TXT"
    run COMPILE 'C:\ZAV.EXE /B prog.pas'
}
check_compile() {
    local e
    e=$(case_dir compile)/e
    expect_rc COMPILE 1
    expect_bytes "$OUT/COMPILE.OUT" "$FIXTURES/compile.out"
    # The interpreter of DOSBox passes the words of the tail with one blank between.
    expect_text "$e/ARGS.TXT" ' /q D:\\PROG.PAS\r\n'
    expect_bytes "$e/ERRORS.LST" "$FIXTURES/errors.lst"
    expect_bytes "$e/ERRORS.MAC" "$FIXTURES/macro-source.txt"
    expect_missing "$e/ERRORS.\$\$\$"
    expect_missing "$e/\$ZAV\$.TMP"
    expect_missing "$e/ERRORS.\$\$~"
}

# DOS renames only onto a free name: the error file steps aside as
# ERRORS.$$~ for the copy. One left there (by a run stopped between the
# steps) goes before the command runs, and the copy takes the error file's
# place.
set_up_aside_taken() {
    printf 'Turbo Pascal  Version 7.0\r\nPROG.PAS(12,5): Error 3: Unknown identifier.\r\n' > "$(case_dir aside_taken)/e/OUTPUT.TXT"
    printf 'left by a run stopped between the steps' > "$(case_dir aside_taken)/e/ERRORS.\$\$~"
    run ASIDE 'C:\ZAV.EXE /B /P- prog.pas'
}
check_aside_taken() {
    local e
    e=$(case_dir aside_taken)/e
    expect_rc ASIDE 1
    expect_bytes "$OUT/ASIDE.OUT" "$FIXTURES/compile.out"
    expect_bytes "$e/ERRORS.LST" "$FIXTURES/errors.lst"
    expect_missing "$e/ERRORS.\$\$~"
    expect_missing "$e/ERRORS.\$\$\$"
}

# A macro compiler that built nothing is no success: with none there, DOS's
# interpreter says "Illegal command" and gives no status; one that writes
# nothing says nothing. The macro file stays empty, and its source is kept.
set_up_macro_compiler_missing() {
    local dir
    dir=$(case_dir macro_compiler_missing)
    printf 'PROG.PAS(12,5): Error 3\r\n' > "$dir/e/OUTPUT.TXT"
    printf 'an old macro file' > "$dir/e/ERRORS.MAC"
    rm "$dir/d/QMAC.BAT"
    run NOQMAC 'C:\ZAV.EXE /P- prog.pas'
    line 'echo @echo off>QMAC.BAT'
    run SILENT 'C:\ZAV.EXE /P- prog.pas'
}
check_macro_compiler_missing() {
    local e name
    e=$(case_dir macro_compiler_missing)/e
    for name in NOQMAC SILENT; do
        expect_rc $name 129
        [ "$(tail -n 1 "$OUT/$name.OUT")" = $'ZAV Error:  The macro compiler did not write E:ERRORS.MAC; the macro source is kept in E:$ZAV$.TMP\r' ] ||
            fail "$name: $(tail -n 1 "$OUT/$name.OUT" | cat -A)"
    done
    grep -q 'Macro file created' "$OUT/NOQMAC.OUT" "$OUT/SILENT.OUT" && fail "a macro file was claimed"
    [ -f "$e/ERRORS.MAC" ] && [ ! -s "$e/ERRORS.MAC" ] || fail "ERRORS.MAC is not empty"
    grep -q '^@1 MacroBegin' "$e/\$ZAV\$.TMP" || fail "the macro source was not kept"
}

# Each run's command writes a new error file, so the old one goes first; one
# that cannot go (read-only) is an Error before anything runs, and so is one
# in the place the error file steps aside to. DOSBox shows a file as
# read-only, and refuses to delete it, only to a user who may not write it
# and its directory: these cases run as such a user (see user_cases).
set_up_user_read_only() {
    local e
    e=$(case_dir user_read_only)/e
    mkdir -p "$e/ASIDE"
    printf 'PROG.PAS(12,5): Error 3\r\n' > "$e/OUTPUT.TXT"
    printf 'PROG.PAS(9): Error 9: of an earlier run\r\n' > "$e/ERRORS.LST"
    printf 'an old macro file' | tee "$e/ERRORS.MAC" > "$e/ASIDE/ERRORS.MAC"
    printf 'left read-only' > "$e/ASIDE/ERRORS.\$\$~"
    # Such a directory takes no new file either, which is found before
    # anything else: the runs' other work files are there already, so that
    # what stops each run is the file that cannot go.
    touch "$e/\$ZAV\$.TMP" "$e/ERRORS.\$\$\$" "$e/ASIDE/ERRORS.LST" "$e/ASIDE/ERRORS.\$\$\$"
    chmod 444 "$e/ERRORS.LST" "$e/ASIDE/ERRORS.\$\$~"
    chmod 555 "$e" "$e/ASIDE"
    run READONLY 'C:\ZAV.EXE /P- prog.pas'
    run ROASIDE 'C:\ZAV.EXE /P- /OE:\ASIDE\ERRORS.LST /ME:\ASIDE\ERRORS.MAC prog.pas'
}
check_user_read_only() {
    local e
    e=$(case_dir user_read_only)/e
    expect_rc READONLY 129
    expect_text "$OUT/READONLY.OUT" 'ZAV Error:  E:ERRORS.LST could not be removed (read-only, or in use); nothing was run\r\n'
    expect_text "$e/ERRORS.LST" 'PROG.PAS(9): Error 9: of an earlier run\r\n'
    expect_rc ROASIDE 129
    expect_text "$OUT/ROASIDE.OUT" 'ZAV Error:  E:\\ASIDE\\ERRORS.$$~ could not be removed (read-only, or in use); nothing was run\r\n'
    expect_text "$e/ASIDE/ERRORS.\$\$~" 'left read-only'
    expect_missing "$e/ARGS.TXT"
}

# The extension is guessed from the files there; without an error line the
# old macro file is left empty.
set_up_compile_clean() {
    printf 'Turbo Pascal  Version 7.0\r\n' > "$(case_dir compile_clean)/e/OUTPUT.TXT"
    printf 'an old macro file' > "$(case_dir compile_clean)/e/ERRORS.MAC"
    run CLEAN 'C:\ZAV.EXE prog'
}
check_compile_clean() {
    local e
    e=$(case_dir compile_clean)/e
    expect_rc CLEAN 0
    expect_text "$OUT/CLEAN.OUT" 'tpc /q    D:\\PROG.PAS   >E:ERRORS.LST\r\n\r\n'
    [ -f "$e/ERRORS.MAC" ] && [ ! -s "$e/ERRORS.MAC" ] || fail "ERRORS.MAC is not empty"
}

# A work drive that takes no file, as a write-protected disk, is found before
# anything runs: an Error names the file and why, and the command is not run.
# DOSBox run as root ignores a file's mode, but not a read-only mount: E:'s
# directory is mounted read-only onto itself.
set_up_work_drive_read_only() {
    local dir
    dir=$(case_dir work_drive_read_only)
    mount_read_only "$dir/e" || { touch "$dir/no-read-only-mount"; return; }
    run ROMOUNT 'C:\ZAV.EXE /P- prog.pas'
}
check_work_drive_read_only() {
    [ ! -f "$SCRATCH/no-read-only-mount" ] || { skip "a read-only mount needs root"; return; }
    expect_rc ROMOUNT 129
    expect_text "$OUT/ROMOUNT.OUT" 'ZAV Error:  File E:ERRORS.LST is on a write-protected drive\r\n'
}

set_up_no_interpreter() {
    line 'set COMSPEC=C:\NO\SUCH.EXE'
    run NOINTERP 'C:\ZAV.EXE prog.pas'
    line 'set COMSPEC=Z:\COMMAND.COM'
}
check_no_interpreter() {
    expect_rc NOINTERP 129
    expect_bytes "$OUT/NOINTERP.OUT" "$FIXTURES/no-interpreter.out"
}

# /R with no name finds ZAV.DAT beside the program, not being in D:\.
set_up_config_beside() {
    cp "$ZAV_EXE" "$(case_dir config_beside)/f/ZAV.EXE"
    cp "$FIXTURES/zav.dat" "$(case_dir config_beside)/f/ZAV.DAT"
    printf 'PROG.PAS 4 x\r\n' > "$(case_dir config_beside)/e/OUTPUT.TXT"
    run BESIDE 'F:\ZAV.EXE /R /B- prog.pas'
}
check_config_beside() {
    expect_rc BESIDE 1
    expect_bytes "$OUT/BESIDE.OUT" "$FIXTURES/config-compile.out"
    expect_bytes "$(case_dir config_beside)/e/OTHER.LST" "$FIXTURES/config-errors.lst"
}

# Along PATH a directory of the name is passed over; the file in the next
# entry is taken, under the name as formed from the entry.
set_up_config_path() {
    mkdir -p "$(case_dir config_path)/f/A/ZAV.DAT" "$(case_dir config_path)/f/B"
    cp "$FIXTURES/zav.dat" "$(case_dir config_path)/f/B/ZAV.DAT"
    printf 'PROG.PAS 4 x\r\n' > "$(case_dir config_path)/e/OUTPUT.TXT"
    line 'set PATH=F:\A;F:\B'
    run PATH 'C:\ZAV.EXE /R /B- prog.pas'
    line 'set PATH=Z:\'
}
check_config_path() {
    expect_rc PATH 1
    sed 's/F:\\ZAV.DAT/F:\\B\\ZAV.DAT/' "$FIXTURES/config-compile.out" > "$SCRATCH/expected-path"
    expect_bytes "$OUT/PATH.OUT" "$SCRATCH/expected-path"
}

set_up_config_missing() { run MISSING 'C:\ZAV.EXE /RNONE.DAT /P- prog.pas'; }
check_config_missing() {
    expect_rc MISSING 129
    expect_text "$OUT/MISSING.OUT" 'ZAV Error:  NONE.DAT cannot be found\r\n'
}

set_up_configured() {
    cp "$ZAV_EXE" "$(case_dir configured)/f/ZAV.EXE"
    cp "$FIXTURES/zav.dat" "$(case_dir configured)/d/ZAV.DAT"
    run CONFIG 'C:\ZAV.EXE /CF:\ZAV.EXE'
    run CFGDEF 'F:\ZAV.EXE /S'
    run CFGHELP 'F:\ZAV.EXE /H'
}
check_configured() {
    local f
    f=$(case_dir configured)/f
    expect_rc CONFIG 0
    expect_text "$OUT/CONFIG.OUT" 'ZAV:  Reading configuration from D:\\ZAV.DAT\r\nZAV:  New defaults written to F:\\ZAV.EXE\r\n'
    [ "$(stat -c %s "$f/ZAV.EXE")" -eq "$(stat -c %s "$ZAV_EXE")" ] || fail "the copy changed its size"
    cmp -s "$f/ZAV.EXE" "$ZAV_EXE" && fail "the copy was not changed"
    expect_rc CFGDEF 0
    expect_bytes "$OUT/CFGDEF.OUT" "$FIXTURES/configured-defaults.out"
    expect_rc CFGHELP 0
    expect_bytes "$OUT/CFGHELP.OUT" "$FIXTURES/configured-help.out"
}

# DOS lets a program write its own file: the running program is configured
# like any other copy.
set_up_configure_self() {
    cp "$ZAV_EXE" "$(case_dir configure_self)/f/ZAV.EXE"
    cp "$FIXTURES/zav.dat" "$(case_dir configure_self)/f/ZAV.DAT"
    run SELF 'F:\ZAV.EXE /C'
    run SELFHELP 'F:\ZAV.EXE /H'
}
check_configure_self() {
    expect_rc SELF 0
    expect_text "$OUT/SELF.OUT" 'ZAV:  Reading configuration from F:\\ZAV.DAT\r\nZAV:  New defaults written to F:\\ZAV.EXE\r\n'
    expect_rc SELFHELP 0
    expect_bytes "$OUT/SELFHELP.OUT" "$FIXTURES/configured-help.out"
}

# At the console the pause waits for a key. A cursor key sends two codes;
# both go with the wait, and so does a key typed after it. What a run at the
# console writes is on the screen only: the exit codes and the keys left
# tell what the waits did.
set_up_key_wait() {
    keys '~x'
    run_at_console KEYWAIT 'C:\ZAV.EXE /S'
    run KEYLEFT 'C:\KEYLEFT.COM'
}
check_key_wait() {
    expect_rc KEYWAIT 0
    expect_rc KEYLEFT 0
}

# Ctrl-C in the key wait ends the run as an interrupted one.
set_up_ctrl_c() {
    keys '^C'
    run_at_console CTRLC 'C:\ZAV.EXE /S'
}
check_ctrl_c() { expect_rc CTRLC 130; }

# Once the compile has begun, Ctrl-C is noted: the run stops at its next
# step (here the pause after the Error), with the same exit code.
set_up_ctrl_c_caught() {
    line 'set COMSPEC=C:\NO\SUCH.EXE'
    keys '^C'
    run_at_console CAUGHT 'C:\ZAV.EXE prog.pas'
    line 'set COMSPEC=Z:\COMMAND.COM'
}
check_ctrl_c_caught() { expect_rc CAUGHT 130; }

# DOS hands a child at most 126 characters: "/C ", then the command. One of
# 123 characters runs; one of 124 is not run at all.
set_up_tail_limit() {
    printf 'ZAV configuration: ten file names.\r\n.PAS  tpc $F $F $F $F $F $F $F $F $F $F\r\n' \
        > "$(case_dir tail_limit)/d/FITS.DAT"
    printf 'ZAV configuration: ten file names.\r\n.PAS  tpcx $F $F $F $F $F $F $F $F $F $F\r\n' \
        > "$(case_dir tail_limit)/d/LONG.DAT"
    run FITS 'C:\ZAV.EXE /RFITS.DAT /Q- prog.pas'
    run LONG 'C:\ZAV.EXE /RLONG.DAT /Q- /P- prog.pas'
}
check_tail_limit() {
    local args long='tpcx'
    args=$(case_dir tail_limit)/e/ARGS.TXT
    expect_rc FITS 0
    [ -f "$args" ] && [ "$(grep -o 'D:\\PROG.PAS' "$args" | wc -l)" -eq 10 ] ||
        fail "the command of 123 characters did not run whole"
    expect_rc LONG 129
    for _ in 1 2 3 4 5 6 7 8 9 10; do long="$long D:\\PROG.PAS"; done
    expect_text "$OUT/LONG.OUT" "ZAV:  Reading configuration from D:\\LONG.DAT\r\n$long\r\n\r\nZAV Error:  Command line too long for the command interpreter, not run\r\n"
}

# The compiler gets the memory beyond the program: DOS's own mem, run as the
# compiler command, says how much is free.
set_up_memory() {
    printf 'ZAV configuration: mem as the compiler.\r\n.MEM  mem >$O\r\n' > "$(case_dir memory)/d/MEM.DAT"
    run MEMORY 'C:\ZAV.EXE /RMEM.DAT /Q- X.MEM'
}
check_memory() {
    local free
    expect_rc MEMORY 0
    free=$(sed -n 's/^ *\([0-9][0-9]*\) K[Bb] free conventional memory.*/\1/p' "$(case_dir memory)/e/ERRORS.LST" 2>/dev/null)
    if [ -n "$free" ] && [ "$free" -ge 580 ]; then
        echo "dos: a compiler started by ZAV.EXE sees $free KB free"
    else
        fail "the compiler sees ${free:-no figure of} KB free, expected at least 580"
    fi
}

# The sample configurations of examples/dos, set up as README says, in the
# layout of the package on F: (a fresh copy of the program in F:\BIN, on
# PATH, the samples in F:\DOC\ZAV): the sample written in with /C; then a
# compile of D:\SOURCE. TPC.COM stands in for the compiler under the name
# the sample's command gives it, and prints what that compiler prints, as the
# compiler itself would: through a batch file its output would not reach the
# error file. For a compiler that writes the error file itself, named in its
# command line, ERRFILE.COM stands in and writes it. What they print is a
# real tool's output where there is one (messages/real, with CR LF as a DOS
# build writes it), else the layout of its documentation (messages/).
SAMPLES=$HERE/../../examples/dos
REAL=$HERE/messages/real
# SAMPLE RUN COMPILER SOURCE MESSAGES [STAND-IN]: RUN names the outputs of
# the two runs (C:\OUT\CRUN.OUT of /C, RUN.OUT of the compile).
sample_set_up() {
    local sample=$1 run=$2 compiler=$3 source=$4 messages=$5 tool=${6:-TPC} dir
    dir=$(case_dir "$current")
    mkdir -p "$dir/f/BIN" "$dir/f/DOC/ZAV"
    cp "$ZAV_EXE" "$dir/f/BIN/ZAV.EXE"
    cp "$SAMPLES/"*.DAT "$dir/f/DOC/ZAV/"
    cp "$TOOLS/$tool.COM" "$dir/d/$compiler.COM"
    printf 'the source\r\n' > "$dir/d/$source"
    sed 's/\r*$/\r/' "$messages" > "$dir/e/OUTPUT.TXT"
    line 'set PATH=F:\BIN;Z:\'
    run "C$run" "ZAV /RF:\\DOC\\ZAV\\$sample.DAT /C"
    run "$run" "ZAV /P- $source"
    line 'set PATH=Z:\'
}
# RUN SAMPLE COMMAND ROW,COLUMN...: the sample was written in, its compile ran
# COMMAND, and its jump macros go to these rows and columns (ROW alone where
# the compiler gives no column), in this order; the line of the annotated
# error file that each names carries the markers before them.
sample_check() {
    local run=$1 sample=$2 command=$3 e found='' macro row column line tail
    local LC_ALL=C
    shift 3
    e=$(case_dir "$current")/e
    expect_rc "C$run" 0
    expect_text "$OUT/C$run.OUT" "ZAV:  Reading configuration from F:\\\\DOC\\\\ZAV\\\\$sample.DAT\\r\\nZAV:  New defaults written to F:\\\\BIN\\\\ZAV.EXE\\r\\n"
    expect_rc "$run" 1
    [ "$(head -n 1 "$OUT/$run.OUT" | tr -d '\r')" = "$command" ] || fail "the command was not $command"
    ! grep -q 'ZAV Error\|ZAV Warning' "$OUT/$run.OUT" || fail "$(grep 'ZAV ' "$OUT/$run.OUT")"
    [ "$(tail -n 1 "$OUT/$run.OUT" | tr -d '\r')" = 'ZAV:  Macro file created for QEdit' ] ||
        fail "no macro file was created"
    # The tail the compiler was given: the words after its name, without the redirection.
    tail=${command#* }
    tail=${tail% >*}
    expect_text "$e/ARGS.TXT" " ${tail//\\/\\\\}\\r\\n"
    while read -r macro row column; do
        found="$found ${row}${column:+,$column}"
        line=$(sed -n "${macro}p" "$e/ERRORS.LST" | tr -d '\r')
        case "$line" in
        *$'\xff'"$row"*$'\xff'"${column:-1}"*) ;;
        *) fail "line $macro of the error file does not mark row $row, column ${column:-1}: $line" ;;
        esac
    done < <(tr -d '\r' < "$e/ERRORS.MAC" | sed -n 's/^@[0-9] MacroBegin NextWindow BegLine GotoLine "\([0-9]*\)" .* GotoLine "\([0-9]*\)" Return GotoColumn "\([0-9]*\)" .*/\1 \2 \3/p')
    [ "$found" = " $*" ] || fail "the jump macros go to${found:- nothing}, expected $*"
}

set_up_sample_tp() { sample_set_up TP TP TPC PROG.PAS "$HERE/messages/TP.TXT"; }
check_sample_tp() { sample_check TP TP 'tpc /q D:\PROG.PAS >E:ERRORS.LST' 5; }
set_up_sample_bcc() { sample_set_up BCC BCC BCC PROG.C "$HERE/messages/BCC.TXT"; }
check_sample_bcc() { sample_check BCC BCC 'bcc -c D:\PROG.C >E:ERRORS.LST' 6 9 12; }
set_up_sample_tasm() { sample_set_up TASM TASM TASM PROG.ASM "$HERE/messages/TASM.TXT"; }
check_sample_tasm() { sample_check TASM TASM 'tasm D:\PROG.ASM >E:ERRORS.LST' 7 12; }
set_up_sample_masm() { sample_set_up MASM MASM ML PROG.ASM "$HERE/messages/MASM.TXT"; }
check_sample_masm() { sample_check MASM MASM 'ml /c D:\PROG.ASM >E:ERRORS.LST' 7 9 12; }
# JWasm's closing line names the file, but without the parenthesis: no error.
set_up_sample_masm_real() { sample_set_up MASM RMASM ML PROG.ASM "$REAL/jwasm.txt"; }
check_sample_masm_real() { sample_check RMASM MASM 'ml /c D:\PROG.ASM >E:ERRORS.LST' 7 12; }
set_up_sample_msc() { sample_set_up MSC MSC CL PROG.C "$HERE/messages/MSC.TXT"; }
check_sample_msc() { sample_check MSC MSC 'cl /c D:\PROG.C >E:ERRORS.LST' 6 9 12; }
set_up_sample_fpc() { sample_set_up FPC FPC FPC PROG.PAS "$HERE/messages/FPC.TXT"; }
check_sample_fpc() { sample_check FPC FPC 'fpc -vew D:\PROG.PAS >E:ERRORS.LST' 3,11 4,3 4,8 6; }
set_up_sample_fpc_real() { sample_set_up FPC RFPC FPC PROG.PAS "$REAL/fpc.txt"; }
check_sample_fpc_real() { sample_check RFPC FPC 'fpc -vew D:\PROG.PAS >E:ERRORS.LST' 3,11 4,3 4,12 6; }
set_up_sample_djgpp() { sample_set_up DJGPP DJGPP REDIR PROG.C "$HERE/messages/DJGPP.TXT"; }
check_sample_djgpp() { sample_check DJGPP DJGPP 'redir -eo gcc -c D:\PROG.C >E:ERRORS.LST' 6,5 7,12; }
set_up_sample_djgpp_real() { sample_set_up DJGPP RDJGPP REDIR PROG.C "$REAL/gcc.txt"; }
check_sample_djgpp_real() { sample_check RDJGPP DJGPP 'redir -eo gcc -c D:\PROG.C >E:ERRORS.LST' 6,5 7,12; }
# The compiler writes the error file it is given itself (-fr=, -Z).
set_up_sample_watcom_real() { sample_set_up WATCOM RWATCOM WCC ERR.C "$REAL/owc-err.txt" ERRFILE; }
check_sample_watcom_real() { sample_check RWATCOM WATCOM 'wcc -fr=E:ERRORS.LST D:\ERR.C' 3 6; }
set_up_sample_nasm_real() { sample_set_up NASM RNASM NASM P.NSM "$REAL/nasm.txt" ERRFILE; }
check_sample_nasm_real() { sample_check RNASM NASM 'nasm -f bin -Z E:ERRORS.LST -o P.COM D:\P.NSM' 2 3; }

# ---- Running and checking ------------------------------------------------------

list_cases() { declare -F | sed -n 's/^declare -f set_up_//p'; }

# The directories of WORK mounted read-only (mount_read_only), let go once
# DOSBox has ended, and before WORK is made afresh.
read_only_mounts() { findmnt -rn -o TARGET | grep -F "$WORK/"; }
release_mounts() {
    local target
    for target in $(read_only_mounts); do umount "$target"; done
}

# Makes a host directory read-only where it is, as a write-protected disk is
# to DOS: a read-only bind mount onto itself. False where that cannot be
# done (not root).
mount_read_only() {
    mount --bind "$1" "$1" 2>/dev/null || return 1
    mount -o remount,ro,bind "$1" 2>/dev/null || { umount "$1"; return 1; }
}

# Writes the cases into the batch file: those whose names begin with user_
# (yes), or all the others (no).
write_cases() {
    start_batch "$TOOLS"
    cp "$ZAV_EXE" "$WORK/c/ZAV.EXE"
    for name in $(list_cases); do
        case $name in user_*) [ "$1" = yes ] || continue ;; *) [ "$1" = no ] || continue ;; esac
        new_case "$name"
        "set_up_$name"
    done
}

# The user_ cases run in WORK/user, in a start of DOSBox of their own as a
# user that may not write every file: DOSBox run by root ignores a file's
# read-only mode. Root starts it as the user 65534 on a tree that user owns.
user_cases() {
    local root=$WORK status as=() away=""
    WORK=$root/user
    if [ "$(id -u)" -eq 0 ]; then
        if ! command -v setpriv >/dev/null; then
            echo "run.sh: setpriv is needed to run the user_ cases as another user" >&2
            WORK=$root
            return 1
        fi
        # The user reaches its tree and DOSBox's configuration by a path of
        # its own: the build tree may lie where only root can pass (a clone
        # in a directory of mode 700). The tree comes back for the checks.
        away=$(mktemp -d "${TMPDIR:-/tmp}/zav-dosbox-user.XXXXXX")
        chmod 755 "$away"
        cp "$HERE/dosbox.conf" "$away/dosbox.conf"
        WORK=$away/user
        as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    write_cases yes
    mkdir -p "$WORK/home"
    [ -n "$away" ] && chown -R 65534:65534 "$WORK"
    DOSBOX_CONF=${away:+$away/dosbox.conf} run_batch "${as[@]}" env HOME="$WORK/home"
    status=$?
    if [ -n "$away" ]; then
        [ -d "$root/user" ] && chmod -R u+w "$root/user"
        rm -rf "$root/user"
        mv "$WORK" "$root/user"
        rm -rf "$away"
    fi
    WORK=$root
    return $status
}

# Writes every case and runs them: the user_ cases in a start of DOSBox of
# their own, the others all in one.
run_all() {
    release_mounts
    fresh_work || return 2
    write_cases no
    run_batch
    local status=$?
    release_mounts
    [ "$status" -eq 0 ] || return 1
    user_cases
}

# A case that cannot be checked here says why; it counts as skipped (77).
skip() { skipped=$1; }

# Checks one case; true when it passed.
check_case() {
    current=$1
    case $current in user_*) WORK=$WORK/user ;; esac
    OUT=$WORK/c/OUT
    SCRATCH=$WORK/$current
    failed=0
    skipped=
    if [ ! -d "$SCRATCH" ]; then
        echo "FAIL: $current: the case did not run (no $SCRATCH)"
        return 1
    fi
    "check_$current"
    if [ -n "$skipped" ]; then
        echo "SKIP: $current: $skipped"
        return 77
    fi
    [ "$failed" -eq 0 ]
}

program_and_tools() {
    [ -f "$1" ] && [ -d "$2" ] || usage
    ZAV_EXE=$(realpath "$1")
    TOOLS=$(realpath "$2")
}

case ${1:-} in
--list)
    [ $# -eq 1 ] || usage
    list_cases
    ;;
--run)
    [ $# -eq 4 ] || usage
    need_dosbox
    program_and_tools "$2" "$3"
    WORK=$(realpath -m "$4")
    run_all
    ;;
--check)
    [ $# -eq 4 ] && declare -F "check_$2" >/dev/null && [ -f "$3" ] && [ -d "$4" ] || usage
    ZAV_EXE=$(realpath "$3")
    WORK=$(realpath "$4")
    check_case "$2"
    ;;
*)
    [ $# -eq 2 ] || usage
    need_dosbox
    program_and_tools "$1" "$2"
    WORK=$(mktemp -d)
    trap 'release_mounts; chmod -R u+w "$WORK"; rm -rf "$WORK"' EXIT
    run_all || exit 1
    passed=0 total=0
    for name in $(list_cases); do
        check_case "$name"
        case $? in
        0) passed=$((passed + 1)) total=$((total + 1)) ;;
        77) ;;
        *) total=$((total + 1)) ;;
        esac
    done
    echo "dos: $passed of $total cases passed"
    [ "$passed" -eq "$total" ]
    ;;
esac
