#!/usr/bin/env bash
# ZAV's error-file processing and compile-run overhead beside the line tools a
# user would otherwise reach for, on generated compiler-like error files.
#
#   bench/run.sh [SIZES]          SIZES default "10M 100M 1G" (K, M, G: powers of 1024)
#
# Environment:
#   ZAV_BENCH_DIR        directory under which the work directory is made (default /tmp);
#                        everything generated is deleted at the end
#   ZAV                  the program to measure (default: built here, Release, in build-bench/)
#   ZAV_BENCH_RUNS       runs per row and size (default 5; the median is shown)
#   ZAV_BENCH_OVERHEAD_RUNS  runs per row of the compile-run overhead (default 200)
#   ZAV_BENCH_MANY_RUNS  runs per row of the many-error-lines file (default 21)
#   ZAV_BEFORE           an earlier build, whose compile runs are measured in the same
#                        rounds as this one's (rows "before: ...")
#
# Prints a Markdown report on standard output; progress goes to standard error.
set -euo pipefail
export LC_ALL=C

repo=$(cd "$(dirname "$0")/.." && pwd)
sizes=${1:-"10M 100M 1G"}
runs=${ZAV_BENCH_RUNS:-5}
overheadRuns=${ZAV_BENCH_OVERHEAD_RUNS:-200}
manyRuns=${ZAV_BENCH_MANY_RUNS:-21}
manyErrors=100000   # error lines in the file of manySize bytes
manySize=16M
errorsPerFile=9   # below the limit of 10 jump macros, so that the copy-off run reads to the end

. "$repo/bench/common.sh"
bench_work zav-bench
mkdir -p "$work/e" "$work/tools" "$work/results"
# The work drive is the user's alone, as recommended: the command then writes a
# new error file that nothing made before it.
chmod 700 "$work/e"

cc -O2 -o "$work/tools/measure" "$repo/bench/measure.c"
cc -O2 -o "$work/tools/generate" "$repo/bench/generate.c"
measure=$work/tools/measure

# Drive C is the work directory, drive E (the built-in work drive) below it.
# The fake compiler only copies the prepared file into the error file; the
# macro compiler is a no-op. The configuration goes into a copy of the program
# with /C, so that the measured runs start from their stored block alone.
export ZAV_DRIVES="C=$work;E=$work/e"
printf '%s\n' "Benchmark configuration." ".C 'cat C:\\IN.LST >\$O'" "..C echo macros >\$M" >"$work/BENCH.DAT"
cp "$ZAV" "$work/zavb"
(cd "$work" && "$ZAV" '/RC:\BENCH.DAT' '/CC:\ZAVB' </dev/null >/dev/null)
zav=$work/zavb
# The same error file with a CR alone at the end of each line, for a copy of
# the program whose fake compiler prints that one.
printf '%s\n' "Benchmark configuration, CR lines." ".C 'cat C:\INCR.LST >\$O'" "..C echo macros >\$M" >"$work/BENCHCR.DAT"
cp "$ZAV" "$work/zavbcr"
(cd "$work" && "$ZAV" '/RC:\BENCHCR.DAT' '/CC:\ZAVBCR' </dev/null >/dev/null)
zavcr=$work/zavbcr
# A copy of the program for each further prepared file: the same file with its
# error lines made plain ones (no error line at all), and a file with many
# error lines and the same one with them made plain.
configured() {
  local program=${3:-$ZAV}
  printf '%s\n' "Benchmark configuration." ".C 'cat C:\\$2 >\$O'" "..C echo macros >\$M" >"$work/$1.DAT"
  cp "$program" "$work/$1"
  (cd "$work" && "$program" "/RC:\\$1.DAT" "/CC:\\$1" </dev/null >/dev/null)
}
configured ZAVPLAIN INPLAIN.LST
configured ZAVMANY MANY.LST
configured ZAVMANYP MANYP.LST
before=${ZAV_BEFORE:-}
if [ -n "$before" ]; then
  configured BEFORE IN.LST "$before"
  configured BEFOREP INPLAIN.LST "$before"
  configured BEFOREM MANY.LST "$before"
  configured BEFOREMP MANYP.LST "$before"
