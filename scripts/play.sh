#!/usr/bin/env bash
# Installs what is needed, builds, and plays the demo level in a window. Without a display the
# built-in player plays it headless instead and a summary line tells how it went.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" > /dev/null
"$root/scripts/build.sh" release > /dev/null
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display, so the built-in player plays the demo level headless" >&2
  exec "$root/build/release/hexplanet" --headless --autoplay --seconds 7200 --log-level warning "$@"
fi
exec "$root/build/release/hexplanet" "$@"
