#!/usr/bin/env bash
# Builds the game and the benchmarks in Release, starts a private Xvfb and
# runs every benchmark against its plain Qt counterpart; prints a markdown
# table. About 7 minutes.
#
#   bench/run.sh [--save] [build-dir]     (default build dir: build-bench)
#
# --save also writes the table to bench/RESULTS.md.
# BENCH_ONLY=startup,memory,timers,idle picks parts; BENCH_RUNS (start-up,
# default 15), BENCH_MEMORY_RUNS (10), BENCH_TIMER_ROUNDS (1) and
# BENCH_IDLE_SECONDS (10) set the sizes.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
save=0
if [ "${1:-}" = "--save" ]; then
  save=1
  shift
fi
build="${1:-$root/build-bench}"

"$root/scripts/deps.sh" bench

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DBROMBI_SANITIZE=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target brombi bench_game bench_plain bench_runner >/dev/null

# A display of its own: Xvfb picks a free number and tells it on a pipe.
workdir="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$workdir"
}
trap cleanup EXIT
mkfifo "$workdir/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$workdir/display" >"$workdir/xvfb.log" 2>&1 &
xvfb_pid=$!
read -r -t 20 display <"$workdir/display" || { echo "bench: Xvfb did not start" >&2; cat "$workdir/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"
unset WAYLAND_DISPLAY

table="$("$build/bench/bench_runner" "$build")"
echo "$table"
if [ "$save" = 1 ]; then
  {
    echo "# Benchmark results"
    echo
    echo "The latest run of \`bench/run.sh\` ($(date -u +%Y-%m-%d)). What each row measures and how:"
    echo "see \`bench/README.md\`."
    echo
    echo "$table"
  } >"$here/RESULTS.md"
  echo "bench: table written to bench/RESULTS.md" >&2
fi
