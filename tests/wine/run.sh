#!/usr/bin/env bash
# Cross-builds the about box's registry reader, the advapi32 binding and the
# Windows shell with mingw-w64, and runs their test program under Wine in a
# fresh prefix inside the build folder.
#   tests/wine/run.sh BUILD_FOLDER
# Exit 77 (skipped) only when the cross compiler or Wine is not installed.
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 BUILD_FOLDER" >&2
    exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$1"
build=$(cd "$1" && pwd)

missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v x86_64-w64-mingw32-g++ >/dev/null || missing+=("x86_64-w64-mingw32-g++ (g++-mingw-w64-x86-64)")
command -v wine >/dev/null || missing+=("wine (wine)")
command -v wineserver >/dev/null || missing+=("wineserver (wine)")
if ! command -v wine64 >/dev/null && [[ ! -x /usr/lib/wine/wine64 ]]; then
    missing+=("wine64 (wine64)")
fi
if ((${#missing[@]})); then
    echo "SKIP: the Wine test needs ${missing[*]}"
    exit 77
fi

seconds() { date +%s.%N; }
took() { awk -v a="$1" -v b="$(seconds)" 'BEGIN { printf "%.1f s", b - a }'; }

start=$(seconds)
cmake -S "$here" -B "$build/cross" \
    -DCMAKE_TOOLCHAIN_FILE="$here/toolchain-mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release >"$build/configure.log"
cmake --build "$build/cross" -j "$(nproc)"
echo "== build: $(took "$start")"

export WINEPREFIX="$build/prefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko: nothing to download, nothing to ask.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
rm -rf "$WINEPREFIX"
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

start=$(seconds)
wine wineboot --init >"$build/wineboot.log" 2>&1
wineserver -w
echo "== fresh prefix: $(took "$start")"

start=$(seconds)
status=0
(cd "$build/cross" && wine ./wine_registry_test.exe) || status=$?
echo "== test: $(took "$start")"

wineserver -k || true
trap - EXIT
exit "$status"
