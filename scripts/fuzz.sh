#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for a bounded time (FUZZ_SECONDS, default 20).
# Usage: scripts/fuzz.sh [TARGET...]   (default: every fuzz/*.cpp). Exits 1 on the first finding;
# the input that failed is left in build/fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-20}
jobs=$(nproc)
build="$root/build/fuzz"
"$root/scripts/setup.sh"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in "$root"/fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g1" -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DHEXPLANET_FUZZ=ON -DHEXPLANET_BENCH=OFF > /dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/findings"
for target in "${targets[@]}"; do
  # The working corpus grows between runs; the checked-in seeds start it.
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== fuzz $target for ${seconds}s"
  if ! "$build/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -dict="$root/fuzz/json.dict" -artifact_prefix="$build/findings/$target-" -print_final_stats=1 \
      "$corpus" "$root/fuzz/corpus/$target" > "$build/$target.log" 2>&1; then
    tail -n 60 "$build/$target.log"
    echo "== fuzz $target found a failing input: $(ls -t "$build/findings/$target-"* 2>/dev/null | head -n 1)"
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$build/$target.log" | tail -n 1
done
echo "== fuzz: every target ran ${seconds}s clean"
