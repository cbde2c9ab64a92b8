#!/usr/bin/env bash
# Takes the README's screenshots from the program itself: the start, a game part played, the ending.
# The built-in player plays headless into a data directory; a window then opens that save and
# draws it. Needs a display or xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${HEXPLANET_BIN:-build/release/hexplanet}
out=${1:-docs}
run_window() {
  if [[ -n "${DISPLAY:-}" ]]; then "$@"; else xvfb-run -a -s "-screen 0 1280x720x24" "$@"; fi
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
shoot() {  # NAME GAME_SECONDS_PLAYED_FIRST
  local name=$1 played=$2 dir="$work/$1"
  mkdir -p "$dir"
  if [[ $played != 0 ]]; then
    "$bin" --headless --autoplay --seconds "$played" --data-dir "$dir" --log-level error >/dev/null
  fi
  echo "screenshots: $name"
  run_window "$bin" --data-dir "$dir" --seconds 3 --screenshot "$out/screenshot-$name.png" --log-level error >/dev/null
}
shoot start 0
shoot midgame 150
shoot ending 7200
# A generated planet, as "New planet" makes it.
mkdir -p "$work/planet"
"$bin" generate --seed 1 --out "$work/planet/planet-1.json" 2>/dev/null
echo "screenshots: new-planet"
run_window "$bin" --level "$work/planet/planet-1.json" --data-dir "$work/planet" --seconds 3 \
  --screenshot "$out/screenshot-new-planet.png" --log-level error >/dev/null
