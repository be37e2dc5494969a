#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build-test --parallel "$(nproc)"
ctest --test-dir build-test --output-on-failure --parallel "$(nproc)"

# Once more under AddressSanitizer and UndefinedBehaviorSanitizer. The Wine
# case is left out: it runs a Windows build made with MinGW, which carries
# no sanitizer, and it has just passed above. libdbus, which Qt's xcb
# platform loads, keeps one allocation to the end on purpose; LeakSanitizer
# is told so, and of nothing else.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DBROMBI_SANITIZE=ON
cmake --build build-asan --parallel "$(nproc)"
printf 'leak:libdbus-1.so\n' >build-asan/lsan.supp
ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 \
LSAN_OPTIONS="suppressions=$PWD/build-asan/lsan.supp" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" --label-exclude wine

# GetKeyValue under libFuzzer for a bounded time.
tests/fuzz/run.sh 30 build-fuzz
