#!/usr/bin/env bash
# ZAV.EXE in DOSBox: compile runs over a 1 MB error file, with the annotated
# copy on and off, beside a DOS program that copies the same file in 32 KB
# blocks, all in one DOSBox session, timed by the BIOS clock (18.2 ticks a
# second). Each row runs several times in a row, timed together, in rounds
# that take turns with the other rows; the median round is shown.
#
#   bench/dosbox.sh [SIZE]        SIZE default 1M (K, M: powers of 1024)
#
# Environment:
#   ZAV_EXE           the program to measure (default: built here in build-dos/)
#   ZAV_BENCH_ROUNDS  rounds (default 5)
#   ZAV_BENCH_RUNS    runs of each row in a round (default 20)
#
# Prints a Markdown report on standard output; progress goes to standard error.
# Needs clang, lld, llvm-ar, objcopy and dosbox.
set -euo pipefail
export LC_ALL=C

repo=$(cd "$(dirname "$0")/.." && pwd)
size=${1:-1M}
rounds=${ZAV_BENCH_ROUNDS:-5}
runs=${ZAV_BENCH_RUNS:-20}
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
# The same lines as a DOS compiler writes them, with CR LF.
sed 's/$/\r/' "$work/c/IN.LST" > "$work/c/INCRLF.LST"
printf 'int main(void) { return 0; }\r\n' > "$work/c/PROG.C"
for tool in ticks blockcopy; do
  clang --target=i386-unknown-none -m16 -march=i386 -c "$repo/bench/$tool.S" -o "$work/tools/$tool.o"
  ld.lld -m elf_i386 -T "$repo/tests/dos/tools/com.ld" "$work/tools/$tool.o" -o "$work/tools/$tool.elf"
done
objcopy -O binary "$work/tools/ticks.elf" "$work/c/TICKS.COM"
objcopy -O binary "$work/tools/blockcopy.elf" "$work/c/BLKCOPY.COM"
cp "$ZAV_EXE" "$work/c/ZAV.EXE"

# The fake compiler is DOS's copy into the error file, which DOSBox carries
# out in its own code, outside the emulated processor; the macro compiler
# does nothing. MEM.DAT runs DOS's mem as the compiler instead.
printf 'Benchmark configuration.\r\n.C  copy C:\\IN.LST $O\r\n..C echo macros >$M\r\n' > "$work/c/LF.DAT"
printf 'Benchmark configuration.\r\n.C  copy C:\\INCRLF.LST $O\r\n..C echo macros >$M\r\n' > "$work/c/CRLF.DAT"
printf 'Benchmark configuration.\r\n.C  mem >$O\r\n..C echo macros >$M\r\n' > "$work/c/MEM.DAT"
labels=(
  "ZAV.EXE compile run, copy on"
  "ZAV.EXE compile run, copy on, the lines ending with CR LF"
  "ZAV.EXE compile run, copy off"
  "a DOS program's copy of the file in 32 KB blocks (BLKCOPY.COM)"
)
commands=(
  'C:\ZAV.EXE /RC:\LF.DAT C:\PROG.C >NUL'
  'C:\ZAV.EXE /RC:\CRLF.DAT C:\PROG.C >NUL'
  'C:\ZAV.EXE /W- /RC:\LF.DAT C:\PROG.C >NUL'
  'C:\BLKCOPY.COM 32768'
)
rows=${#commands[@]}
copyRow=$((rows - 1))
# DOSBox's cycles=max settles on the speed of what it runs over a few tenths
# of a second: before each row's timed runs, three of the same go untimed.
{
  printf '@echo off\r\n'
  printf 'C:\\ZAV.EXE /RC:\\MEM.DAT C:\\PROG.C >NUL\r\n'
  printf 'copy E:\\ERRORS.LST C:\\MEM.TXT >NUL\r\n'
  for _ in $(seq "$rounds"); do
    for row in $(seq 0 $copyRow); do
      for _ in 1 2 3; do printf '%s\r\n' "${commands[row]}"; done
      printf 'C:\\TICKS.COM >>C:\\T.BIN\r\n'
      for _ in $(seq "$runs"); do printf '%s\r\n' "${commands[row]}"; done
      printf 'C:\\TICKS.COM >>C:\\T.BIN\r\n'
    done
  done
  printf 'exit\r\n'
} > "$work/c/BENCH.BAT"

say "running $rounds rounds of $runs runs of each row over $size in DOSBox"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 900 \
  dosbox -conf "$repo/tests/dos/dosbox.conf" -c "mount c $work/c" -c "mount e $work/e" -c "c:" -c "BENCH.BAT" \
  >"$work/dosbox.log" 2>&1

# The ticks: two for each row of each round, before and after its timed runs.
mapfile -t ticks < <(od -An -v -t u4 -w4 "$work/c/T.BIN" | tr -d ' ')
[ "${#ticks[@]}" -eq $((2 * rounds * rows)) ] || { say "dosbox.sh: the runs did not all finish"; exit 1; }
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
# Ticks per run of row $2 in round $1.
took() { local i=$((2 * ($1 * rows + $2))); awk -v t=$((ticks[i + 1] - ticks[i])) -v n="$runs" 'BEGIN { print t / n }'; }
seconds() { awk -v t="$1" 'BEGIN { printf "%.3f", t / 18.2065 }'; }
# Per row, the median of its rounds; per ZAV row, the median of its ratios to
# the block copy of the same round.
rowTicks=()
ratios=()
for row in $(seq 0 $copyRow); do
  values=()
  quotients=()
  for round in $(seq 0 $((rounds - 1))); do
    values+=("$(took "$round" "$row")")
    quotients+=("$(awk -v a="$(took "$round" "$row")" -v b="$(took "$round" "$copyRow")" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')")
  done
  rowTicks+=("$(median "${values[@]}")")
  ratios+=("$(median "${quotients[@]}")")
done
free=$(sed -n 's/^ *\([0-9][0-9]*\) K[Bb] free conventional memory.*/\1/p' "$work/c/MEM.TXT" 2>/dev/null)

cat <<REPORT
## ZAV.EXE in DOSBox

ZAV.EXE: $(stat -c %s "$ZAV_EXE") bytes; a compiler it starts sees ${free:-?} KB free.
Error file: $(stat -c %s "$work/c/IN.LST") bytes, $(wc -l < "$work/c/IN.LST") lines, 9 error lines (with CR LF: $(stat -c %s "$work/c/INCRLF.LST") bytes).
DOSBox $(dosbox --version 2>/dev/null | grep -o 'version [0-9.a-z-]*' | head -1), cycles=max; BIOS clock ticks of 55 ms.
Each row: $runs runs in a row, timed together, after 3 untimed; the median of $rounds rounds, the rows
taking turns.

| Row | Time per run | Ratio to the block copy |
|---|---:|---:|
REPORT
for row in $(seq 0 $((rows - 1))); do
  ratio='-'
  [ "$row" -lt "$copyRow" ] && ratio="${ratios[row]} x"
  printf '| %s | %s s | %s |\n' "${labels[row]}" "$(seconds "${rowTicks[row]}")" "$ratio"
done
