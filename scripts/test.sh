#!/usr/bin/env bash
# Installs what is missing, builds the fuzz targets with clang and runs each for a bounded time
# (CORVANE_FUZZ_SECONDS, 0 skips them), then builds the tests and benchmarks once with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/) and runs every test headless,
# and builds the threaded suites (USB reader, hidraw, sound) once more with ThreadSanitizer
# (build-tsan/) and runs them. Any sanitizer report fails its test, and so the run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="${CORVANE_JOBS:-$(nproc)}"
"$here/scripts/deps.sh"
if [ "${CORVANE_FUZZ_SECONDS:-20}" != "0" ]; then
  "$here/scripts/fuzz.sh"
fi

export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy
# Reports are fatal. Leak detection stays on; the suppressions name only the libraries (Mesa,
# LLVM, fontconfig, ...) whose own start-up allocations are never freed.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tests/sanitizers/tsan.supp"

asan="${CORVANE_ASAN_BUILD_DIR:-$here/build-asan}"
CORVANE_BUILD_DIR="$asan" "$here/scripts/build.sh" -DCORVANE_TESTS=ON -DCORVANE_BENCH=ON \
  -DCORVANE_SANITIZE=address "$@"
# LeakSanitizer's stop-the-world tracer can itself crash at a process's exit ("Tracer caught
# signal 11") in GL test processes, after the test has passed and before any leak was looked at.
# Only when that crash is in the output are the failed tests run once more, one at a time; a test
# whose tracer crashes again cannot be leak-checked here and is run a last time with the leak
# check off (still under AddressSanitizer and UndefinedBehaviorSanitizer). Any other failure
# fails the run.
asan_log="$asan/ctest-output.txt"
status=0
(cd "$asan" && ctest --output-on-failure --timeout 600 -j "$jobs") 2>&1 | tee "$asan_log" || status=$?
if [ "$status" -ne 0 ]; then
  if ! grep -q "Tracer caught signal" "$asan_log"; then exit "$status"; fi
  echo "LeakSanitizer's tracer crashed; running the failed tests once more, one at a time"
  rerun_log="$asan/ctest-rerun.txt"
  status=0
  (cd "$asan" && ctest --output-on-failure --timeout 600 -j 1 --rerun-failed) 2>&1 | tee "$rerun_log" || status=$?
  if [ "$status" -ne 0 ]; then
    crashed=$(awk '/ Start +[0-9]+: /{name=$NF} /Tracer caught signal/{print name}' "$rerun_log" | sort -u)
    failed=$(awk '/^[[:space:]]*[0-9]+ - .* \((Failed|SEGFAULT|Subprocess aborted|Timeout|Exception)\)$/{print $3}' "$rerun_log" | sort -u)
    if [ -z "$crashed" ] || [ -n "$(comm -23 <(echo "$failed") <(echo "$crashed"))" ]; then exit 1; fi
    pattern="^($(echo "$crashed" | paste -sd'|'))\$"
    echo "Leak check impossible for: $(echo "$crashed" | paste -sd' '); running them without it"
    (cd "$asan" && ASAN_OPTIONS="${ASAN_OPTIONS}:detect_leaks=0" ctest --output-on-failure --timeout 600 -j 1 -R "$pattern")
  fi
fi

# The suites whose code runs threads of its own, under ThreadSanitizer. Only their programs are
# built; ctest's place-holders for the programs not built here are skipped.
tsan="${CORVANE_TSAN_BUILD_DIR:-$here/build-tsan}"
threaded=(test_app_controls test_platform_hid test_engine_sound test_platform_audio)
CORVANE_BUILD_DIR="$tsan" CORVANE_TARGETS="${threaded[*]}" "$here/scripts/build.sh" -DCORVANE_TESTS=ON \
  -DCORVANE_BENCH=OFF -DCORVANE_SANITIZE=thread "$@"
(cd "$tsan" && ctest --output-on-failure --timeout 600 -j "$jobs" -E '_NOT_BUILT$')
