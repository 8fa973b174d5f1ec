#!/usr/bin/env bash
# Installs what is missing, builds the fuzz targets with clang and runs each for a bounded time
# (CORVANE_FUZZ_SECONDS, 0 skips them), then builds with the tests and runs them headless.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/deps.sh"
if [ "${CORVANE_FUZZ_SECONDS:-20}" != "0" ]; then
  "$here/scripts/fuzz.sh"
fi
"$here/scripts/build.sh" -DCORVANE_TESTS=ON -DCORVANE_BENCH=ON "$@"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
cd "${CORVANE_BUILD_DIR:-$here/build}"
ctest --output-on-failure --timeout 300 -j "$(nproc)"
