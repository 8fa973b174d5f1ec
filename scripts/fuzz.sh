#!/usr/bin/env bash
# Runs every fuzz target for a bounded time: $CORVANE_FUZZ_SECONDS (default 20) of processor time
# each, as many side by side as there are jobs (each target runs on one thread). The time is the
# processor's, not the clock's, so that a target fuzzes as long whether it has a processor to
# itself or only what other work leaves (scripts/test.sh runs them beside the tests, at the lowest
# priority). The targets are those of the tree
# $CORVANE_FUZZ_BUILD_DIR; when that tree has not been configured yet, it is made here with clang
# as a tree of fuzz targets alone (build-fuzz/). Every library is built with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report, crash or time-out fails its target and so the run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/scripts/jobs.sh"
build="${CORVANE_FUZZ_BUILD_DIR:-$here/build-fuzz}"
seconds="$corvane_fuzz_seconds"
if [ ! -f "$build/CMakeCache.txt" ]; then
  CORVANE_BUILD_DIR="$build" CORVANE_TARGETS=fuzz_all "$here/scripts/build.sh" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCORVANE_FUZZ=ON -DCORVANE_TESTS=OFF >/dev/null
else
  cmake --build "$build" --target fuzz_all --parallel "$corvane_jobs"
fi

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT
# One target: its corpus copied into a folder of its own (libFuzzer adds to it and writes any crash
# input there); on failure the end of its output is kept for the report.
fuzz_one() {
  local name="$1" corpus="$2" work
  work="$(mktemp -d)"
  if [ -n "$corpus" ]; then cp -r "$corpus"/. "$work"/ 2>/dev/null || true; fi
  # The processor time limit ends the target with SIGXCPU (status 152), which is its normal end;
  # the clock's limit, hours, only guards against a target that never gets the processor (one at
  # the lowest priority beside busy tests gets about a fiftieth of one).
  local rc=0
  # (The shell around it writes its note of that end into the log too.)
  ( (cd "$work" && ulimit -c 0 && ulimit -S -t "$seconds" && ulimit -H -t "$((seconds + 30))" &&
    exec "$build/fuzz/$name" -max_total_time="$((seconds * 600 + 3600))" -rss_limit_mb=2048 -print_final_stats=0 \
      "$work")
    exit $?) >"$work/log.txt" 2>&1 || rc=$?
  if [ "$rc" -eq 0 ] || [ "$rc" -eq 152 ]; then
    echo "fuzz target $name: passed ${seconds}s"
  else
    { echo "fuzz target $name failed:"; tail -n 60 "$work/log.txt"; } >"$results/$name.failed"
    echo "fuzz target $name: FAILED"
  fi
  rm -rf "$work"
}

count=0
running=0
while read -r name corpus; do
  [ -n "$name" ] || continue
  if [ "$running" -ge "$corvane_jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  fuzz_one "$name" "$corpus" &
  running=$((running + 1))
  count=$((count + 1))
done < "$build/fuzz/targets.txt"
wait
echo "$count fuzz targets run for ${seconds}s of processor time each, $corvane_jobs at a time"
status=0
for f in "$results"/*.failed; do
  [ -e "$f" ] || continue
  cat "$f"
  status=1
done
exit $status
