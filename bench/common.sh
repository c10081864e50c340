# What the benchmark scripts share, sourced by each after it has set $repo:
# say (progress on standard error), the program to measure ($ZAV, else a
# Release build of this tree in build-bench/), and bench_work NAME, which makes
# the run's work directory under $ZAV_BENCH_DIR (default /tmp) as $work and
# removes it when the script ends.

say() { printf '%s\n' "$*" >&2; }

if [ -z "${ZAV:-}" ]; then
  say "building ZAV (Release) in $repo/build-bench"
  cmake -S "$repo" -B "$repo/build-bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$repo/build-bench" -j"$(nproc)" --target zav >/dev/null
  ZAV=$repo/build-bench/zav
fi

bench_work() {
  local parent=${ZAV_BENCH_DIR:-/tmp}
  mkdir -p "$parent"
  work=$(mktemp -d "$parent/$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  trap 'exit 130' INT TERM
}
