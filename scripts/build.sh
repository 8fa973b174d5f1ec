#!/usr/bin/env bash
# Configures and builds into build/ (or $CORVANE_BUILD_DIR). Extra arguments go to cmake.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/scripts/jobs.sh"
build="${CORVANE_BUILD_DIR:-$here/build}"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER="$here/scripts/ccache-launcher.sh"
            -DCMAKE_C_COMPILER_LAUNCHER="$here/scripts/ccache-launcher.sh")
  # Paths below the source folder are hashed relative to it (and the build writes them relative
  # into the objects), so every clone of these sources on this machine shares one cache.
  export CCACHE_BASEDIR="$here"
  # The sanitized clang trees precompile headers; the cache then needs to be told that no file
  # asks __DATE__ or __TIME__ and that a precompiled header's macros are its own.
  export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros"
  # Objects compiled with a precompiled header hash its "<header>.sum", which names no folder of
  # this clone, in place of its bytes (scripts/ccache-launcher.sh).
  export CCACHE_PCH_EXTSUM=true
else
  # Without ccache a tree configured earlier with it must not keep calling it.
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER= -DCMAKE_C_COMPILER_LAUNCHER=)
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" "$@"
# CORVANE_TARGETS (space-separated) builds only those targets.
targets=()
for t in ${CORVANE_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build "$build" --parallel "$corvane_jobs" "${targets[@]}"
