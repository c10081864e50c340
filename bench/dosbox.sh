#!/usr/bin/env bash
# ZAV.EXE in DOSBox: a compile run with the annotated copy on, over a 1 MB
# error file, beside DOS's own copy of the same file, in the same DOSBox
# session, timed by the BIOS clock (18.2 ticks a second) over several runs.
#
#   bench/dosbox.sh [SIZE]        SIZE default 1M (K, M: powers of 1024)
#
# Environment:
#   ZAV_EXE          the program to measure (default: built here in build-dos/)
#   ZAV_BENCH_RUNS   ZAV runs (default 5; the median is shown)
#   ZAV_BENCH_COPIES copies (default 50): DOSBox's COPY is its own native
#                    code and takes far less than a tick, so their total is
#                    measured and divided
#
# Prints a Markdown report on standard output; progress goes to standard error.
# Needs clang, lld, objcopy and dosbox.
set -euo pipefail
export LC_ALL=C

repo=$(cd "$(dirname "$0")/.." && pwd)
size=${1:-1M}
runs=${ZAV_BENCH_RUNS:-5}
copies=${ZAV_BENCH_COPIES:-50}
say() { printf '%s\n' "$*" >&2; }

if [ -z "${ZAV_EXE:-}" ]; then
  say "building ZAV.EXE in $repo/build-dos"
  cmake -S "$repo" -B "$repo/build-dos" --toolchain "$repo/cmake/msdos.cmake" >/dev/null
  cmake --build "$repo/build-dos" --target zav >/dev/null
  ZAV_EXE=$repo/build-dos/ZAV.EXE
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/c" "$work/e" "$work/tools"

case $size in
  *K|*k) bytes=$(( ${size%?} * 1024 )) ;;
  *M|*m) bytes=$(( ${size%?} * 1024 * 1024 )) ;;
  *) bytes=$size ;;
esac
cc -O2 -o "$work/tools/generate" "$repo/bench/generate.c"
"$work/tools/generate" "$bytes" "$work/c/IN.LST" prog.c 9
printf 'int main(void) { return 0; }\r\n' > "$work/c/PROG.C"
for tool in ticks blockcopy; do
  clang --target=i386-unknown-none -m16 -march=i386 -c "$repo/bench/$tool.S" -o "$work/tools/$tool.o"
  ld.lld -m elf_i386 -T "$repo/tests/dos/tools/com.ld" "$work/tools/$tool.o" -o "$work/tools/$tool.elf"
done
objcopy -O binary "$work/tools/ticks.elf" "$work/c/TICKS.COM"
objcopy -O binary "$work/tools/blockcopy.elf" "$work/c/BLKCOPY.COM"
cp "$ZAV_EXE" "$work/c/ZAV.EXE"

# The fake compiler is DOS's copy into the error file; the macro compiler
# does nothing.
printf 'Benchmark configuration.\r\n.C  copy C:\\IN.LST $O\r\n..C rem\r\n' > "$work/c/BENCH.DAT"
{
  printf '@echo off\r\n'
  printf 'C:\\TICKS.COM >>C:\\T.BIN\r\n'
  for _ in $(seq "$runs"); do
    printf 'C:\\ZAV.EXE /RC:\\BENCH.DAT C:\\PROG.C >NUL\r\n'
    printf 'C:\\TICKS.COM >>C:\\T.BIN\r\n'
  done
  for _ in $(seq "$copies"); do
    printf 'copy C:\\IN.LST C:\\OUT.LST >NUL\r\n'
  done
  printf 'C:\\TICKS.COM >>C:\\T.BIN\r\n'
  for _ in $(seq "$runs"); do
    printf 'C:\\BLKCOPY.COM\r\n'
    printf 'C:\\TICKS.COM >>C:\\T.BIN\r\n'
  done
  printf 'exit\r\n'
} > "$work/c/BENCH.BAT"

say "running $runs ZAV runs, $copies COPY and $runs BLKCOPY runs of $size in DOSBox"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 600 \
  dosbox -conf "$repo/tests/dos/dosbox.conf" -c "mount c $work/c" -c "mount e $work/e" -c "c:" -c "BENCH.BAT" \
  >"$work/dosbox.log" 2>&1

# The ticks: one at the start, one after each ZAV run, one after all copies,
# one after each block copy.
mapfile -t ticks < <(od -An -v -t u4 -w4 "$work/c/T.BIN" | tr -d ' ')
[ "${#ticks[@]}" -eq $((2 * runs + 2)) ] || { say "dosbox.sh: the runs did not all finish"; exit 1; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
zavTicks=()
for i in $(seq 1 "$runs"); do zavTicks+=($(( ticks[i] - ticks[i - 1] ))); done
zav=$(median "${zavTicks[@]}")
copy=$(awk -v t="$(( ticks[runs + 1] - ticks[runs] ))" -v n="$copies" 'BEGIN { printf "%.3f", t / n }')
blockTicks=()
for i in $(seq 1 "$runs"); do blockTicks+=($(( ticks[runs + 1 + i] - ticks[runs + i] ))); done
block=$(median "${blockTicks[@]}")
seconds() { awk -v t="$1" 'BEGIN { printf "%.3f", t / 18.2065 }'; }
ratio() { awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN { if (b > 0) printf "%.1f x", a / b; else printf "more than %d x", a * n }'; }

cat <<REPORT
## ZAV.EXE in DOSBox

ZAV.EXE: $(stat -c %s "$ZAV_EXE") bytes. Error file: $(stat -c %s "$work/c/IN.LST") bytes, 9 error lines.
DOSBox $(dosbox --version 2>/dev/null | grep -o 'version [0-9.a-z-]*' | head -1), cycles=max; BIOS clock ticks of 55 ms.
ZAV: the median of $runs runs. Copy: $copies copies together, divided; DOSBox's COPY is native code of
the emulator, not emulated DOS code, so it is far faster than any program that DOSBox runs.

| Row | Time |
|---|---|
| ZAV.EXE compile run, copy on (the fake compiler's COPY included) | $(seconds "$zav") s |
| DOSBox's COPY of the same file | $(seconds "$copy") s |
| ratio to COPY | $(ratio "$zav" "$copy" "$copies") |
| a DOS program's copy in 2 KB blocks (BLKCOPY.COM, median of $runs) | $(seconds "$block") s |
| ratio to that copy | $(ratio "$zav" "$block" 1) |
REPORT
