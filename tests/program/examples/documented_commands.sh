#!/usr/bin/env bash
# The commands README.md and the manual page give, run as they stand by a user
# who has installed zav (here into ~/.local/bin, as `cmake --install --prefix`
# puts it): README's first use on one's own project and its trace example,
# and every example of the manual page. Where a document shows what comes
# out, that is what must come out; every other command must end without an
# Error of ZAV (exit code 0, or 1 for errors found).
#
#   bash tests/program/examples/documented_commands.sh PATH/TO/zav SOURCE-TREE
set -u

if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -f "$2/README.md" ]; then
    echo "usage: documented_commands.sh PATH/TO/zav SOURCE-TREE" >&2
    exit 2
fi
command -v gcc >/dev/null || { echo "SKIP: gcc is not installed"; exit 77; }

ZAV=$(realpath "$1")
SOURCE=$(realpath "$2")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failed=0
fail() {
    failed=$((failed + 1))
    echo "FAIL: $current: $*"
}

# A user of their own: a home, a private runtime directory for the default
# work drive, the installed program first on PATH, no settings of ZAV's.
export HOME=$WORK/home XDG_RUNTIME_DIR=$WORK/run
mkdir -p "$HOME/.local/bin" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
cp "$ZAV" "$HOME/.local/bin/zav"
export PATH=$HOME/.local/bin:$PATH
unset ZAV_DRIVES ZAV_TRACE TMP COMSPEC
# The clone's examples, where the commands run (the commands write beside them).
TREE=$WORK/clone
mkdir -p "$TREE"
cp -r "$SOURCE/examples" "$TREE/"

# The indented lines of a README section, without their indentation.
readme_section() {
    sed -n "/^## $1\$/,/^## /{/^    /s/^    //p}" "$SOURCE/README.md"
}

# Runs the text as a shell script in the clone; its output goes to
# $WORK/out and $WORK/err, its exit code to $rc.
run_in_clone() {
    printf '%s\n' "$1" > "$WORK/script"
    (cd "$TREE" && bash "$WORK/script" </dev/null >"$WORK/out" 2>"$WORK/err")
    rc=$?
}

expect_no_error() {
    if [ "$rc" -gt 1 ] || grep -q '^ZAV Error:' "$WORK/out"; then
        fail "exit code $rc: $(grep -m1 '^ZAV Error:' "$WORK/out")"
        sed 's/^/    /' "$WORK/script"
    fi
}

# ---- README: first use on one's own project ------------------------------------

# The build and the install are the test's own (above); the rest as written,
# and its last line's output is the jump macro README shows.
current="README, first use on your own project"
commands=$(readme_section 'First use on your own project' | grep -v -e '^cmake ' -e '^@1 ')
shown=$(readme_section 'First use on your own project' | grep '^@1 ')
run_in_clone "$commands"
expect_no_error
[ -n "$shown" ] && [ "$(tail -n 1 "$WORK/out")" = "$shown" ] ||
    fail "the jump macro is not the one README shows: $(tail -n 1 "$WORK/out")"
"$HOME/.local/bin/zav" /S </dev/null | grep -q '^     C      .*gcc ' ||
    fail "/C did not write the gcc configuration into the installed zav"

# ---- README: the command line and the configuration file ----------------------

# The examples of the command line, each with its files there (my.dat is the
# configuration README shows): no switch error, no usage screen. Their
# compilers may be missing; that is not what they show.
current="README, command line"
readme_section 'Configuration file' | sed -n '/^ZAV configuration for gcc/,/^$/p' > "$TREE/my.dat"
printf 'program prog; begin end.\n' > "$TREE/prog.pas"
printf 'int main(void) { return x; }\n' > "$TREE/x.c"
readme_section 'Command line' | grep '^zav ' | grep -v '\[file\]' | sed 's/   .*//' > "$WORK/command-lines"
[ -s "$WORK/command-lines" ] || fail "no command lines found in README"
while read -r line; do
    run_in_clone "$line"
    grep -q '^ZAV /R\[file\]' "$WORK/out" && fail "$line: $(head -n 1 "$WORK/out")"
done < "$WORK/command-lines"

# ---- README: the trace ---------------------------------------------------------

current="README, ZAV_TRACE"
section=$(readme_section 'Why is a line not found? `ZAV_TRACE`')
run_in_clone "$(printf '%s\n' "$section" | sed -n 's/^\$ //p')"
expect_no_error
printf '%s\n' "$section" | grep '^ZAV trace: ' > "$WORK/shown"
cmp -s "$WORK/err" "$WORK/shown" || {
    fail "the trace is not the one README shows:"
    diff "$WORK/shown" "$WORK/err" | head -10
}

# ---- The manual page: EXAMPLES -------------------------------------------------

# On a fresh install, since none of them presumes the configuration written
# above. Each example as the page sets it for this host (not the text of
# ZAV.DOC, which the DOSBox suite runs; roff's \- and \& undone, \e a backslash);
# a block of configuration lines is the file my.dat that the page names, and
# main.c with its Makefile are what the make example presumes.
cp "$ZAV" "$HOME/.local/bin/zav"
printf 'int main(void)\n{\n    return x;\n}\n' > "$TREE/main.c"
printf 'all:\n\tgcc -fsyntax-only main.c\n' > "$TREE/Makefile"
mkdir -p "$WORK/examples"
awk -v dos=0 -f "$SOURCE/tests/support/host_manual.awk" "$SOURCE/doc/zav.1" |
    sed -n '/^\.SH EXAMPLES/,/^\.SH /p' |
    sed -e 's/\\-/-/g' -e 's/\\&//g' -e 's/\\e/\\/g' |
    awk -v dir="$WORK/examples" '/^\.fi/ { inside = 0; close(file) }
        inside { print > file }
        /^\.nf/ { inside = 1; file = sprintf("%s/%02d", dir, ++n) }'
for example in "$WORK"/examples/*; do
    current="manual page, example $(basename "$example")"
    if ! grep -qv '^\.\.' "$example"; then
        cp "$example" "$TREE/my.dat"
        continue
    fi
    if grep -q 'fpc' "$example" && ! command -v fpc >/dev/null; then
        echo "SKIP: $current: fpc is not installed"
        continue
    fi
    run_in_clone "$(cat "$example")"
    expect_no_error
done

[ "$failed" -eq 0 ] && echo "documented commands: all ran as documented"
[ "$failed" -eq 0 ]
