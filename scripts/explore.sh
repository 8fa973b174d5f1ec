#!/usr/bin/env bash
# Flies the whole program at random: scripts/explore.sh FIRST-LAST SECONDS (for example
# scripts/explore.sh 1-4 120) builds the explorer and the program folder it runs, then runs the
# seeds FIRST to LAST, each for SECONDS on the real clock (odd seeds from a fresh settings folder,
# even ones from a returning pilot's), and exits non-zero when any run failed, printing the seed
# and where its steps were written. A failed run's steps replay exactly:
#     <tree>/program/explorer --replay <steps file>
# The sanitized tree (build-asan/, as scripts/test.sh builds it) is used unless CORVANE_EXPLORE_PLAIN=1
# asks for the optimised one (build/); CORVANE_BUILD_DIR names another. CORVANE_EXPLORE_STEPS bounds
# the steps of each run (default: no bound but the time), CORVANE_EXPLORE_PARALLEL runs that many
# seeds at a time (default 1, at most 2). CORVANE_EXPLORE_BUILT=1 skips the build, for a caller that
# has built the tree and may be running other programs from it (the test suite's explorer runs).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
if [ $# -ne 2 ] || ! [[ "$1" =~ ^[0-9]+(-[0-9]+)?$ ]] || ! [[ "$2" =~ ^[0-9]+$ ]]; then
  echo "usage: scripts/explore.sh FIRST-LAST SECONDS   (for example: scripts/explore.sh 1-4 120)" >&2
  exit 2
fi
first="${1%%-*}"
last="${1##*-}"
seconds="$2"
if [ "$last" -lt "$first" ]; then
  echo "explore.sh: the last seed ($last) is below the first ($first)" >&2
  exit 2
fi
. "$here/scripts/jobs.sh"
export CORVANE_JOBS="$corvane_jobs"
if [ "${CORVANE_EXPLORE_PLAIN:-0}" = "1" ]; then
  build="${CORVANE_BUILD_DIR:-$here/build}"
  configure=(-DCORVANE_TESTS=ON -DCORVANE_BENCH=ON)
else
  build="${CORVANE_BUILD_DIR:-$here/build-asan}"
  configure=(-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCORVANE_TESTS=ON -DCORVANE_BENCH=ON
             -DCORVANE_FUZZ=ON -DCORVANE_SANITIZE=address)
fi
if [ "${CORVANE_EXPLORE_BUILT:-0}" != "1" ]; then
  CORVANE_BUILD_DIR="$build" CORVANE_TARGETS="explorer" "$here/scripts/build.sh" "${configure[@]}"
fi

# The environment of scripts/test.sh: headless, reports fatal, leak detection on; a failed run's
# report is symbolized, so that it can be read where it is printed.
. "$here/scripts/sanitizers.sh"
sanitizer_options "$build"
symbolized_options
# The explorer runs without a PATH of its own (no browser is started); the symbolizer is named.
if symbolizer="$(command -v llvm-symbolizer)"; then export ASAN_SYMBOLIZER_PATH="$symbolizer"; fi

out="$build/explorer"
mkdir -p "$out"
parallel="${CORVANE_EXPLORE_PARALLEL:-1}"
if [ "$parallel" -gt 2 ]; then parallel=2; fi
steps_bound=()
if [ -n "${CORVANE_EXPLORE_STEPS:-}" ]; then steps_bound=(--steps "$CORVANE_EXPLORE_STEPS"); fi

run_seed() {
  local seed="$1" start=returning settings rc=0
  if [ $((seed % 2)) -eq 1 ]; then start=fresh; fi
  settings="$(mktemp -d "${TMPDIR:-/tmp}/explore-$seed-XXXXXX")"
  # The steps bound defaults to one so large that only the time ends the run.
  "$build/program/explorer" --seed "$seed" --start "$start" --seconds "$seconds" --steps 100000000 "${steps_bound[@]}" \
    --settings "$settings" --steps-file "$out/seed-$seed.txt" >"$out/seed-$seed.log" 2>&1 </dev/null || rc=$?
  if [ "$rc" -eq 0 ]; then
    tail -n 1 "$out/seed-$seed.log"
    rm -rf "$settings"
  else
    echo "explore.sh: seed $seed FAILED (exit $rc); its steps are in $out/seed-$seed.txt, its output in $out/seed-$seed.log"
    grep -m 3 -E "FAILED|ERROR: AddressSanitizer|runtime error|SUMMARY" "$out/seed-$seed.log" || true
    echo "explore.sh: its settings folder is kept: $settings"
  fi
  return "$rc"
}

failed=0
pids=()
for seed in $(seq "$first" "$last"); do
  run_seed "$seed" &
  pids+=($!)
  if [ "${#pids[@]}" -ge "$parallel" ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
if [ "$failed" -ne 0 ]; then
  echo "explore.sh: at least one seed failed"
  exit 1
fi
echo "explore.sh: seeds $first-$last passed"
