#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) in
# build-fuzz/ and runs each for a bounded time: $CORVANE_FUZZ_SECONDS (default 20) each.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${CORVANE_FUZZ_BUILD_DIR:-$here/build-fuzz}"
seconds="${CORVANE_FUZZ_SECONDS:-20}"
launcher=()
if command -v ccache >/dev/null 2>&1; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCORVANE_FUZZ=ON -DCORVANE_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target fuzz_all --parallel "${CORVANE_JOBS:-$(nproc)}"
status=0
while read -r name corpus; do
  [ -n "$name" ] || continue
  work="$(mktemp -d)"
  if [ -n "$corpus" ]; then cp -r "$corpus"/. "$work"/ 2>/dev/null || true; fi
  echo "fuzzing $name for ${seconds}s"
  if ! (cd "$work" && "$build/fuzz/$name" -max_total_time="$seconds" -rss_limit_mb=2048 -print_final_stats=0 \
        "$work" >"$work/log.txt" 2>&1); then
    echo "fuzz target $name failed:"; tail -n 60 "$work/log.txt"; status=1
  fi
  rm -rf "$work"
done < "$build/fuzz/targets.txt"
exit $status
