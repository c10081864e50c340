#!/usr/bin/env bash
# What one compile run costs beside starting a program that does nothing: ZAV
# on a one-line error file, its own share (its run less the two shell runs it
# makes: the compiler's command and the macro compiler's) against `true`, in
# interleaved rounds; the same run with the work drive 2,000 levels down; and
# the system calls of ZAV's own process in that run.
#
#   bench/run_cost.sh
#
# Environment:
#   ZAV                  the program to measure (default: built here, Release, in build-bench/)
#   ZAV_OTHER            a second program measured in the same rounds (an older build)
#   ZAV_BENCH_DIR        directory under which the work directory is made (default /tmp)
#   ZAV_BENCH_ROUNDS     rounds (default 400; medians are shown)
#
# Prints a Markdown report on standard output; progress goes to standard error.
# The system calls are counted with strace, when it is installed.
set -euo pipefail
export LC_ALL=C

repo=$(cd "$(dirname "$0")/.." && pwd)
rounds=${ZAV_BENCH_ROUNDS:-400}

. "$repo/bench/common.sh"
bench_work zav-cost
mkdir -p "$work/e" "$work/tools"
chmod 700 "$work/e"
cc -O2 -o "$work/tools/rounds" "$repo/bench/rounds.c"

# Drive C is the work directory, drive E (the built-in work drive) below it.
# The fake compiler copies the one-line error file into the error file, the
# macro compiler copies the macro source into the macro file; each program is
# a copy configured with /C, so that it starts from its stored block alone.
export ZAV_DRIVES="C=$work;E=$work/e"
printf '%s\n' "Benchmark configuration." ".C 'cat C:\\ONE.LST >\$O'" "..C cp \$T \$M" >"$work/COST.DAT"
printf 'prog.c(1): error: expected ; before }\n' >"$work/ONE.LST"
: >"$work/prog.c"
configure() {
  cp "$1" "$2"
  (cd "$work" && "$1" '/RC:\COST.DAT' "/C$3" </dev/null >/dev/null)
}
configure "$ZAV" "$work/zavc" 'C:\ZAVC'
programs=("$work/zavc")
names=("zav C:\\PROG.C")
if [ -n "${ZAV_OTHER:-}" ]; then
  configure "$ZAV_OTHER" "$work/zavo" 'C:\ZAVO'
  programs+=("$work/zavo")
  names+=("the other build")
fi
for p in "${programs[@]}"; do
  status=0
  (cd "$work" && "$p" 'C:\PROG.C' </dev/null >/dev/null) || status=$?
  if [ "$status" != 1 ] || ! grep -q 'prog.c(' "$work/e/ERRORS.LST"; then
    say "check failed for $p: exit code $status (want 1)"
    exit 1
  fi
done

# The two shell runs that ZAV makes, as it makes them (the macro compiler's
# on a macro source of the same size).
compileRun="cat '$work/ONE.LST' >'$work/e/ERRORS.LST'"
head -c 941 /dev/zero | tr '\0' m >"$work/MACRO.SRC"
macroRun="cp '$work/MACRO.SRC' '$work/e/ERRORS.MAC'"
args=()
for p in "${programs[@]}"; do args+=("$p" 'C:\PROG.C' --); done
args+=(/bin/sh -c "$compileRun" -- /bin/sh -c "$macroRun" -- true)
say "measuring $rounds rounds"
"$work/tools/rounds" "$rounds" "$work" "${args[@]}" >"$work/times"

count=${#programs[@]}
# Column medians, and the medians of ZAV's own share per round and of its
# excess over true per round (each program's column less the shells' and true's).
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
column() { awk -v c="$1" '{ print $c }' "$work/times" | median; }
ms() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e6 }'; }
shellA=$((count + 1)) shellB=$((count + 2)) trueCol=$((count + 3))

cat <<EOF
## Cost of a run, $(date '+%Y-%m-%d %H:%M %Z')

