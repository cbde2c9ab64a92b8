#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: once normally, once under ASan + UBSan.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=$(nproc)
for flavour in release asan; do
  echo "== $flavour build"
  "$root/scripts/build.sh" "$flavour"
  echo "== $flavour tests"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp"
  ctest --test-dir "$root/build/$flavour" --output-on-failure -j "$jobs" --timeout 600
done
# Fuzzing needs a third, instrumented build: it runs where there are cores to spare, so that a
# two-core machine still finishes well inside half an hour (scripts/fuzz.sh runs it anywhere).
if [ "$jobs" -ge 4 ]; then
  echo "== fuzzing the readers of stored data and levels"
  FUZZ_SECONDS=${FUZZ_SECONDS:-5} "$root/scripts/fuzz.sh"
else
  echo "== fuzzing skipped on $jobs cores (run scripts/fuzz.sh)"
fi
echo "== all tests passed"
