#!/usr/bin/env bash
# Installs the Debian packages a step needs, when they are missing.
# Usage: scripts/deps.sh build|run|test|bench
set -euo pipefail

build=(cmake g++ make pkg-config qt6-base-dev libgl-dev libxcb1-dev)
run=(qt6-qpa-plugins qt6-wayland fonts-liberation fonts-urw-base35 fonts-dejavu-core fontconfig)
test=(xvfb xauth xdotool x11-utils x11-apps imagemagick openbox icewm xfwm4 metacity dbus-daemon
      desktop-file-utils appstream
      g++-mingw-w64-x86-64 wine wine64 clang libclang-rt-14-dev)
bench=(xvfb strace libx11-dev libxdamage-dev libxtst-dev)

want=()
case "${1:-build}" in
  build) want=("${build[@]}" "${run[@]}") ;;
  run)   want=("${build[@]}" "${run[@]}") ;;
  test)  want=("${build[@]}" "${run[@]}" "${test[@]}") ;;
  bench) want=("${build[@]}" "${run[@]}" "${bench[@]}") ;;
  *) echo "usage: $0 build|run|test|bench" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages. Run as root:" >&2
  echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
