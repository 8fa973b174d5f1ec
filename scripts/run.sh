#!/usr/bin/env bash
# Installs what is missing, builds, stages the program folder and starts the simulator on its
# default content with the given arguments (scripts/start.sh: without a display it runs under a
# virtual X server, with the null sound devices).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
"$here/scripts/build.sh" -DCORVANE_TESTS=OFF
exec "$here/scripts/start.sh" "$@"