fi
zavplain=$work/ZAVPLAIN
inputPlain=$work/INPLAIN.LST
input=$work/IN.LST
inputCr=$work/INCR.LST
errorFile=$work/e/ERRORS.LST
copyOut=$work/OUT.LST
# The peers write what they print into a file: GNU grep stops at the first match
# when its output is /dev/null, which would measure nothing.
peerOut=$work/peer.out
source=prog.c

bytesOf() {
  local n=${1%[KkMmGg]} unit=${1: -1}
  case $unit in
    K|k) echo $((n * 1024)) ;;
    M|m) echo $((n * 1024 * 1024)) ;;
    G|g) echo $((n * 1024 * 1024 * 1024)) ;;
    *) echo "$1" ;;
  esac
}

freeBytes() { df -Pk "$work" | awk 'NR == 2 { printf "%.0f\n", $4 * 1024 }'; }

# One measured run of row $1; the result line goes to results/$1. The files
# the row writes are removed first, so that each run writes new ones (a file
# that is emptied instead costs ext4 its own time, differently from run to run),
# and with the large files the disk is brought up to date as well, so that no
# write-back of an earlier run is still going on (sync=1).
sync=1
fresh() {
  rm -f "$@"
  if [ "$sync" = 1 ]; then sync; fi
}
runRow() {
  local row=$1 out=$work/results/$1
  case $row in
    cat)     fresh; "$measure" "$out" cat "$input" >/dev/null ;;
    wc)      fresh; "$measure" "$out" wc -l "$input" >"$peerOut" ;;
    grep)    fresh; "$measure" "$out" grep -c -F "$source" "$input" >"$peerOut" || true ;;
    grepi)   fresh; "$measure" "$out" grep -c -i -F "$source" "$input" >"$peerOut" || true ;;
    awk)     fresh; "$measure" "$out" awk '/prog\.c/ { print NR }' "$input" >"$peerOut" ;;
    cp)      fresh "$copyOut"; "$measure" "$out" cp "$input" "$copyOut"; rm -f "$copyOut" ;;
    dd)      fresh "$copyOut"; "$measure" "$out" dd if="$input" of="$copyOut" bs=64K status=none; rm -f "$copyOut" ;;
    shcat)   fresh "$errorFile"; "$measure" "$out" sh -c "cat '$input' >'$errorFile'" ;;
    zavoff)  fresh "$errorFile"; (cd "$work" && "$measure" "$out" "$zav" /W- 'C:\PROG.C' </dev/null >/dev/null) || true ;;
    zavon)   fresh "$errorFile"; (cd "$work" && "$measure" "$out" "$zav" /W+ 'C:\PROG.C' </dev/null >/dev/null) || true ;;
    zavnoq)  fresh "$errorFile"; (cd "$work" && "$measure" "$out" "$zav" /Q- 'C:\PROG.C' </dev/null >/dev/null) || true ;;
    zavoffcr) fresh "$errorFile"; (cd "$work" && "$measure" "$out" "$zavcr" /W- 'C:\PROG.C' </dev/null >/dev/null) || true ;;
    zavoncr) fresh "$errorFile"; (cd "$work" && "$measure" "$out" "$zavcr" /W+ 'C:\PROG.C' </dev/null >/dev/null) || true ;;
    zavonplain) fresh "$errorFile"; (cd "$work" && "$measure" "$out" "$zavplain" /W+ 'C:\PROG.C' </dev/null >/dev/null) || true ;;
    manyon)  fresh "$errorFile"; (cd "$work" && "$measure" "$out" "$work/ZAVMANY" /W+ 'C:\PROG.C' </dev/null >/dev/null) || true ;;
    manyonp) fresh "$errorFile"; (cd "$work" && "$measure" "$out" "$work/ZAVMANYP" /W+ 'C:\PROG.C' </dev/null >/dev/null) || true ;;
    boff)    fresh "$errorFile"; (cd "$work" && "$measure" "$out" "$work/BEFORE" /W- 'C:\PROG.C' </dev/null >/dev/null) || true ;;
    bon)     fresh "$errorFile"; (cd "$work" && "$measure" "$out" "$work/BEFORE" /W+ 'C:\PROG.C' </dev/null >/dev/null) || true ;;
    bonplain) fresh "$errorFile"; (cd "$work" && "$measure" "$out" "$work/BEFOREP" /W+ 'C:\PROG.C' </dev/null >/dev/null) || true ;;
    bmanyon) fresh "$errorFile"; (cd "$work" && "$measure" "$out" "$work/BEFOREM" /W+ 'C:\PROG.C' </dev/null >/dev/null) || true ;;
    bmanyonp) fresh "$errorFile"; (cd "$work" && "$measure" "$out" "$work/BEFOREMP" /W+ 'C:\PROG.C' </dev/null >/dev/null) || true ;;
    direct)  fresh "$errorFile"; "$measure" "$out" /bin/sh -c "cat '$input' >'$errorFile'" ;;
  esac
}

