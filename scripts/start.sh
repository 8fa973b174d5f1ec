#!/usr/bin/env bash
# Starts the staged simulator (build/program/CorvaneSim, or that of $CORVANE_BUILD_DIR) with the
# given arguments. Without a display it runs under a virtual X server; there nobody can hear it or
# click a message box, so the sound systems then play to their null devices (ALSOFT_DRIVERS=null
# for OpenAL, SDL_AUDIODRIVER=dummy for the others), unless those variables are set already. With
# a display the real sound device is used, and a missing one is reported in a message box.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
program="${CORVANE_BUILD_DIR:-$here/build}/program/CorvaneSim"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${SDL_VIDEODRIVER:-}" != "offscreen" ]; then
  export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  exec xvfb-run -a "$program" "$@"
fi
exec "$program" "$@"