- Machine: $(nproc --all) cores$(cores=$(nproc); [ "$cores" = "$(nproc --all)" ] || echo ", this run on $cores of them"), $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), Linux $(uname -r); work directory on $(df -PT "$work" | awk 'NR == 2 { print $2 }'), $(echo "$work/e" | tr -cd / | wc -c) levels below /
- Program: \`$ZAV\`${ZAV_OTHER:+, beside \`$ZAV_OTHER\`}, each configured by /C with the fake compiler \`cat C:\\ONE.LST >\$O\` (one error line) and the macro compiler \`cp \$T \$M\`
- $rounds interleaved rounds, each row started alike (bench/rounds.c: fork, exec, wait)

| Row | Median ms |
|---|---:|
EOF
for ((k = 1; k <= count; k++)); do printf '| %s | %s |\n' "${names[k - 1]}" "$(ms "$(column "$k")")"; done
printf '| sh -c %s (the compiler'"'"'s run) | %s |\n' "\"cat ONE.LST >ERRORS.LST\"" "$(ms "$(column $shellA)")"
printf '| sh -c %s (the macro compiler'"'"'s run) | %s |\n' "\"cp MACRO.SRC ERRORS.MAC\"" "$(ms "$(column $shellB)")"
printf '| true | %s |\n\n' "$(ms "$(column $trueCol)")"
for ((k = 1; k <= count; k++)); do
  own=$(awk -v c="$k" -v a="$shellA" -v b="$shellB" '{ print $c - $a - $b }' "$work/times" | median)
  over=$(awk -v c="$k" -v a="$shellA" -v b="$shellB" -v t="$trueCol" '{ print $c - $a - $b - $t }' "$work/times" | median)
  printf -- '- %s: own share (its run less the two shell runs) %s ms; over `true` in the same round %s ms\n' \
    "${names[k - 1]}" "$(ms "$own")" "$(ms "$over")"
done

# The same run with the work drive deep down: its cost grows with the depth.
levels=$(((4000 - ${#work}) / 2))
if [ "$levels" -gt 2000 ]; then levels=2000; fi
deepest=$work/deep
mkdir "$deepest"
for ((i = 0; i < levels; i++)); do deepest=$deepest/d; mkdir "$deepest"; done
chmod 700 "$deepest"
deepArgs=()
for p in "${programs[@]}"; do deepArgs+=("$p" 'C:\PROG.C' --); done
unset 'deepArgs[${#deepArgs[@]}-1]'
say "measuring the work drive $levels levels down"
ZAV_DRIVES="C=$work;E=$deepest" "$work/tools/rounds" 5 "$work" "${deepArgs[@]}" >"$work/deep-times"
printf '\n| The work drive %s levels down | Median ms of 5 |\n|---|---:|\n' "$levels"
for ((k = 1; k <= count; k++)); do
  printf '| %s | %s |\n' "${names[k - 1]}" "$(awk -v c="$k" '{ print $c }' "$work/deep-times" | median | xargs -I{} awk -v ns={} 'BEGIN { printf "%.1f", ns / 1e6 }')"
done

if ! command -v strace >/dev/null; then
  printf '\nSystem calls: strace is not installed.\n'
  exit 0
fi
# ZAV's own process alone: strace without -f does not follow the children.
calls() {
  local drives=$1 program=$2 out=$work/strace.txt
  rm -f "$out"
  (cd "$work" && ZAV_DRIVES="$drives" strace -o "$out" "$program" 'C:\PROG.C' </dev/null >/dev/null) || true
  grep -c -v -e '^---' -e '^+++' "$out"
}
deep=$work/e/d1/d2/d3/d4/d5/d6/d7/d8
mkdir -p "$deep"
chmod -R 700 "$work/e"
printf '\n| System calls of ZAV'"'"'s own process | Work drive E | 8 levels deeper | Each level |\n|---|---:|---:|---:|\n'
for ((k = 1; k <= count; k++)); do
  shallow=$(calls "C=$work;E=$work/e" "${programs[k - 1]}")
  deeper=$(calls "C=$work;E=$deep" "${programs[k - 1]}")
  printf '| %s | %s | %s | %s |\n' "${names[k - 1]}" "$shallow" "$deeper" \
    "$(awk -v a="$shallow" -v b="$deeper" 'BEGIN { printf "%.1f", (b - a) / 8 }')"
done
printf '\nBy call, `%s` on drive E:\n\n| Call | Count |\n|---|---:|\n' "${names[0]}"
calls "C=$work;E=$work/e" "${programs[0]}" >/dev/null
grep -v -e '^---' -e '^+++' "$work/strace.txt" | sed 's/(.*//' | sort | uniq -c | sort -rn |
  awk '{ printf "| %s | %s |\n", $2, $1 }'
