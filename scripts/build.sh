#!/usr/bin/env bash
# Configures and builds one flavour: release (default) or asan (AddressSanitizer + UBSan).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
jobs=$(nproc)
case "$flavour" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DHEXPLANET_WERROR=ON) ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DHEXPLANET_SANITIZE=ON -DHEXPLANET_WERROR=ON -DHEXPLANET_BENCH=OFF) ;;
  *) echo "usage: build.sh [release|asan]" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/build/$flavour" -G Ninja "${flags[@]}" > /dev/null
cmake --build "$root/build/$flavour" -j "$jobs"
