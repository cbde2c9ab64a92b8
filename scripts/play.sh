#!/usr/bin/env bash
# Installs what is needed, builds, and plays the demo level (headless autoplay without a display).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" > /dev/null
"$root/scripts/build.sh" release > /dev/null
exec "$root/build/release/hexplanet" "$@"
