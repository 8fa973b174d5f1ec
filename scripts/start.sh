#!/usr/bin/env bash
# Starts the staged simulator (build/program/CorvaneSim, or that of $CORVANE_BUILD_DIR) with the
# given arguments. Without a display it runs under a virtual X server; there nobody can hear it or
# click a message box, so the sound systems then play to their null devices (ALSOFT_DRIVERS=null
# for OpenAL, SDL_AUDIODRIVER=dummy for the others), unless those variables are set already. With
# a display the real sound device is used, and a missing one is reported in a message box.
#
# Nobody can answer the first start's language question on a virtual X server either. There the
# simulator keeps a user folder of its own (build/virtual-display/CorvaneSim/, unless
# -SETTINGSPATH names another), and a user folder without settings starts as a returning pilot's:
# the program's default settings with English chosen and the first-run set-up done. The user's
# own folder in the documents folder is never touched by such a run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${CORVANE_BUILD_DIR:-$here/build}"
program="$build/program/CorvaneSim"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${SDL_VIDEODRIVER:-}" != "offscreen" ]; then
  export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  args=("$@")
  folder=""
  for ((i = 0; i + 1 < ${#args[@]}; i++)); do
    if [ "${args[$i]}" = "-SETTINGSPATH" ]; then folder="${args[$((i + 1))]}"; fi
  done
  if [ -z "$folder" ]; then
    folder="$build/virtual-display"
    args+=(-SETTINGSPATH "$folder")
  fi
  settings="$folder/CorvaneSim"
  if [ ! -e "$settings/Settings/options.sim" ]; then
    mkdir -p "$settings"
    cp -R "$build/program/resources/defaultSettings/." "$settings/"
    printf '\noptions.language = "English"\noptions.initialSetup = 0\n' >>"$settings/Settings/options.sim"
    chmod 700 "$settings"
    chmod 600 "$settings/Settings/options.sim"
    echo "start.sh: no display, so the simulator runs on a virtual X server with the user folder" \
      "$settings/ (English, first-run set-up done: nobody could click the language choice)" >&2
  fi
  exec xvfb-run -a -s "-screen 0 1024x768x24" "$program" "${args[@]}"
fi
exec "$program" "$@"
