#!/usr/bin/env bash
# Runs every fuzz target for SECONDS each and prints, per target, the inputs
# executed, the size of its corpus and any crash. Exit status 1 when a target
# crashed, hung or found a wrong outcome; its input is kept under the build
# directory's artifacts/ (copy it into fuzz/corpus/TARGET/ once fixed).
#
#   fuzz/run.sh SECONDS [TARGET...]
#
# The targets are built with clang into $ZAV_FUZZ_BUILD (default build-fuzz);
# each grows its own working corpus there, starting from fuzz/corpus/TARGET.
set -uo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET...]}
shift
build=${ZAV_FUZZ_BUILD:-build-fuzz}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(config_reader error_file expansion command_line patch_area)

mkdir -p "$build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DZAV_FUZZ=ON -DZAV_TESTS=OFF >"$build/configure.log" 2>&1 || { cat "$build/configure.log" >&2; exit 2; }
fi
cmake --build "$build" -j"$(nproc)" >"$build/build.log" 2>&1 || { cat "$build/build.log" >&2; exit 2; }

# One target: runs it, its log under logs/, new artifacts counted from `before`.
run_target() {
  local target=$1 program="$build/fuzz/fuzz_$1" corpus="$build/corpus/$1"
  # -timeout catches an input that hangs; the seeds join the working corpus.
  "$program" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target/" "$corpus" "fuzz/corpus/$target" \
    >"$build/logs/$target.log" 2>&1 </dev/null
}

# All targets at once, each on a core of its own where there are enough.
declare -A before
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target" "$build/artifacts/$target" "$build/logs"
  before[$target]=$(ls "$build/artifacts/$target" | wc -l)
  run_target "$target" &
done
wait

status=0
printf '%-14s %12s %8s  %s\n' target executions corpus crashes
for target in "${targets[@]}"; do
  log="$build/logs/$target.log"
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  size=$(ls "$build/corpus/$target" | wc -l)
  found=$(ls -tr "$build/artifacts/$target" | tail -n +$((before[$target] + 1)) | tr '\n' ' ')
  if [ -n "$found" ] || ! grep -q '^stat::number_of_executed_units' "$log"; then
    status=1
    [ -n "$found" ] || found="(ended early, see $log)"
  fi
  printf '%-14s %12s %8s  %s\n' "$target" "${executions:-?}" "$size" "${found:-none}"
done
exit $status
