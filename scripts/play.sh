#!/usr/bin/env bash
# Installs what is needed, builds the game, and plays the demo level in a window. Without a display
# the built-in player plays it headless instead and a summary line tells how it went.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
echo "play: checking the Debian packages" >&2
"$root/scripts/setup.sh" >&2
# Only the game itself: the tests and benchmarks are built by the test command.
echo "play: building the game (the first build takes a few minutes)" >&2
"$root/scripts/build.sh" release hexplanet >&2
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display, so the built-in player plays the demo level headless" >&2
  exec "$root/build/release/hexplanet" --headless --autoplay --seconds 7200 --log-level warning "$@"
fi
echo "play: starting the game" >&2
exec "$root/build/release/hexplanet" "$@"
