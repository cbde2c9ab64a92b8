#!/usr/bin/env bash
# Configures and builds one flavour: release (default) or asan (AddressSanitizer + UBSan).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
jobs=$(nproc)
case "$flavour" in
  # -O2 without debug information: the quickest optimised build, which the tests want most.
  release) flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DHEXPLANET_WERROR=ON) ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DHEXPLANET_SANITIZE=ON -DHEXPLANET_WERROR=ON -DHEXPLANET_BENCH=OFF) ;;
  *) echo "usage: build.sh [release|asan]" >&2; exit 2 ;;
esac
cmake -S "$root" -B "$root/build/$flavour" -G Ninja "${flags[@]}" > /dev/null
cmake --build "$root/build/$flavour" -j "$jobs"