# Median wall time (ns) and largest peak memory (KiB) of a row's runs.
medianNs() { sort -n -k1,1 "$work/results/$1" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
peakKb() { sort -n -k2,2 "$work/results/$1" | awk 'END { print $2 }'; }

label() {
  case $1 in
    cat)    echo "cat FILE >/dev/null" ;;
    wc)     echo "wc -l FILE" ;;
    grep)   echo "grep -c -F $source FILE" ;;
    grepi)  echo "grep -c -i -F $source FILE" ;;
    awk)    echo "awk '/prog\\.c/ { print NR }' FILE" ;;
    cp)     echo "cp FILE OUT" ;;
    dd)     echo "dd if=FILE of=OUT bs=64K (read and write through a buffer)" ;;
    shcat)  echo "sh -c 'cat FILE >ERRORS.LST' (the fake compiler)" ;;
    zavoff) echo "zav /W- (fake compiler + scan, copy off)" ;;
    zavon)  echo "zav /W+ (fake compiler + scan + copy)" ;;
    zavnoq) echo "zav /Q- (start-up + compiler run, no scan)" ;;
    zavoffcr) echo "zav /W- on the file with CR line ends" ;;
    zavoncr) echo "zav /W+ on the file with CR line ends" ;;
    zavonplain) echo "zav /W+ on the file with its error lines made plain (no error line)" ;;
    manyon)  echo "zav /W+ on the file with $manyErrors error lines" ;;
    manyonp) echo "zav /W+ on the same file with them made plain" ;;
    boff)    echo "before: zav /W-" ;;
    bon)     echo "before: zav /W+" ;;
    bonplain) echo "before: zav /W+ on the file with its error lines made plain" ;;
    bmanyon) echo "before: zav /W+ on the file with $manyErrors error lines" ;;
    bmanyonp) echo "before: zav /W+ on the same file with them made plain" ;;
    direct) echo "sh -c 'cat FILE >ERRORS.LST' (direct)" ;;
  esac
}

