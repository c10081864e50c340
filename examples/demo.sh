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
# drive E, the work drive of the configuration, is a fresh directory. The
# configurations run their compilers with LC_ALL=C themselves.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZAV_DRIVES="C=/;E=$work"

echo "\$ build/zav /Rexamples/$config examples/broken/$source"
status=0
build/zav "/Rexamples/$config" "examples/broken/$source" </dev/null || status=$?
echo "(exit code $status)"
echo
# Both hold the insertion character, byte 255, which a terminal shows as M-^?.
echo "--- E:ERRORS.LST, the annotated error file (M-^? is the insertion character, byte 255):"
cat -v "$work/ERRORS.LST" 2>/dev/null || echo "(none)"
echo
echo "--- E:ERRORS.MAC, the editor macro source (its macros find the same M-^?):"
cat -v "$work/ERRORS.MAC" 2>/dev/null || echo "(none)"
