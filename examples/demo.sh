#!/bin/sh
# Builds ZAV and runs it as a user would on one of the bundled broken sources,
# with the matching example configuration, then shows what came out.
#
#   examples/demo.sh [c|cpp|pascal|fortran|java]      (default: c)
set -eu
cd "$(dirname "$0")/.."

case "${1:-c}" in
  c)       config=gcc.dat      source=broken.c ;;
  cpp)     config=gcc.dat      source=broken.cpp ;;
  pascal)  config=fpc.dat      source=broken.pas ;;
  fortran) config=gfortran.dat source=broken.f90 ;;
  java)    config=javac.dat    source=Broken.java ;;
  *) echo "usage: examples/demo.sh [c|cpp|pascal|fortran|java]" >&2; exit 2 ;;
esac

# Only the program, on every core, with the build's progress on the screen.
cmake -S . -B build >/dev/null
cmake --build build --target zav -j"$(nproc 2>/dev/null || echo 2)"
echo

# Drive C is the host root, so the current directory is a DOS path on it;
# drive E, the work drive of the configuration, is a fresh directory.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZAV_DRIVES="C=/;E=$work"
# The compilers' messages in plain bytes: in another locale gcc puts typographic
# quotes, or words of another language, into the lines that are matched.
export LC_ALL=C

echo "\$ build/zav /Rexamples/$config examples/broken/$source"
status=0
build/zav "/Rexamples/$config" "examples/broken/$source" </dev/null || status=$?
echo "(exit code $status)"
echo
echo "--- E:ERRORS.LST, the annotated error file (M-^? is the insertion character, byte 255):"
cat -v "$work/ERRORS.LST" 2>/dev/null || echo "(none)"
echo
echo "--- E:ERRORS.MAC, the editor macro source:"
cat "$work/ERRORS.MAC" 2>/dev/null || echo "(none)"