ms() { awk -v ns="$1" 'BEGIN { printf "%.2f", ns / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

cat <<EOF
## Run of $(date '+%Y-%m-%d %H:%M %Z')

- Machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) RAM, Linux $(uname -r)
- Work directory: $(df -PT "$work" | awk 'NR == 2 { print $2 }') file system; every file read is in the page cache (warm runs)
- Tools: $(grep --version | head -1), $(cp --version | head -1), awk = $(readlink -f "$(command -v awk)" | xargs basename), sh = $(readlink -f /bin/sh | xargs basename)
- Program: \`$ZAV\`, configured by /C with the fake compiler \`cat C:\\IN.LST >\$O\` and the macro compiler \`echo macros >\$M\`${before:+; beside it in the same rounds \`$before\` (rows "before")}
- Command: \`bench/run.sh "$sizes"\`, $runs runs per row (median wall time, largest peak memory), $overheadRuns runs per overhead row
- Each file has $errorsPerFile error lines for $source spread through it, the last one its last line, so the copy-off scan reads the whole file.
  Peak memory is the largest resident set of the command and the processes it waited for (for ZAV: ZAV, sh, cat).
EOF

rows="cat wc grep grepi awk cp dd shcat zavoff zavon zavoffcr zavoncr zavonplain"
[ -z "$before" ] || rows="$rows boff bon bonplain"
# The rows of round $1. With an earlier build each of its rows runs beside the
# same row of this one, the two taking turns to go first, so that neither
# always follows the same row (a large file removed before a run costs the
# disk's time after it).
roundRows() {
  if [ -z "$before" ]; then echo "$rows"
  elif [ $(($1 % 2)) = 1 ]; then echo "cat wc grep grepi awk cp dd shcat zavoff boff zavon bon zavoffcr zavoncr zavonplain bonplain"
  else echo "cat wc grep grepi awk cp dd shcat boff zavoff bon zavon zavoffcr zavoncr bonplain zavonplain"
  fi
}

# The error lines of a generated file made plain: the source's name changed in
# them, the bytes and lines otherwise the same.
plainOf() { sed -e "s/^$source:/prog.x:/" -e "s/^Error $source /Error prog.x /" "$1" >"$2"; }
for size in $sizes; do
  bytes=$(bytesOf "$size")
  need=$((bytes * 4 + 256 * 1024 * 1024))
  if [ "$(freeBytes)" -lt "$need" ]; then
    say "skipping $size: less than $((need / 1048576)) MiB free in $work"
    printf '\n### %s: skipped, not enough free disk space\n' "$size"
    continue
  fi
  say "generating $size"
  "$work/tools/generate" "$bytes" "$input" "$source" "$errorsPerFile"
  tr '\n' '\r' <"$input" >"$inputCr"
  plainOf "$input" "$inputPlain"
  actual=$(stat -c %s "$input")
  lines=$(wc -l <"$input")
  rm -f "$work"/results/*
  cat "$input" >/dev/null   # into the page cache

  # One checked run first: the error lines must all be found.
  rm -f "$errorFile"
  (cd "$work" && "$zav" /W+ 'C:\PROG.C' </dev/null >/dev/null) && status=0 || status=$?
  found=$(grep -c $'\xff[0-9]' "$errorFile" || true)
  if [ "$status" != 1 ] || [ "$found" != "$errorsPerFile" ]; then
    say "ZAV check failed on $size: exit code $status, $found annotated lines (want 1, $errorsPerFile)"
    exit 1
  fi

  for ((r = 1; r <= runs; r++)); do
    say "  $size: run $r of $runs"
    for row in $(roundRows "$r"); do runRow "$row"; done
  done
  rm -f "$copyOut" "$errorFile"

  printf '\n### %s (%s bytes, %s lines)\n\n' "$size" "$actual" "$lines"
  printf '| Command | Wall ms | MiB/s | Peak KiB |\n|---|---:|---:|---:|\n'
  for row in $rows; do
    t=$(medianNs "$row")
    printf '| %s | %s | %s | %s |\n' "$(label "$row")" "$(ms "$t")" \
      "$(awk -v b="$actual" -v ns="$t" 'BEGIN { printf "%.0f", b / 1048576 / (ns / 1e9) }')" "$(peakKb "$row")"
  done
  shcat=$(medianNs shcat)
  off=$(medianNs zavoff)
  on=$(medianNs zavon)
  grepT=$(medianNs grep)
  cpT=$(medianNs cp)
  ddT=$(medianNs dd)
  printf '\n'
  printf -- '- ZAV copy off, less the fake compiler: %s ms; ratio to grep -c: %s (whole run: %s)\n' \
    "$(ms $((off - shcat)))" "$(ratio $((off - shcat)) "$grepT")" "$(ratio "$off" "$grepT")"
  printf -- '- ZAV copy on, less the fake compiler: %s ms; ratio to cp: %s (whole run: %s); to dd: %s\n' \
    "$(ms $((on - shcat)))" "$(ratio $((on - shcat)) "$cpT")" "$(ratio "$on" "$cpT")" "$(ratio $((on - shcat)) "$ddT")"
  printf -- '- The same file with CR line ends, whole runs against those of the LF file: copy off %s, copy on %s\n' \
    "$(ratio "$(medianNs zavoffcr)" "$off")" "$(ratio "$(medianNs zavoncr)" "$on")"
  printf -- '- ZAV copy on without an error line, less the fake compiler: %s ms (copy off with the error lines: %s ms)\n' \
    "$(ms $(($(medianNs zavonplain) - shcat)))" "$(ms $((off - shcat)))"
  if [ -n "$before" ]; then
    boffT=$(medianNs boff)
    bonT=$(medianNs bon)
    printf -- '- Before: copy off %s ms (%s × grep -c), copy on %s ms (%s × cp), copy on without an error line %s ms\n' \
      "$(ms $((boffT - shcat)))" "$(ratio $((boffT - shcat)) "$grepT")" "$(ms $((bonT - shcat)))" \
      "$(ratio $((bonT - shcat)) "$cpT")" "$(ms $(($(medianNs bonplain) - shcat)))"
  fi
  rm -f "$input" "$inputCr" "$inputPlain"
done

# Many error lines: a file with $manyErrors of them against the same file with
# them made plain, the copy on, so that every line is read.
say "many error lines: $manyRuns runs per row"
"$work/tools/generate" "$(bytesOf "$manySize")" "$work/MANY.LST" "$source" "$manyErrors"
plainOf "$work/MANY.LST" "$work/MANYP.LST"
cat "$work/MANY.LST" "$work/MANYP.LST" >/dev/null
rm -f "$work"/results/*
manyRows="manyonp manyon"
[ -z "$before" ] || manyRows="$manyRows bmanyonp bmanyon"
for ((r = 1; r <= manyRuns; r++)); do
  if [ -n "$before" ] && [ $((r % 2)) = 0 ]; then order="bmanyonp manyonp bmanyon manyon"
  elif [ -n "$before" ]; then order="manyonp bmanyonp manyon bmanyon"
  else order=$manyRows
  fi
  for row in $order; do runRow "$row"; done
done
many=$(medianNs manyon)
manyPlain=$(medianNs manyonp)
printf '\n### Many error lines (%s bytes, %s lines, %s error lines; %s runs per row)\n\n' \
  "$(stat -c %s "$work/MANY.LST")" "$(wc -l <"$work/MANY.LST")" "$manyErrors" "$manyRuns"
printf '| Command | Median ms | Peak KiB |\n|---|---:|---:|\n'
for row in $manyRows; do
  printf '| %s | %s | %s |\n' "$(label "$row")" "$(ms "$(medianNs "$row")")" "$(peakKb "$row")"
done
perLine() { awk -v a="$1" -v b="$2" -v n="$manyErrors" 'BEGIN { printf "%.3f", (a - b) / n / 1000 }'; }
printf '\n- Each error line over a plain line: %s µs\n' "$(perLine "$many" "$manyPlain")"
[ -z "$before" ] || printf -- '- Before: %s µs\n' "$(perLine "$(medianNs bmanyon)" "$(medianNs bmanyonp)")"
rm -f "$work/MANY.LST" "$work/MANYP.LST" "$errorFile"

# The compile-run overhead: an error file without error lines, the compile run
# against the same command line run directly by the shell.
say "compile-run overhead: $overheadRuns runs per row"
"$work/tools/generate" 4096 "$input" "$source" 0
rm -f "$work"/results/*
sync=0
orows="direct zavnoq zavon zavoff"
for ((r = 1; r <= overheadRuns; r++)); do
  for row in $orows; do runRow "$row"; done
done
direct=$(medianNs direct)
printf '\n### Compile-run overhead (error file of %s bytes, %s lines, no error line)\n\n' \
  "$(stat -c %s "$input")" "$(wc -l <"$input")"
printf '| Command | Median ms | Over direct, ms | Peak KiB |\n|---|---:|---:|---:|\n'
for row in $orows; do
  t=$(medianNs "$row")
  printf '| %s | %s | %s | %s |\n' "$(label "$row")" "$(ms "$t")" "$(ms $((t - direct)))" "$(peakKb "$row")"
done
