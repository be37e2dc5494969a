#!/usr/bin/env bash
# Builds the GetKeyValue fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for a bounded time. Fails on any
# crash, sanitizer report or broken promise.
# Usage: tests/fuzz/run.sh [seconds] [build-dir]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
seconds="${1:-30}"
out="${2:-$root/build-fuzz}"
cxx="$(command -v clang++-14 || command -v clang++ || true)"
if [ -z "$cxx" ]; then
  echo "fuzz: clang++ not found (Debian packages clang and libclang-rt-14-dev)" >&2
  exit 1
fi

mkdir -p "$out/corpus" "$out/artifacts"
flags=(-std=c++20 -g -O1 -Wall -Wextra -fno-omit-frame-pointer
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -I "$root")
"$cxx" "${flags[@]}" -o "$out/fuzz_getkeyvalue" \
  "$here/fuzz_getkeyvalue.cpp" "$root/about/getkeyvalue.cpp" "$root/platform/registry.cpp"

# The corpus in the build folder carries what earlier runs found forward;
# a crashing input lands in artifacts/ for replay:
#   build-fuzz/fuzz_getkeyvalue build-fuzz/artifacts/crash-...
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
echo "fuzz: GetKeyValue for ${seconds} s"
"$out/fuzz_getkeyvalue" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=4096 -print_final_stats=1 -artifact_prefix="$out/artifacts/" "$out/corpus" \
  >"$out/fuzz.log" 2>&1 || {
  status=$?
  tail -n 60 "$out/fuzz.log" >&2
  echo "fuzz: FAILED (exit $status); full log in $out/fuzz.log" >&2
  exit 1
}
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' "$out/fuzz.log" || true
echo "fuzz: passed"
