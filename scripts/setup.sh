#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the window need. Safe to run again.
set -euo pipefail
packages=(build-essential cmake pkg-config ninja-build libbullet-dev libsdl2-dev nlohmann-json3-dev
  libglm-dev libsqlite3-dev libimgui-dev libstb-dev libgtest-dev libgmock-dev libbenchmark-dev libboost-graph-dev
  xvfb xauth libgl1-mesa-dri libegl-dev libegl-mesa0 libgl-dev sqlite3 clang libclang-rt-14-dev
  fonts-dejavu-core ccache appstream desktop-file-utils xdotool libcurl4-openssl-dev zlib1g-dev python3 openssl)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages are installed"
  exit 0
fi
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
echo "setup: updating the package lists"
"${sudo_cmd[@]}" apt-get update -qq
echo "setup: installing ${#missing[@]} packages: ${missing[*]}"
# apt's own progress, one line per package step.
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "setup: done"
