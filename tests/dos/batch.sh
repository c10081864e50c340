# What the DOSBox scripts share (sourced by run.sh and package.sh): writing
# the one batch file that runs every case, starting DOSBox on it, and
# comparing what the cases left with the fixtures. The caller sets HERE (this
# folder), WORK (the directory that DOSBox mounts as C: is WORK/c) and, for
# the checks, current (the case), OUT (WORK/c/OUT) and SCRATCH (a directory
# of the case).

FIXTURES=$HERE/../windows/fixtures

# The lines of the script's head comment that say how it is called.
usage() {
    sed -n 's/^#   bash /usage: bash /p' "$0" >&2
    exit 2
}

# DOS text: the batch files are written with CR LF line ends.
dos_text() { sed 's/$/\r/'; }
line() { printf '%s\r\n' "$1" >> "$WORK/c/CASES.BAT"; }

# A fresh C: with its OUT directory, the key tools, RC.BAT and the head of
# the batch file.
#
# RC.BAT NAME notes the exit code of the run before it in C:\OUT\NAME.RC. An
# errorlevel test is "this code or higher", so the codes go highest first;
# the notes are reached by goto, since DOSBox opens the file of a redirection
# on an "if" line even when the condition is false.
start_batch() {
    local tools=$1
    mkdir -p "$WORK/c/OUT"
    cp "$tools/STUFF.COM" "$tools/KEYLEFT.COM" "$WORK/c/"
    dos_text > "$WORK/c/RC.BAT" <<'EOF_RC'
@echo off
if errorlevel 131 goto other
if errorlevel 130 goto c130
if errorlevel 129 goto c129
if errorlevel 2 goto other
if errorlevel 1 goto c1
echo 0 >C:\OUT\%1.RC
goto end
:c1
echo 1 >C:\OUT\%1.RC
goto end
:c129
echo 129 >C:\OUT\%1.RC
goto end
:c130
echo 130 >C:\OUT\%1.RC
goto end
:other
echo other >C:\OUT\%1.RC
:end
EOF_RC
    printf '@echo off\r\n' > "$WORK/c/CASES.BAT"
}

# Mounts a host directory as a drive, afresh.
mount_drive() {
    line "mount -u $1 >NUL"
    line "mount $1 \"$2\" >NUL"
}

# Runs the program (or another one) with its standard output in C:\OUT\NAME.OUT
# and its exit code in C:\OUT\NAME.RC; NAME is a DOS name, in capitals.
run() {
    local name=$1
    shift
    line "$* >C:\\OUT\\$name.OUT"
    line "call C:\\RC.BAT $name"
}

# A run at the console, where its pauses wait for keys: its output is not
# kept, its exit code goes to C:\OUT\NAME.RC.
run_at_console() {
    local name=$1
    shift
    line "$*"
    line "call C:\\RC.BAT $name"
}

# Keys for the next run's key wait at the console: "x", "~" (a cursor key),
# "^C" (Ctrl-C). KEYLEFT.COM tells whether a run left them.
keys() { line "C:\\STUFF.COM $1"; }

# Ends the batch file and runs it in one start of DOSBox, headless; the words
# given, if any, start DOSBox (setpriv and its options, for another user);
# DOSBOX_CONF names the configuration where it is not this folder's.
run_batch() {
    line "exit"
    # A run that hangs (a key wait nobody ends) must not hang the suite.
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 \
        "$@" dosbox -conf "${DOSBOX_CONF:-$HERE/dosbox.conf}" -c "mount c \"$WORK/c\"" -c "c:" -c "CASES.BAT" \
        >"$WORK/dosbox.log" 2>&1
    local status=$?
    if [ "$status" -ne 0 ]; then
        echo "FAIL: DOSBox ended with $status (124: it did not end in time); see $WORK/dosbox.log"
        return 1
    fi
}

# Makes WORK afresh, marked as ours; a WORK that holds anything else is
# refused, not removed.
fresh_work() {
    if [ -e "$WORK" ] && [ ! -f "$WORK/.dosbox-work" ] && [ -n "$(ls -A "$WORK" 2>/dev/null)" ]; then
        echo "$(basename "$0"): $WORK is not a directory that it left; give another" >&2
        return 2
    fi
    # A case may have left directories that nobody may write.
    [ -d "$WORK" ] && chmod -R u+w "$WORK"
    rm -rf "$WORK"
    mkdir -p "$WORK"
    touch "$WORK/.dosbox-work"
}

need_dosbox() { command -v dosbox >/dev/null || { echo "$(basename "$0"): dosbox is not installed" >&2; exit 2; }; }

# ---- Checks --------------------------------------------------------------------

failed=0
fail() {
    failed=$((failed + 1))
    echo "FAIL: $current: $*"
}

expect_rc() {
    local name=$1 want=$2 got
    got=$(tr -d ' \r\n' < "$OUT/$name.RC" 2>/dev/null)
    [ "$got" = "$want" ] || fail "$name: exit code ${got:-unknown}, expected $want"
}

# The file's bytes against a fixture; on a difference both are shown.
expect_bytes() {
    local actual=$1 fixture=$2
    if [ ! -f "$actual" ]; then
        fail "$(basename "$actual") was not written"
    elif ! cmp -s "$actual" "$fixture"; then
        fail "$(basename "$actual") differs from $(basename "$fixture"):"
        diff <(cat -A "$fixture") <(cat -A "$actual") | head -20
    fi
}

# The file's bytes against a text with backslash escapes (\r, \n, \a, \\).
expect_text() {
    local actual=$1 text=$2
    printf '%b' "$text" > "$SCRATCH/expected"
    expect_bytes "$actual" "$SCRATCH/expected"
}

expect_missing() { [ ! -e "$1" ] || fail "$(basename "$1") was left behind"; }
