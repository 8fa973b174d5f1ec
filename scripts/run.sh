#!/usr/bin/env bash
# Installs what is missing, builds, stages the program folder and starts the simulator on its
# default content. Without a display it runs under a virtual X server.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
"$here/scripts/build.sh" -DCORVANE_TESTS=OFF
program="${CORVANE_BUILD_DIR:-$here/build}/program/CorvaneSim"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${SDL_VIDEODRIVER:-}" != "offscreen" ]; then
  exec xvfb-run -a "$program" "$@"
fi
exec "$program" "$@"
