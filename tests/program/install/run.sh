#!/usr/bin/env bash
# `cmake --install` of a build into a fresh prefix: every file that the manual
# page's FILES section places under the prefix is there, the example
# configurations are exactly those it names, as the source tree holds them,
# and the installed program reads each of them.
#
#   bash tests/program/install/run.sh BUILD-DIRECTORY
set -u

if [ $# -ne 1 ] || [ ! -f "$1/cmake_install.cmake" ]; then
    echo "usage: run.sh BUILD-DIRECTORY (a built tree)" >&2
    exit 2
fi
BUILD=$(realpath "$1")
SOURCE=$(realpath "$(dirname "$0")/../../..")
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
failed=0
fail() {
    failed=$((failed + 1))
    echo "FAIL: $*"
}

cmake --install "$BUILD" --prefix "$PREFIX" >"$PREFIX.log" 2>&1 || { cat "$PREFIX.log"; rm -f "$PREFIX.log"; exit 1; }
rm -f "$PREFIX.log"

# The FILES section of the page's text for this host (not of ZAV.DOC):
# ".IB prefix /PATH" places a file or directory; the
# entry of the examples directory names its files as ".B NAME.dat".
files=$(awk -v dos=0 -f "$SOURCE/tests/support/host_manual.awk" "$SOURCE/doc/zav.1" | sed -n '/^\.SH FILES/,/^\.SH /p')
placed=$(sed -n 's|^\.IB prefix /||p' <<<"$files")
named=$(sed -n '\|^\.IB prefix /share/doc/zav/examples/$|,/^\.TP/s/^\.B \([A-Za-z0-9_]*\.dat\)$/\1/p' <<<"$files" | sort)
[ -n "$placed" ] || fail "the FILES section places nothing under the prefix"
[ -n "$named" ] || fail "the FILES section names no example configuration"

for path in $placed; do
    [ -e "$PREFIX/$path" ] || fail "$path is not installed"
done

examples=$PREFIX/share/doc/zav/examples
installed=$(ls "$examples" 2>/dev/null | sort)
[ "$installed" = "$named" ] ||
    fail "installed examples: $(echo $installed); the manual page names: $(echo $named)"

# Each one read by the installed program and written into a copy of it, with
# the prefix as drive C.
mkdir -m 700 "$PREFIX/e"
for name in $named; do
    cmp -s "$examples/$name" "$SOURCE/examples/$name" || fail "$name differs from examples/$name"
    cp "$PREFIX/bin/zav" "$PREFIX/zavcopy"
    upper=$(tr a-z A-Z <<<"$name")
    expected="ZAV:  Reading configuration from C:\\SHARE\\DOC\\ZAV\\EXAMPLES\\$upper
ZAV:  New defaults written to C:\\ZAVCOPY"
    out=$(cd "$PREFIX" && ZAV_DRIVES="C=$PREFIX;E=$PREFIX/e" ./bin/zav /P- "/Rshare/doc/zav/examples/$name" /Czavcopy 2>&1)
    status=$?
    [ "$status" -eq 0 ] && [ "$out" = "$expected" ] || fail "$name: exit code $status, said: $out"
done

[ "$failed" -eq 0 ]
