#!/usr/bin/env bash
# Configures and builds one flavour: release (default) or asan (AddressSanitizer + UBSan). Further
# arguments name the targets to build (default: everything, tests and benchmarks included).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
flavour=${1:-release}
shift || true
jobs=${BUILD_JOBS:-$(nproc)}
case "$flavour" in
  # -O2 without debug information: the quickest optimised build, which the tests want most.
  release) flags=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DHEXPLANET_WERROR=ON) ;;
  asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DHEXPLANET_SANITIZE=ON -DHEXPLANET_WERROR=ON -DHEXPLANET_BENCH=OFF) ;;
  *) echo "usage: build.sh [release|asan] [TARGET...]" >&2; exit 2 ;;
esac
targets=()
for t in "$@"; do targets+=(--target "$t"); done
# ccache makes rebuilds of the same sources in another clone quick; it is optional.
command -v ccache > /dev/null && flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
echo "build: configuring build/$flavour" >&2
if ! log=$(cmake -S "$root" -B "$root/build/$flavour" -G Ninja "${flags[@]}" 2>&1); then
  echo "$log" >&2
  exit 1
fi
echo "build: compiling ${*:-everything} in build/$flavour ($jobs at a time)" >&2
cmake --build "$root/build/$flavour" -j "$jobs" "${targets[@]}"
